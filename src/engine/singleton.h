// The one registered instance of a component type that the game treats as a singleton: a checked reference plus
// the three ways such a type takes its place (found or created on first use, claimed on wake by the first one).
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/game_object_impl.h"

namespace cadence {

// What becomes of a second instance that wakes while one is registered.
enum class SecondInstance {
  DestroyAtEndOfFrame,  // its object is destroyed at the end of the frame
  DestroyNow,           // its object is destroyed before claim() returns
  KeepUnregistered,     // it stays alive; the registered one stays registered
};

// Held as a static member of T (`static inline Singleton<T> instance_;`). Reading through `*` or `->` throws
// MissingReference when nothing is registered; `get()` is the null-tolerant read.
template <class T>
class Singleton {
 public:
  T* get() const { return ref_.get(); }
  T& operator*() const { return *ref_; }
  T* operator->() const { return ref_.operator->(); }
  explicit operator bool() const { return static_cast<bool>(ref_); }
  const Ref<T>& ref() const { return ref_; }

  // Lazy form: the registered instance, else the first one in the loaded scenes (which becomes registered), else
  // a new one on a new object called `object_name`.
  T& find_or_create(const std::string& object_name) {
    if (T* t = ref_.get()) return *t;
    if (T* found = engine().find_object_of_type<T>()) {
      ref_ = found;
      return *found;
    }
    GameObject& object = engine().create_object(object_name);
    T& created = object.add_component<T>();
    // It wakes inside add_component; a claim() in its awake() has registered it already, otherwise it is done here.
    if (!ref_) ref_ = created;
    return created;
  }

  // Wake form: registers `self` if nothing is registered. Returns whether `self` is the registered one; when it is
  // not, `second` says what happened to it.
  bool claim(T& self, SecondInstance second) {
    T* live = ref_.get();
    if (!live) {
      ref_ = self;
      return true;
    }
    if (live == &self) return true;
    switch (second) {
      case SecondInstance::DestroyAtEndOfFrame: engine().destroy(&self.game_object()); break;
      case SecondInstance::DestroyNow: engine().destroy_immediate(self.game_object()); break;
      case SecondInstance::KeepUnregistered: break;
    }
    return false;
  }

  // For on_destroy(): unregisters `self` if it is the registered one, so the next lookup finds or makes another.
  void release(T& self) {
    if (ref_.get() == &self) ref_ = nullptr;
  }

 private:
  Ref<T> ref_;
};

}  // namespace cadence
