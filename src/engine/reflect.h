// Component types by name: the fields scene files may set, the operations events and delayed calls may name,
// and the routines started by name. Each type declares all three in one `static void reflect(Reflect<T>&)` block;
// each library registers its types under its module's name. How field values are read: engine/field_codec.h.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/field_codec.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace cadence {

class Component;
class GameObject;

// The argument an event binding or a by-name call passes to an operation.
struct Arg {
  std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>> value;
};
enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* arg_kind_name(ArgKind k);

struct FieldInfo {
  std::string name;
  std::function<std::string(Component&, const nlohmann::json&, LoadContext&)> read;
};

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Arg&)> call;
};

struct RoutineInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<Routine(Component&, const Arg&)> make;
};

// Callbacks a type overrides; the frame loop only lists components for the passes they take part in.
enum Callback : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

struct TypeInfo {
  std::string name;    // the plain name (the class name, or the one its block gives)
  std::string module;  // the module that registered it; empty for a type only ensured on first use
  std::type_index type = typeid(void);
  int order = 0;  // execution order: lower runs first in every pass
  unsigned callbacks = 0;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<RoutineInfo> routines;
  std::vector<std::type_index> bases;  // the registered types whose blocks it took over with base<B>()
  // Throws a null pointer to the type; `is_base_of` catches it as a pointer to its own type, which tells whether
  // one type derives from another without making either (some are abstract, some start threads).
  void (*throw_null)() = nullptr;
  bool (*is_base_of)(const TypeInfo& derived) = nullptr;

  // "module.Name", or the plain name for a type no module registered.
  std::string qualified_name() const { return module.empty() ? name : module + "." + name; }
  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
  const RoutineInfo* routine(std::string_view n) const;
};

template <class T>
class Reflect;

// Every registered component type. Process-wide (`global()`): types are static facts of the program; tests of the
// registry itself make their own.
class TypeRegistry {
 public:
  // The registration of one library's types: `auto m = TypeRegistry::global().module("stage"); m.add<Judgement>();`
  class Module {
   public:
    // Registers T as a type of this module (running T::reflect once). Adding it again to the same module is
    // harmless; a type first ensured without a module takes this one; a second module is a registration error.
    template <class T>
    const TypeInfo& add() {
      const TypeInfo& info = registry_.ensure<T>();
      registry_.assign_module(info.type, name_);
      return info;
    }
    const std::string& name() const { return name_; }

   private:
    friend class TypeRegistry;
    Module(TypeRegistry& registry, std::string name) : registry_(registry), name_(std::move(name)) {}
    TypeRegistry& registry_;
    std::string name_;
  };

  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;
  static TypeRegistry& global();

  // A module's registration; the name is a plain identifier ("engine", "stage").
  Module module(std::string name);
  // Registers T without a module (running T::reflect if it has one) and returns its information. Registering
  // twice is harmless. For types created in code only (add_component of a type no module lists).
  template <class T>
  const TypeInfo& ensure();

  // A type by the name scene data uses: "module.Name", or the plain name when only one type has it. Null when
  // unknown or ambiguous; `error` (if given) then says which, listing the qualified names of an ambiguous one.
  const TypeInfo* find(std::string_view name, std::string* error = nullptr) const;
  const TypeInfo* find(std::type_index type) const;
  // Every type, by plain name then module.
  std::vector<const TypeInfo*> all() const;
  // The qualified name of every type, sorted; a type reachable by its plain name too is listed once.
  std::vector<std::string> names() const;
  // Checks every registered type derived from another registered type that has fields, operations or routines:
  // its block must take that base over with base<B>() (directly or through a base that does), or scene files
  // could not set the base's fields nor events call its operations. Throws std::logic_error naming every type
  // and base found wanting. Types checked once are not checked again; call it once all modules have registered
  // (the engine calls it when it starts).
  void verify();

 private:
  void index(TypeInfo& info);
  void assign_module(std::type_index type, const std::string& module);

  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> by_type_;
  std::map<std::string, std::vector<TypeInfo*>, std::less<>> by_plain_;  // all types of one plain name
  std::map<std::string, TypeInfo*, std::less<>> by_qualified_;
  std::vector<TypeInfo*> in_order_;  // registration order, for verify()
  size_t verified_ = 0;              // in_order_[0, verified_) have been checked against each other
};

namespace detail {
// Names U in a way that depends on T, so templates can name Component before it is complete.
template <class T, class U>
struct Dependent {
  using type = U;
};
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<void> {
  static constexpr ArgKind kind = ArgKind::None;
};
#define CADENCE_ARG(T, K)                                                                 \
  template <>                                                                             \
  struct ArgTraits<T> {                                                                   \
    static constexpr ArgKind kind = ArgKind::K;                                           \
    static T get(const Arg& a) { return std::holds_alternative<T>(a.value) ? std::get<T>(a.value) : T{}; } \
  };
CADENCE_ARG(bool, Bool)
CADENCE_ARG(int, Int)
CADENCE_ARG(float, Float)
CADENCE_ARG(std::string, String)
#undef CADENCE_ARG
// The object an argument names, or null; out of line, so this header needs no complete GameObject.
GameObject* arg_object(const Arg& a);
template <>
struct ArgTraits<GameObject*> {
  static constexpr ArgKind kind = ArgKind::Object;
  static GameObject* get(const Arg& a) { return arg_object(a); }
};
template <class A>
using ArgOf = ArgTraits<std::remove_cvref_t<A>>;
// The type whose registration block a pointer to `reflect` belongs to.
template <class F>
struct ReflectOwner;
template <class B>
struct ReflectOwner<void (*)(Reflect<B>&)> {
  using type = B;
};
}  // namespace detail

// The registration block of one type.
template <class T>
class Reflect {
 public:
  Reflect(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  Reflect& name(std::string n) {
    info_.name = std::move(n);
    return *this;
  }
  // Execution order of the type in every pass; lower runs first, the default is 0.
  Reflect& order(int o) {
    info_.order = o;
    return *this;
  }
  // Takes over the fields, operations and routines of a registered base type.
  template <class B>
  Reflect& base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo& b = registry_.ensure<B>();
    info_.bases.push_back(b.type);
    info_.fields.insert(info_.fields.end(), b.fields.begin(), b.fields.end());
    info_.operations.insert(info_.operations.end(), b.operations.begin(), b.operations.end());
    info_.routines.insert(info_.routines.end(), b.routines.begin(), b.routines.end());
    return *this;
  }
  template <class C, class M>
  Reflect& field(std::string n, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back({std::move(n), [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                              return FieldCodec<M>::read(static_cast<C&>(static_cast<T&>(c)).*member, j, ctx);
                            }});
    return *this;
  }
  // One element of an array member, for types whose scene data names each element ("Char01" … "Char09").
  template <class C, class M, size_t N>
  Reflect& field(std::string n, std::array<M, N> C::*member, size_t index) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back({std::move(n), [member, index](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                              return FieldCodec<M>::read((static_cast<C&>(static_cast<T&>(c)).*member)[index], j, ctx);
                            }});
    return *this;
  }
  template <class C>
  Reflect& operation(std::string n, void (C::*fn)()) {
    info_.operations.push_back(
        {std::move(n), ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class A>
  Reflect& operation(std::string n, void (C::*fn)(A)) {
    info_.operations.push_back({std::move(n), detail::ArgOf<A>::kind, [fn](Component& c, const Arg& a) {
                                  (static_cast<T&>(c).*fn)(detail::ArgOf<A>::get(a));
                                }});
    return *this;
  }
  template <class C>
  Reflect& routine(std::string n, Routine (C::*fn)()) {
    info_.routines.push_back(
        {std::move(n), ArgKind::None, [fn](Component& c, const Arg&) { return (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class A>
  Reflect& routine(std::string n, Routine (C::*fn)(A)) {
    info_.routines.push_back({std::move(n), detail::ArgOf<A>::kind, [fn](Component& c, const Arg& a) {
                                return (static_cast<T&>(c).*fn)(detail::ArgOf<A>::get(a));
                              }});
    return *this;
  }

 private:
  TypeRegistry& registry_;
  TypeInfo& info_;
};

template <class T>
const TypeInfo& TypeRegistry::ensure() {
  if (auto it = by_type_.find(typeid(T)); it != by_type_.end()) return *it->second;
  auto owned = std::make_unique<TypeInfo>();
  TypeInfo* raw = owned.get();
  raw->type = typeid(T);
  raw->name = detail::demangle(typeid(T).name());
  // A member inherited unchanged from Component keeps Component's member-pointer type; an override does not.
  using Base = typename detail::Dependent<T, Component>::type;
  auto overrides = [](auto mine, auto base) { return !std::is_same_v<decltype(mine), decltype(base)>; };
  if (overrides(&T::fixed_update, &Base::fixed_update)) raw->callbacks |= kFixedUpdate;
  if (overrides(&T::update, &Base::update)) raw->callbacks |= kUpdate;
  if (overrides(&T::late_update, &Base::late_update)) raw->callbacks |= kLateUpdate;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    raw->create = [] { return std::unique_ptr<Component>(new T()); };
  raw->throw_null = [] { throw static_cast<T*>(nullptr); };
  raw->is_base_of = [](const TypeInfo& derived) {
    try {
      derived.throw_null();
    } catch (T*) {
      return true;
    } catch (...) {
    }
    return false;
  };
  by_type_[typeid(T)] = std::move(owned);  // before reflect(), so a base<>() that names T itself cannot recurse
  if constexpr (requires(Reflect<T>& r) { T::reflect(r); }) {
    Reflect<T> r(*this, *raw);
    T::reflect(r);
  } else if constexpr (requires { typename detail::ReflectOwner<decltype(&T::reflect)>::type; }) {
    // No block of its own, only its base's: it takes the base's fields, operations and routines under its own
    // name, as if it had written one that says only base<>(). Without this a scene file could not set them.
    Reflect<T>(*this, *raw).template base<typename detail::ReflectOwner<decltype(&T::reflect)>::type>();
  }
  index(*raw);  // by the name its block gave it
  return *raw;
}

}  // namespace cadence
