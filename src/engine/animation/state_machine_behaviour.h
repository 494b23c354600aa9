// Behaviours attached to animation states: told when their state is entered, updated and left. Types register by
// name, with the fields a controller file may set, so controller data can attach them (as components are attached
// by scene data).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/reflect.h"

namespace cadence {

class Animator;
struct AnimatorStateInfo;
struct BehaviourInfo;

// The base of every state behaviour. Each animator has its own copies of the behaviours its controller names.
// Callbacks run in the animation pass of the frame; a callback may play other states (they follow in the next
// pass), set parameters or destroy objects.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  // The state this behaviour sits on became the current one.
  virtual void on_state_enter(Animator& animator, const AnimatorStateInfo& state, int layer) {}
  // Each animation pass in which the state stays current and advances.
  virtual void on_state_update(Animator& animator, const AnimatorStateInfo& state, int layer) {}
  // The state stopped being the current one (another state was played or a transition was taken).
  virtual void on_state_exit(Animator& animator, const AnimatorStateInfo& state, int layer) {}

  const BehaviourInfo& type() const { return *type_; }

 private:
  friend class BehaviourRegistry;
  const BehaviourInfo* type_ = nullptr;
};

struct BehaviourField {
  std::string name;
  std::function<std::string(StateMachineBehaviour&, const nlohmann::json&, LoadContext&)> read;
};

struct BehaviourInfo {
  std::string name;
  std::function<std::unique_ptr<StateMachineBehaviour>()> create;
  std::vector<BehaviourField> fields;
  const BehaviourField* field(std::string_view n) const;
};

// The registration block of one behaviour type: `static void reflect(BehaviourReflect<T>& r)`.
template <class T>
class BehaviourReflect {
 public:
  explicit BehaviourReflect(BehaviourInfo& info) : info_(info) {}
  BehaviourReflect& name(std::string n) {
    info_.name = std::move(n);
    return *this;
  }
  template <class C, class M>
  BehaviourReflect& field(std::string n, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back({std::move(n), [member](StateMachineBehaviour& b, const nlohmann::json& j, LoadContext& ctx) {
                              return FieldCodec<M>::read(static_cast<C&>(static_cast<T&>(b)).*member, j, ctx);
                            }});
    return *this;
  }

 private:
  BehaviourInfo& info_;
};

// Every registered behaviour type; process-wide, like the component registry. A type must be registered before a
// controller that names it is loaded.
class BehaviourRegistry {
 public:
  static BehaviourRegistry& global();
  template <class T>
  const BehaviourInfo& ensure();
  const BehaviourInfo* find(std::string_view name) const;

  // Makes a behaviour of `type` and sets the fields in `j` ({"type": ..., field: value...}); "" or what is wrong.
  static std::string make(const BehaviourInfo& type, const nlohmann::json& j, std::unique_ptr<StateMachineBehaviour>& out);

 private:
  std::map<std::string, std::unique_ptr<BehaviourInfo>, std::less<>> by_name_;
  std::unordered_map<std::type_index, BehaviourInfo*> by_type_;
};

template <class T>
const BehaviourInfo& BehaviourRegistry::ensure() {
  static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
  if (auto it = by_type_.find(typeid(T)); it != by_type_.end()) return *it->second;
  auto info = std::make_unique<BehaviourInfo>();
  info->name = detail::demangle(typeid(T).name());
  info->create = [] { return std::unique_ptr<StateMachineBehaviour>(new T()); };
  if constexpr (requires(BehaviourReflect<T>& r) { T::reflect(r); }) {
    BehaviourReflect<T> r(*info);
    T::reflect(r);
  }
  if (by_name_.count(info->name)) throw std::logic_error("two state behaviour types are both called " + info->name);
  BehaviourInfo* raw = info.get();
  by_type_[typeid(T)] = raw;
  by_name_[raw->name] = std::move(info);
  return *raw;
}

}  // namespace cadence
