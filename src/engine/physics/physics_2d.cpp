/*
 * Tracks which 2D boxes overlap and tells both objects when an overlap begins or ends. Colliders
 * register themselves when enabled and leave when disabled; each step rebuilds their rectangles,
 * tests the pairs and compares the sorted result with the previous step's contacts. Overlaps cut
 * short by a leaving collider wait in a queue that the next step delivers along with its own
 * exits, before the enters.
 */
#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_delivery.h"
#include "engine/physics/physics.h"

namespace cadence {

Collider2D::Collider2D() : serial_(next_collider_serial()) {}

void Collider2D::reflect(Reflect<Collider2D>& r) { r.name("Collider2D").field("is_trigger", &Collider2D::is_trigger); }

void Collider2D::on_enable() { engine().physics_2d().add(*this); }

void Collider2D::on_disable() { engine().physics_2d().remove(*this); }

void BoxCollider2D::reflect(Reflect<BoxCollider2D>& r) {
  r.name("BoxCollider2D").base<Collider2D>().field("size", &BoxCollider2D::size).field("offset", &BoxCollider2D::offset);
}

Bounds2D BoxCollider2D::bounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossy_scale();
  Vec3 p = t.position();
  Vec2 c{p.x + offset.x * s.x, p.y + offset.y * s.y};
  // The absolute value keeps min at or below max under a mirrored scale: size 2 at scale -3 gives
  // a half extent of 3. The offset above keeps its sign, so it mirrors with the object.
  Vec2 h{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f};
  return {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}};
}

Physics2D::Physics2D(Engine& engine) : engine_(engine) {}

void Physics2D::add(Collider2D& c) {
  if (c.slot_ >= 0) return;
  c.slot_ = static_cast<int32_t>(colliders_.size());
  colliders_.push_back(&c);
}

void Physics2D::remove(Collider2D& c) {
  if (c.slot_ < 0) return;
  const Handle h = c.handle();
  // Moving the contact to the queue also hides it from the next step's comparison, so its exit is
  // not queued twice. A collider disabled and enabled again between steps while still overlapping
  // gets an exit and then an enter.
  std::erase_if(contacts_, [&](const Contact& k) {
    if (k.a != h && k.b != h) return false;
    exits_.push_back(k);
    return true;
  });
  const auto slot = static_cast<size_t>(c.slot_);
  // The last collider fills the gap, so slots stay dense but order is not kept. When c is itself
  // the last one, this writes its slot again, which is why the reset to -1 comes at the end.
  colliders_[slot] = colliders_.back();
  colliders_[slot]->slot_ = static_cast<int32_t>(slot);
  colliders_.pop_back();
  c.slot_ = -1;
}

void Physics2D::step() {
  if (stepping_) return;  // a contact callback cannot step the world again
  stepping_ = true;
  // The test bed holds a few dozen boxes at most, so every pair is tried. The lists are members, kept to reuse
  // their storage: a step allocates nothing once they have grown.
  boxes_.clear();
  for (Collider2D* c : colliders_) boxes_.push_back({c->bounds(), c});
  std::vector<Contact>& now = next_contacts_;
  now.clear();
  const Physics& matrix = engine_.physics();
  for (size_t i = 0; i < boxes_.size(); ++i)
    for (size_t j = i + 1; j < boxes_.size(); ++j) {
      const Box &a = boxes_[i], &b = boxes_[j];
      if (!a.c->is_trigger && !b.c->is_trigger) continue;
      if (&a.c->game_object() == &b.c->game_object()) continue;
      if (!matrix.layers_collide(a.c->game_object().layer, b.c->game_object().layer)) continue;
      // Strict comparisons: boxes that only share an edge, such as 0..1 and 1..2, do not overlap.
      if (!(a.b.min.x < b.b.max.x && b.b.min.x < a.b.max.x && a.b.min.y < b.b.max.y && b.b.min.y < a.b.max.y))
        continue;
      const Box *lo = &a, *hi = &b;
      if (lo->c->serial() > hi->c->serial()) std::swap(lo, hi);
      // The lower serial takes the high half, so a pair has the same key whatever the slot order:
      // serials 3 and 7 always give (3 << 32) | 7.
      now.push_back({(uint64_t(lo->c->serial()) << 32) | hi->c->serial(), lo->c->handle(), hi->c->handle()});
    }
  std::sort(now.begin(), now.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
  // Taken out first: callbacks may disable colliders, which queues more exits for the next step.
  std::vector<Contact>& exits = delivering_exits_;
  std::vector<Contact>& enters = delivering_enters_;
  exits.clear();
  enters.clear();
  std::swap(exits, exits_);
  size_t old = 0;
  // Both lists are sorted by key, so one walk splits them. Old keys 1, 4 against new keys 4, 6
  // give an exit for 1, nothing for 4 and an enter for 6.
  for (const Contact& k : now) {
    while (old < contacts_.size() && contacts_[old].key < k.key) exits.push_back(contacts_[old++]);
    if (old < contacts_.size() && contacts_[old].key == k.key)
      ++old;
    else
      enters.push_back(k);
  }
  for (; old < contacts_.size(); ++old) exits.push_back(contacts_[old]);
  // Done before delivery, so a callback that disables a collider edits the new contact set.
  std::swap(contacts_, now);
  for (const Contact& k : exits) {
    deliver(false, k.a, k.b);
    deliver(false, k.b, k.a);
  }
  for (const Contact& k : enters) {
    deliver(true, k.a, k.b);
    deliver(true, k.b, k.a);
  }
  stepping_ = false;
}

void Physics2D::deliver(bool enter, Handle self, Handle other) {
  if (enter)
    tell_contact<Collider2D>(engine_, receivers_, self, other, "on_trigger_enter_2d",
                             [](Component& c, Collider2D& o) { c.on_trigger_enter_2d(o); });
  else
    tell_contact<Collider2D>(engine_, receivers_, self, other, "on_trigger_exit_2d",
                             [](Component& c, Collider2D& o) { c.on_trigger_exit_2d(o); });
}

}  // namespace cadence
