// How scene data sets a field: one FieldCodec<M>::read per kind of member a reflect block may list, from JSON to
// the member, returning "" or what is wrong with the value. Only declared here (JSON itself is not included), so
// component headers can hold reflect blocks without the JSON library; the readers are in field_codec.cpp.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/resources.h"

namespace cadence {

class GameObject;

// What a field reader needs from the file being loaded.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Resolves `path` (an object of the same file) once every object exists, then calls `bind` with it;
  // `bind` returns an error text or "".
  virtual void resolve_later(std::string path, std::function<std::string(GameObject&)> bind) = 0;
  virtual Resources& resources() = 0;
};

// Reads one field's value from JSON. Returns "" or what is wrong with the value.
template <class M, class Enable = void>
struct FieldCodec;  // specialised below for every kind a field may have

namespace detail {
std::string demangle(const char* mangled);
// The JSON-reading steps of the templated readers below, so those need no JSON of their own.
// The length of an array, or what else `j` is.
std::string array_length(const nlohmann::json& j, size_t& length);
const nlohmann::json& array_item(const nlohmann::json& j, size_t i);
// A path string or null (`path` left empty); `what` names the expected value in the error ("an object path").
std::string path_or_null(const nlohmann::json& j, const char* what, std::optional<std::string>& path);
}  // namespace detail

// What kind of JSON value `j` is, for messages ("a string", "an array").
std::string json_kind(const nlohmann::json& j);

template <>
struct FieldCodec<bool> {
  static std::string read(bool& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<int> {
  static std::string read(int& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<float> {
  static std::string read(float& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<double> {
  static std::string read(double& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<std::string> {
  static std::string read(std::string& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vec2> {
  static std::string read(Vec2& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vec3> {
  static std::string read(Vec3& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vec4> {
  static std::string read(Vec4& out, const nlohmann::json& j, LoadContext&);
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static std::string read(Color& out, const nlohmann::json& j, LoadContext&);
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
  static std::string read(Quat& out, const nlohmann::json& j, LoadContext&);
};
// Enumerations are written as their integer value.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string read(E& out, const nlohmann::json& j, LoadContext& ctx) {
    int v = 0;
    std::string err = FieldCodec<int>::read(v, j, ctx);
    if (err.empty()) out = static_cast<E>(v);
    return err;
  }
};
template <class X>
struct FieldCodec<std::vector<X>> {
  static std::string read(std::vector<X>& out, const nlohmann::json& j, LoadContext& ctx) {
    size_t length = 0;
    if (std::string err = detail::array_length(j, length); !err.empty()) return err;
    std::vector<X> items(length);
    for (size_t i = 0; i < length; ++i) {
      std::string err = FieldCodec<X>::read(items[i], detail::array_item(j, i), ctx);
      if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
    }
    // References resolved later were bound to elements of `items`; moving the vector keeps that storage.
    out = std::move(items);
    return {};
  }
};
// A reference to an object of the same file, written as its path ("Canvas/Score"), or null.
template <>
struct FieldCodec<Ref<GameObject>> {
  static std::string read(Ref<GameObject>& out, const nlohmann::json& j, LoadContext& ctx);
};
// A reference to a component, written as the path of its object; the first component of the field's type there.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<!std::is_same_v<T, GameObject>>> {
  static std::string read(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    std::optional<std::string> path;
    if (std::string err = detail::path_or_null(j, "an object path", path); !err.empty()) return err;
    if (!path) {
      out = nullptr;
      return {};
    }
    ctx.resolve_later(*path, [&out, path = *path](auto& o) -> std::string {
      T* t = o.template get_component<T>();
      if (!t) return "'" + path + "' has no " + detail::demangle(typeid(T).name()) + " component";
      out = t;
      return {};
    });
    return {};
  }
};
// A resource, written as its path under the resources folder, or null.
template <class T>
struct FieldCodec<Resource<T>> {
  static std::string read(Resource<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    std::optional<std::string> path;
    if (std::string err = detail::path_or_null(j, "a resource path", path); !err.empty()) return err;
    if (!path) {
      out = {};
      return {};
    }
    std::string error;
    out = ctx.resources().load<T>(*path, &error);
    return out ? std::string() : error;
  }
};

}  // namespace cadence
