#include "engine/reflect.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>

#include "engine/game_object.h"

namespace cadence {

const char* arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a boolean";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object path";
  }
  return "?";
}

std::string detail::demangle(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && out ? out : mangled;
  std::free(out);
  // A type is known by its class name alone, without namespaces ("stage::GameSystem" is "GameSystem").
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    else if (name[i] == '>') --depth;
    else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}
const RoutineInfo* TypeInfo::routine(std::string_view n) const {
  for (const auto& r : routines)
    if (r.name == n) return &r;
  return nullptr;
}

TypeRegistry& TypeRegistry::global() {
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : by_name_) out.push_back(info.get());
  return out;
}

std::string json_kind(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    default: return "something else";
  }
}

std::string FieldCodec<bool>::read(bool& out, const nlohmann::json& j, LoadContext&) {
  if (!j.is_boolean()) return "expected true or false, got " + json_kind(j);
  out = j.get<bool>();
  return {};
}

std::string FieldCodec<int>::read(int& out, const nlohmann::json& j, LoadContext&) {
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return "integer " + std::to_string(v) + " is out of range";
    out = static_cast<int>(v);
    return {};
  }
  if (j.is_number_float()) return "expected an integer, got " + j.dump();
  return "expected an integer, got " + json_kind(j);
}

std::string FieldCodec<float>::read(float& out, const nlohmann::json& j, LoadContext&) {
  if (!j.is_number()) return "expected a number, got " + json_kind(j);
  out = j.get<float>();
  return {};
}

std::string FieldCodec<double>::read(double& out, const nlohmann::json& j, LoadContext&) {
  if (!j.is_number()) return "expected a number, got " + json_kind(j);
  out = j.get<double>();
  return {};
}

std::string FieldCodec<std::string>::read(std::string& out, const nlohmann::json& j, LoadContext&) {
  if (!j.is_string()) return "expected a string, got " + json_kind(j);
  out = j.get<std::string>();
  return {};
}

namespace {
// Reads an array of exactly `n` numbers (or between `min_n` and `n`).
std::string numbers(const nlohmann::json& j, size_t min_n, size_t n, float* out) {
  auto want = min_n == n ? "an array of " + std::to_string(n) + " numbers"
                         : "an array of " + std::to_string(min_n) + " to " + std::to_string(n) + " numbers";
  if (!j.is_array() || j.size() < min_n || j.size() > n) return "expected " + want + ", got " + j.dump();
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return "expected " + want + ", got " + j.dump();
    out[i] = j[i].get<float>();
  }
  return {};
}
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string FieldCodec<Vec2>::read(Vec2& out, const nlohmann::json& j, LoadContext&) {
  float v[2];
  auto err = numbers(j, 2, 2, v);
  if (err.empty()) out = {v[0], v[1]};
  return err;
}

std::string FieldCodec<Vec3>::read(Vec3& out, const nlohmann::json& j, LoadContext&) {
  float v[3];
  auto err = numbers(j, 3, 3, v);
  if (err.empty()) out = {v[0], v[1], v[2]};
  return err;
}

std::string FieldCodec<Vec4>::read(Vec4& out, const nlohmann::json& j, LoadContext&) {
  float v[4];
  auto err = numbers(j, 4, 4, v);
  if (err.empty()) out = {v[0], v[1], v[2], v[3]};
  return err;
}

std::string FieldCodec<Quat>::read(Quat& out, const nlohmann::json& j, LoadContext&) {
  float v[3];
  auto err = numbers(j, 3, 3, v);
  if (err.empty()) out = Quat::euler({v[0], v[1], v[2]});
  return err;
}

std::string FieldCodec<Color>::read(Color& out, const nlohmann::json& j, LoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        c[k] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return {};
      }
    }
    return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"";
  }
  float v[4] = {1, 1, 1, 1};
  auto err = numbers(j, 3, 4, v);
  if (!err.empty()) return "expected a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB\"), got " + j.dump();
  out = {v[0], v[1], v[2], v[3]};
  return {};
}

std::string FieldCodec<Ref<GameObject>>::read(Ref<GameObject>& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return {};
  }
  if (!j.is_string()) return "expected an object path or null, got " + json_kind(j);
  ctx.resolve_later(j.get<std::string>(), [&out](GameObject& o) {
    out = &o;
    return std::string();
  });
  return {};
}

}  // namespace cadence
