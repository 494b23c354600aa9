#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics/collider.h"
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
  std::erase_if(contacts_, [&](const Contact& k) {
    if (k.a != h && k.b != h) return false;
    exits_.push_back(k);
    return true;
  });
  const auto slot = static_cast<size_t>(c.slot_);
  colliders_[slot] = colliders_.back();
  colliders_[slot]->slot_ = static_cast<int32_t>(slot);
  colliders_.pop_back();
  c.slot_ = -1;
}

void Physics2D::step() {
  // The test bed holds a few dozen boxes at most, so every pair is tried.
  struct Box {
    Bounds2D b;
    Collider2D* c;
  };
  std::vector<Box> boxes;
  boxes.reserve(colliders_.size());
  for (Collider2D* c : colliders_) boxes.push_back({c->bounds(), c});
  std::vector<Contact> now;
  const Physics& matrix = engine_.physics();
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      if (!a.c->is_trigger && !b.c->is_trigger) continue;
      if (&a.c->game_object() == &b.c->game_object()) continue;
      if (!matrix.layers_collide(a.c->game_object().layer, b.c->game_object().layer)) continue;
      if (!(a.b.min.x < b.b.max.x && b.b.min.x < a.b.max.x && a.b.min.y < b.b.max.y && b.b.min.y < a.b.max.y))
        continue;
      const Box *lo = &a, *hi = &b;
      if (lo->c->serial() > hi->c->serial()) std::swap(lo, hi);
      now.push_back({(uint64_t(lo->c->serial()) << 32) | hi->c->serial(), lo->c->handle(), hi->c->handle()});
    }
  std::sort(now.begin(), now.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
  std::vector<Contact> exits = std::move(exits_), enters;
  exits_.clear();
  size_t old = 0;
  for (const Contact& k : now) {
    while (old < contacts_.size() && contacts_[old].key < k.key) exits.push_back(contacts_[old++]);
    if (old < contacts_.size() && contacts_[old].key == k.key)
      ++old;
    else
      enters.push_back(k);
  }
  for (; old < contacts_.size(); ++old) exits.push_back(contacts_[old]);
  contacts_ = std::move(now);
  for (const Contact& k : exits) {
    deliver(false, k.a, k.b);
    deliver(false, k.b, k.a);
  }
  for (const Contact& k : enters) {
    deliver(true, k.a, k.b);
    deliver(true, k.b, k.a);
  }
}

void Physics2D::deliver(bool enter, Handle self, Handle other) {
  auto* me = static_cast<Collider2D*>(object_table::find(self));
  if (!me || !object_table::find(other)) return;
  std::vector<Handle> comps;
  for (const auto& c : me->game_object().components()) comps.push_back(c->handle());
  for (Handle h : comps) {
    auto* c = static_cast<Component*>(object_table::find(h));
    auto* o = static_cast<Collider2D*>(object_table::find(other));
    if (!object_table::find(self) || !o) return;
    if (!c || !c->is_active_and_enabled()) continue;
    try {
      if (enter)
        c->on_trigger_enter_2d(*o);
      else
        c->on_trigger_exit_2d(*o);
    } catch (const std::exception& e) {
      engine_.report(e, *c, enter ? "on_trigger_enter_2d" : "on_trigger_exit_2d");
    }
  }
}

}  // namespace cadence
