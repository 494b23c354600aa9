// Identity of engine objects and the checked references that point at them.
// Every game object, component and scene has a generation-counted handle; a Ref<T> reads null once its target is gone.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace cadence {

// Slot index plus generation. Generation 0 is never issued, so a zero handle is null.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(Handle, Handle) = default;
};

// Base of everything a Ref can name. Registers itself in the process-wide object table for its lifetime.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

// The process-wide table behind every handle: objects are looked up on each use, never cached by callers.
namespace object_table {
// The live object with this handle, or null.
Object* find(Handle h);
// Number of live objects (for tests and leak checks).
size_t live_count();
}  // namespace object_table

// Thrown when code goes through a reference whose target is gone; the frame loop logs it and carries on.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::type_info& type);
};

// A checked, non-owning reference. Equal to null once the target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  // The target, or null if it is gone.
  T* get() const { return static_cast<T*>(object_table::find(handle_)); }
  // The target; throws MissingReference if it is gone.
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* p = get();
    if (!p) throw MissingReference(typeid(T));
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  Handle handle() const { return handle_; }

  // Two references are equal when they name the same live object, or are both null (a destroyed
  // target compares equal to null and to nothing else).
  friend bool operator==(const Ref& a, const Ref& b) {
    T* pa = a.get();
    return pa == b.get();
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  Handle handle_;
};

}  // namespace cadence
