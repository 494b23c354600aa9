/*
 * Turns JSON values into field values and answers with an empty string or a text saying what was
 * wrong. The field readers check a value before they write the field, so a refused one leaves the
 * field as it was. Vectors, rotations and colours given as arrays share one number reader that
 * fills a scratch array first. References to objects can't be settled while reading, so they are
 * handed to the load context and written later.
 */
#include "engine/field_codec.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/game_object.h"

namespace cadence {

std::string detail::array_length(const nlohmann::json& j, size_t& length) {
  if (!j.is_array()) return "expected an array, got " + json_kind(j);
  length = j.size();
  return {};
}

// The caller keeps `i` below the length from array_length; indexing a const array does no range
// check.
const nlohmann::json& detail::array_item(const nlohmann::json& j, size_t i) { return j[i]; }

std::string detail::path_or_null(const nlohmann::json& j, const char* what, std::optional<std::string>& path) {
  // Cleared first, so that after an empty error text an unset `path` can only mean the value was
  // null.
  path.reset();
  if (j.is_null()) return {};
  if (!j.is_string()) return std::string("expected ") + what + " or null, got " + json_kind(j);
  path = j.get<std::string>();
  return {};
}

std::string json_kind(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    // The wording follows how the number is written: 3 is "an integer", 3.0 is "a number".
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
    // Read as 64 bits first, so 3000000000 is seen to exceed 2147483647 instead of being cut down
    // to a wrong int.
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return "integer " + std::to_string(v) + " is out of range";
    out = static_cast<int>(v);
    return {};
  }
  // Even 2.0 is refused. The message shows the value itself, since "a number" would not tell the
  // reader much.
  if (j.is_number_float()) return "expected an integer, got " + j.dump();
  return "expected an integer, got " + json_kind(j);
}

std::string FieldCodec<float>::read(float& out, const nlohmann::json& j, LoadContext&) {
  // Integers pass too, so a field may be written as 1 as well as 1.0.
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
  // The length is checked before anything is written, so `out` needs room for `n` floats and no
  // more.
  if (!j.is_array() || j.size() < min_n || j.size() > n) return "expected " + want + ", got " + j.dump();
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return "expected " + want + ", got " + j.dump();
    // A bad item further on leaves `out` partly written, which is why callers pass a local array
    // and copy it only on success.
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
  // The file holds three angles, not the four parts of a quaternion, so they are converted here.
  if (err.empty()) out = Quat::euler({v[0], v[1], v[2]});
  return err;
}

std::string FieldCodec<Color>::read(Color& out, const nlohmann::json& j, LoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1 and keeps that value when the text has six digits.
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each pass takes one pair of digits: "#FF8000" gives 255, 128 and 0, stored as 1, about
      // 0.502 and 0. The two allowed lengths keep `k` at 3 or less.
      for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
        // A bad digit only clears the flag; the channel worked out from it is thrown away with the
        // rest.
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
  // The text from `numbers` is replaced, because it would not mention the "#RRGGBB" form.
  if (!err.empty()) return "expected a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB\"), got " + j.dump();
  out = {v[0], v[1], v[2], v[3]};
  return {};
}

std::string FieldCodec<Ref<GameObject>>::read(Ref<GameObject>& out, const nlohmann::json& j, LoadContext& ctx) {
  std::optional<std::string> path;
  if (std::string err = detail::path_or_null(j, "an object path", path); !err.empty()) return err;
  if (!path) {
    out = nullptr;
    return {};
  }
  // `out` is held by reference, so the field must not move before the context runs this. Until
  // then it keeps its old value.
  ctx.resolve_later(*path, [&out](GameObject& o) {
    out = &o;
    return std::string();
  });
  return {};
}

}  // namespace cadence
