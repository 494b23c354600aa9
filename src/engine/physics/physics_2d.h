// 2D trigger volumes and the small world that reports their overlaps (the note strip of the beat-timing test bed).
// 2D has no bodies: any two enabled 2D colliders on different objects, at least one of them a trigger, whose layers
// meet in the physics layer matrix, report when they begin and stop overlapping in the x-y plane.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace cadence {

class Engine;

// A world-space rectangle, lowest and highest corner.
struct Bounds2D {
  Vec2 min, max;
};

class Collider2D : public Component {
 public:
  static void reflect(Reflect<Collider2D>& r);

  bool is_trigger = false;

  // The world rectangle now.
  virtual Bounds2D bounds() const = 0;
  uint32_t serial() const { return serial_; }

  void on_enable() override;
  void on_disable() override;

 protected:
  Collider2D();

 private:
  friend class Physics2D;
  uint32_t serial_;
  int32_t slot_ = -1;
};

// A rectangle of `size` in the object's own units, centred on `offset` in its own space; rotation is ignored.
class BoxCollider2D : public Collider2D {
 public:
  static void reflect(Reflect<BoxCollider2D>& r);

  Vec2 size{1, 1};
  Vec2 offset{};

  Bounds2D bounds() const override;
};

class Physics2D {
 public:
  explicit Physics2D(Engine& engine);

  // Finds the overlaps that began and ended since the last step and tells both objects' components (exits first).
  // Disabling a collider mid-overlap ends the overlap: the other side is told at the next step.
  void step();

  size_t collider_count() const { return colliders_.size(); }
  size_t contact_count() const { return contacts_.size(); }

 private:
  friend class Collider2D;
  struct Contact {
    uint64_t key;
    Handle a, b;
  };
  struct Box {
    Bounds2D b;
    Collider2D* c;
  };
  void add(Collider2D& c);
  void remove(Collider2D& c);
  void deliver(bool enter, Handle self, Handle other);

  Engine& engine_;
  std::vector<Collider2D*> colliders_;
  std::vector<Contact> contacts_;  // sorted by key
  std::vector<Contact> exits_;     // ended by a collider leaving, told at the next step
  // Kept between steps only to reuse their storage:
  std::vector<Box> boxes_;                                  // the enabled colliders' rectangles this step
  std::vector<Contact> next_contacts_;                      // the overlaps found this step
  std::vector<Contact> delivering_exits_, delivering_enters_;  // what this step is telling
  std::vector<Handle> receivers_;                           // the components told of one contact
  bool stepping_ = false;
};

}  // namespace cadence
