#include "engine/reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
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

namespace {
// The full C++ name, namespaces included (for errors about two types that share a short one).
std::string full_name(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && out ? out : mangled;
  std::free(out);
  return name;
}
std::string full_name(std::type_index type) { return full_name(type.name()); }
}  // namespace

std::string detail::demangle(const char* mangled) {
  std::string name = full_name(mangled);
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

TypeRegistry::Module TypeRegistry::module(std::string name) {
  bool plain = !name.empty();
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') plain = false;
  if (!plain) throw std::logic_error("a module name is a plain identifier, not '" + name + "'");
  return Module(*this, std::move(name));
}

void TypeRegistry::index(TypeInfo& info) {
  in_order_.push_back(&info);
  auto& same = by_plain_[info.name];
  same.push_back(&info);
  if (!info.module.empty()) by_qualified_[info.qualified_name()] = &info;
}

void TypeRegistry::assign_module(std::type_index type, const std::string& module) {
  TypeInfo& info = *by_type_.at(type);
  if (info.module == module) return;
  if (!info.module.empty())
    throw std::logic_error("component type " + info.name + " is registered by two modules, " + info.module +
                           " and " + module);
  const std::string qualified = module + "." + info.name;
  if (auto it = by_qualified_.find(qualified); it != by_qualified_.end())
    throw std::logic_error("two component types are both registered as " + qualified + ": " +
                           full_name(it->second->type) + " and " + full_name(info.type));
  info.module = module;
  by_qualified_[qualified] = &info;
}

const TypeInfo* TypeRegistry::find(std::string_view name, std::string* error) const {
  if (auto it = by_qualified_.find(name); it != by_qualified_.end()) return it->second;
  auto it = by_plain_.find(name);
  if (it != by_plain_.end() && it->second.size() == 1) return it->second.front();
  if (error) {
    if (it == by_plain_.end()) {
      *error = "unknown component type '" + std::string(name) + "'";
    } else {
      std::vector<std::string> qualified;
      for (const TypeInfo* t : it->second) qualified.push_back(t->qualified_name());
      std::sort(qualified.begin(), qualified.end());
      std::string options;
      for (const auto& q : qualified) options += (options.empty() ? "" : ", ") + q;
      *error = "component type '" + std::string(name) + "' is ambiguous: name one of " + options;
    }
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, same] : by_plain_) {
    size_t first = out.size();
    out.insert(out.end(), same.begin(), same.end());
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->module < b->module; });
  }
  return out;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const TypeInfo* t : all()) out.push_back(t->qualified_name());
  std::sort(out.begin(), out.end());
  return out;
}

void TypeRegistry::verify() {
  auto has_members = [](const TypeInfo& t) {
    return !t.fields.empty() || !t.operations.empty() || !t.routines.empty();
  };
  // Whether `d`'s block took over `b`'s, directly or through the bases it named.
  std::function<bool(const TypeInfo&, const TypeInfo&)> takes_over = [&](const TypeInfo& d, const TypeInfo& b) {
    for (std::type_index base : d.bases) {
      if (base == b.type) return true;
      if (const TypeInfo* via = find(base); via && via != &d && takes_over(*via, b)) return true;
    }
    return false;
  };
  struct Missing {
    const TypeInfo* derived;
    const TypeInfo* base;
  };
  std::vector<Missing> missing;
  const size_t n = in_order_.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      if (i == j || (i < verified_ && j < verified_)) continue;
      const TypeInfo &d = *in_order_[i], &b = *in_order_[j];
      if (has_members(b) && b.is_base_of(d) && !takes_over(d, b)) missing.push_back({&d, &b});
    }
  // A type that misses B only because one of the bases it named misses B is fixed with that base: name that one.
  std::string report;
  for (const Missing& m : missing) {
    bool through_named_base = false;
    for (const Missing& other : missing)
      if (other.base == m.base && other.derived != m.derived && takes_over(*m.derived, *other.derived))
        through_named_base = true;
    if (through_named_base) continue;
    report += (report.empty() ? "" : "; ") + m.derived->qualified_name() + " derives from " +
              m.base->qualified_name() + " but its registration does not take it over (add .base<" + m.base->name +
              ">())";
  }
  if (!report.empty()) throw std::logic_error("component types without their base's fields: " + report);
  verified_ = n;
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
