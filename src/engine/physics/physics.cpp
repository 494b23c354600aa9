#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_delivery.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene_builder.h"

namespace cadence {

// --- Settings ----------------------------------------------------------------------------------------------------

PhysicsSettings::PhysicsSettings() {
  matrix.fill(0xFFFFFFFFu);
  layer_names[0] = "Default";
}

namespace {

bool read_vec3(const nlohmann::json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (const auto& v : j)
    if (!v.is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}

// A layer written as its number or its name.
int read_layer(const nlohmann::json& j, const PhysicsSettings& s) {
  if (j.is_number_integer()) {
    int l = j.get<int>();
    return l >= 0 && l < 32 ? l : -1;
  }
  if (j.is_string())
    for (int i = 0; i < 32; ++i)
      if (!s.layer_names[i].empty() && s.layer_names[i] == j.get<std::string>()) return i;
  return -1;
}

void set_bit(PhysicsSettings& s, int a, int b, bool on) {
  if (on) {
    s.matrix[a] |= 1u << b;
    s.matrix[b] |= 1u << a;
  } else {
    s.matrix[a] &= ~(1u << b);
    s.matrix[b] &= ~(1u << a);
  }
}

}  // namespace

bool PhysicsSettings::read(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  nlohmann::json j;
  if (!SceneBuilder::parse(text.str(), file.string(), j, error)) return false;
  auto fail = [&](const std::string& key, const std::string& what) {
    error = file.string() + ": " + key + ": " + what;
    return false;
  };
  if (!j.is_object()) return fail("(top level)", "physics settings are a JSON object");
  PhysicsSettings s = *this;
  // Names first: the ignore list may use them.
  if (j.contains("layers")) {
    const auto& l = j["layers"];
    if (!l.is_object()) return fail("layers", "expected an object of layer number to name");
    for (const auto& [key, value] : l.items()) {
      int n = -1;
      try {
        size_t used = 0;
        n = std::stoi(key, &used);
        if (used != key.size()) n = -1;
      } catch (const std::exception&) {
      }
      if (n < 0 || n > 31) return fail("layers", "'" + key + "' is not a layer number from 0 to 31");
      if (!value.is_string()) return fail("layers." + key, "expected a name");
      s.layer_names[n] = value.get<std::string>();
    }
  }
  for (const auto& [key, value] : j.items()) {
    if (key == "notes" || key == "layers") continue;
    if (key == "gravity") {
      if (!read_vec3(value, s.gravity)) return fail(key, "expected [x, y, z]");
    } else if (key == "fixed_step") {
      if (!value.is_number() || value.get<float>() <= 0) return fail(key, "expected a number of seconds above 0");
      s.fixed_step = value.get<float>();
    } else if (key == "contact_offset") {
      if (!value.is_number() || value.get<float>() < 0) return fail(key, "expected a distance of 0 or more");
      s.contact_offset = value.get<float>();
    } else if (key == "ignore") {
      if (!value.is_array()) return fail(key, "expected a list of [layer, layer] pairs");
      for (const auto& pair : value) {
        if (!pair.is_array() || pair.size() != 2) return fail(key, "expected a list of [layer, layer] pairs");
        int a = read_layer(pair[0], s), b = read_layer(pair[1], s);
        if (a < 0 || b < 0) return fail(key, "unknown layer in " + pair.dump());
        set_bit(s, a, b, false);
      }
    } else {
      return fail(key, "unknown key (physics settings have gravity, fixed_step, contact_offset, layers, ignore, notes)");
    }
  }
  *this = s;
  return true;
}

// --- The world ---------------------------------------------------------------------------------------------------

Physics::Physics(Engine& engine) : engine_(engine) {
  const auto file = engine.config().content_dir / "physics.json";
  if (std::filesystem::exists(file)) {
    PhysicsSettings s;
    std::string error;
    if (s.read(file, error))
      apply(s);
    else
      engine.log().error(error);
  } else {
    apply(settings_);
  }
}

Physics::~Physics() = default;

void Physics::apply(const PhysicsSettings& settings) {
  settings_ = settings;
  engine_.time().set_fixed_delta(settings_.fixed_step);
}

bool Physics::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (settings_.matrix[a] >> b) & 1u;
}

void Physics::set_layers_collide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  set_bit(settings_, a, b, collide);
}

int Physics::name_to_layer(std::string_view name) const {
  for (int i = 0; i < 32; ++i)
    if (!settings_.layer_names[i].empty() && settings_.layer_names[i] == name) return i;
  return -1;
}

const std::string& Physics::layer_to_name(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < 32 ? settings_.layer_names[layer] : none;
}

void Physics::add(Collider& c) {
  if (c.slot_ >= 0) return;
  c.slot_ = static_cast<int32_t>(colliders_.size());
  colliders_.push_back(&c);
  sweep_order_.push_back(static_cast<uint32_t>(c.slot_));
}

void Physics::remove(Collider& c) {
  if (c.slot_ < 0) return;
  // Its overlaps end now; the other sides hear of it after the next step (a disabled box must leave the lists the
  // other side keeps, such as the hit window's).
  const uint32_t serial = c.serial();
  std::erase_if(contacts_, [&](const Contact& k) {
    if (k.ca->serial() != serial && k.cb->serial() != serial) return false;
    exits_.push_back({EventKind::Exit, k.trigger, k.a, k.b, k.normal, k.relative_velocity});
    return true;
  });
  const auto slot = static_cast<uint32_t>(c.slot_);
  const auto last = static_cast<uint32_t>(colliders_.size() - 1);
  colliders_[slot] = colliders_[last];
  colliders_[slot]->slot_ = static_cast<int32_t>(slot);
  colliders_.pop_back();
  // The moved collider takes the removed one's slot; the order keeps everything else as it was.
  std::erase(sweep_order_, slot);
  for (auto& s : sweep_order_)
    if (s == last) s = slot;
  c.slot_ = -1;
}

void Physics::add(Rigidbody& b) {
  if (b.slot_ >= 0) return;
  b.slot_ = static_cast<int32_t>(bodies_.size());
  bodies_.push_back(&b);
  bodies_dirty_ = true;
}

void Physics::remove(Rigidbody& b) {
  if (b.slot_ < 0) return;
  const auto slot = static_cast<size_t>(b.slot_);
  bodies_[slot] = bodies_.back();
  bodies_[slot]->slot_ = static_cast<int32_t>(slot);
  bodies_.pop_back();
  b.slot_ = -1;
  bodies_dirty_ = true;
}

// --- One step ----------------------------------------------------------------------------------------------------

void Physics::step(float dt) {
  if (stepping_) return;  // a contact callback cannot step the world again
  stepping_ = true;
  integrate(dt);
  gather();
  find_pairs();
  update_contacts();
  stepping_ = false;
  deliver();
}

void Physics::integrate(float dt) {
  for (Rigidbody* b : bodies_) {
    if (b->is_kinematic) {
      b->pending_acceleration_ = {};
      b->pending_velocity_change_ = {};
      continue;
    }
    // Semi-implicit Euler: the velocity changes first, the position moves by the new velocity.
    Vec3 accel = b->pending_acceleration_;
    if (b->use_gravity) accel += settings_.gravity;
    b->velocity += b->pending_velocity_change_ + accel * dt;
    b->pending_acceleration_ = {};
    b->pending_velocity_change_ = {};
    if (b->velocity == Vec3{}) continue;
    Transform& t = b->transform();
    t.set_position(t.position() + b->velocity * dt);
  }
}

namespace {

// By the bits: far cheaper than four float comparisons, and a -0 merely takes the general path.
bool is_identity(const Quat& q) {
  static_assert(sizeof(Quat) == 16);
  uint64_t w[2];
  std::memcpy(w, &q, 16);
  return w[0] == 0 && w[1] == 0x3F80000000000000ull;
}

bool is_one(const Vec3& v) {
  static_assert(sizeof(Vec3) == 12);
  uint32_t w[3];
  std::memcpy(w, &v, 12);
  return w[0] == 0x3F800000u && w[1] == 0x3F800000u && w[2] == 0x3F800000u;
}

// One bit per address bucket: most objects own no body, and this says so without searching.
uint64_t owner_bit(const GameObject* g) { return 1ull << ((reinterpret_cast<uintptr_t>(g) >> 6) & 63); }

}  // namespace

Rigidbody* Physics::own_body(const GameObject* g) const {
  if (body_owners_.size() <= 8) {
    for (const auto& [owner, body] : body_owners_)
      if (owner == g) return body;
    return nullptr;
  }
  auto it = std::lower_bound(body_owners_.begin(), body_owners_.end(), g,
                             [](const auto& e, const GameObject* k) { return e.first < k; });
  return it != body_owners_.end() && it->first == g ? it->second : nullptr;
}

void Physics::gather() {
  if (bodies_dirty_) {
    body_owners_.clear();
    for (Rigidbody* b : bodies_) body_owners_.push_back({&b->game_object(), b});
    std::sort(body_owners_.begin(), body_owners_.end());
    owner_bits_ = 0;
    for (const auto& [o, b] : body_owners_) owner_bits_ |= owner_bit(o);
    bodies_dirty_ = false;
  }
  proxies_.resize(colliders_.size());
  const size_t owners = body_owners_.size();
  const auto* owner = body_owners_.data();
  const uint64_t owner_bits = owner_bits_;
  auto body_of = [&](const GameObject* g) -> Rigidbody* {
    if (!(owner_bits & owner_bit(g))) return nullptr;
    if (owners <= 8) {  // the usual case: the player, the level, a few more
      for (size_t n = 0; n < owners; ++n)
        if (owner[n].first == g) return owner[n].second;
      return nullptr;
    }
    return own_body(g);
  };
  // World placements are composed here from the root down. The placements of the last collider's ancestors are
  // kept, so colliders that follow one another under the same parents (the obstacles of a level, a holder and its
  // box) compose only what differs. Asking the transform instead recomposes every parent for each of position,
  // rotation and scale.
  constexpr int kMaxDepth = 64;
  static const Placed kRoot{};
  Placed kept[kMaxDepth];
  int kept_depth = 0;
  const GameObject* chain[kMaxDepth];
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    GameObject& o = c->game_object();
    Proxy& p = proxies_[i];
    p.collider = c;
    p.layer = o.layer;
    p.trigger = c->is_trigger;
    int depth = 0;
    const GameObject* g = &o;
    for (; g && depth < kMaxDepth; g = g->parent()) chain[depth++] = g;
    Bounds box;
    if (g) {
      // Deeper than anything the game builds: the slow way.
      box = c->bounds();
      p.body = nullptr;
      for (g = &o; g && !p.body; g = g->parent()) p.body = body_of(g);
      kept_depth = 0;
    } else {
      // Level k from the root is chain[depth - 1 - k].
      int k = 0;
      while (k < kept_depth && k < depth && kept[k].key == chain[depth - 1 - k]) ++k;
      for (; k < depth; ++k) {
        const Placed& up = k > 0 ? kept[k - 1] : kRoot;
        Placed& me = kept[k];
        const GameObject* at = chain[depth - 1 - k];
        const Transform& t = at->transform();
        const Vec3 lp = t.local_position();
        const Quat lr = t.local_rotation();
        const Vec3 ls = t.local_scale();
        if (up.plain && is_identity(lr) && is_one(ls)) {
          // Most of a level: no turn, no scale; the placement is a sum.
          me.pos = up.pos + lp;
          me.plain = true;
          me.rotated = false;
          me.scale = Vec3::one();
          me.rot = Quat{};
        } else {
          const Vec3 local = scaled(up.scale, lp);
          me.pos = up.pos + (up.rotated ? up.rot * local : local);
          me.rotated = up.rotated;
          me.rot = up.rot;
          if (!is_identity(lr)) {
            me.rot = up.rotated ? up.rot * lr : lr;
            me.rotated = true;
          }
          me.scale = scaled(up.scale, ls);
          me.plain = !me.rotated && is_one(me.scale);
        }
        Rigidbody* b = body_of(at);
        me.body = b ? b : up.body;
        me.key = at;
      }
      kept_depth = depth;
      const Placed& mine = kept[depth - 1];
      box = c->is_box_ ? static_cast<BoxCollider*>(c)->box_of(mine.pos, mine.rot, mine.rotated, mine.scale)
                       : c->box_at(mine.pos, mine.rot, mine.rotated, mine.scale);
      p.body = mine.body;
    }
    p.min = box.min;
    p.max = box.max;
    p.dynamic = p.body && !p.body->is_kinematic;
  }
}

void Physics::find_pairs() {
  pairs_.clear();
  const size_t n = proxies_.size();
  // Insertion sort: the level moves as one, so the order barely changes between steps and this is linear.
  for (size_t i = 1; i < n; ++i) {
    uint32_t v = sweep_order_[i];
    float key = proxies_[v].min.x;
    size_t j = i;
    while (j > 0 && proxies_[sweep_order_[j - 1]].min.x > key) {
      sweep_order_[j] = sweep_order_[j - 1];
      --j;
    }
    sweep_order_[j] = v;
  }
  const float offset = settings_.contact_offset;
  for (size_t i = 0; i < n; ++i) {
    const Proxy& a = proxies_[sweep_order_[i]];
    const float reach = a.max.x + offset;
    for (size_t k = i + 1; k < n; ++k) {
      const Proxy& b = proxies_[sweep_order_[k]];
      if (b.min.x > reach) break;
      if (a.body == b.body) continue;  // both scenery, or parts of one body
      if (!((settings_.matrix[a.layer & 31] >> (b.layer & 31)) & 1u)) continue;
      const bool trigger = a.trigger || b.trigger;
      if (trigger) {
        // Triggers overlap only when they share some volume; touching faces do not count.
        if (!(a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y &&
              a.min.z < b.max.z && b.min.z < a.max.z))
          continue;
      } else {
        if (!a.dynamic && !b.dynamic) continue;  // nothing would move them apart
        if (!(a.min.x <= b.max.x + offset && b.min.x <= a.max.x + offset && a.min.y <= b.max.y + offset &&
              b.min.y <= a.max.y + offset && a.min.z <= b.max.z + offset && b.min.z <= a.max.z + offset))
          continue;
      }
      uint32_t ia = sweep_order_[i], ib = sweep_order_[k];
      uint32_t sa = a.collider->serial(), sb = b.collider->serial();
      if (sa > sb) {
        std::swap(ia, ib);
        std::swap(sa, sb);
      }
      pairs_.push_back({(uint64_t(sa) << 32) | sb, ia, ib, trigger});
    }
  }
  std::sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

// Pushes the dynamic side(s) of a solid pair apart along the axis of least overlap and removes the speed with which
// they approach each other (no bounce). Gives the normal from b towards a and their relative velocity before.
void Physics::resolve(Pair& pair, Vec3& normal, Vec3& relative_velocity) {
  Proxy& a = proxies_[pair.a];
  Proxy& b = proxies_[pair.b];
  const float over[3] = {std::min(a.max.x - b.min.x, b.max.x - a.min.x),
                         std::min(a.max.y - b.min.y, b.max.y - a.min.y),
                         std::min(a.max.z - b.min.z, b.max.z - a.min.z)};
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (over[i] < over[axis]) axis = i;
  const Vec3 ca = a.min + a.max, cb = b.min + b.max;  // twice the centres; only the sign matters
  const float side[3] = {ca.x - cb.x, ca.y - cb.y, ca.z - cb.z};
  normal = {};
  float* n = &normal.x;
  n[axis] = side[axis] >= 0 ? 1.f : -1.f;

  Rigidbody* ba = a.body;
  Rigidbody* bb = b.body;
  const Vec3 va = ba ? ba->velocity : Vec3{};
  const Vec3 vb = bb ? bb->velocity : Vec3{};
  relative_velocity = va - vb;

  const float wa = a.dynamic ? 1.f / ba->mass : 0.f;
  const float wb = b.dynamic ? 1.f / bb->mass : 0.f;
  const float total = wa + wb;
  if (total <= 0) return;
  auto move = [&](Rigidbody* body, Vec3 by) {
    Transform& t = body->transform();
    t.set_position(t.position() + by);
    // The body's other boxes move with it, so later pairs of this step see where it is now.
    for (Proxy& p : proxies_)
      if (p.body == body) {
        p.min += by;
        p.max += by;
      }
  };
  // Boxes within the contact offset touch but are not pushed: the next step brings them together if they approach.
  const float depth = over[axis];
  if (depth <= 0) return;
  if (wa > 0) move(ba, normal * (depth * wa / total));
  if (wb > 0) move(bb, normal * (-depth * wb / total));
  const float approach = dot(relative_velocity, normal);
  if (approach < 0) {
    const float j = -approach / total;
    if (wa > 0) ba->velocity += normal * (j * wa);
    if (wb > 0) bb->velocity -= normal * (j * wb);
  }
}

void Physics::update_contacts() {
  next_contacts_.clear();
  size_t old = 0;
  for (Pair& p : pairs_) {
    Vec3 normal{}, rel{};
    if (!p.trigger) resolve(p, normal, rel);
    while (old < contacts_.size() && contacts_[old].key < p.key) {
      const Contact& k = contacts_[old++];
      exits_.push_back({EventKind::Exit, k.trigger, k.a, k.b, k.normal, k.relative_velocity});
    }
    Collider* ca = proxies_[p.a].collider;
    Collider* cb = proxies_[p.b].collider;
    if (old < contacts_.size() && contacts_[old].key == p.key && contacts_[old].trigger == p.trigger) {
      Contact k = contacts_[old++];
      if (k.trigger) stays_.push_back({EventKind::Stay, true, k.a, k.b, {}, {}});
      next_contacts_.push_back(k);
      continue;
    }
    if (old < contacts_.size() && contacts_[old].key == p.key) {
      // The pair turned from solid to trigger or back: the old contact ends, a new one begins.
      const Contact& k = contacts_[old++];
      exits_.push_back({EventKind::Exit, k.trigger, k.a, k.b, k.normal, k.relative_velocity});
    }
    Contact k{p.key, ca->handle(), cb->handle(), ca, cb, p.trigger, normal, rel};
    enters_.push_back({EventKind::Enter, p.trigger, k.a, k.b, normal, rel});
    next_contacts_.push_back(k);
  }
  for (; old < contacts_.size(); ++old) {
    const Contact& k = contacts_[old];
    exits_.push_back({EventKind::Exit, k.trigger, k.a, k.b, k.normal, k.relative_velocity});
  }
  std::swap(contacts_, next_contacts_);
}

void Physics::deliver() {
  if (exits_.empty() && enters_.empty() && stays_.empty()) return;
  // Taken out first: callbacks may disable colliders, which queues more exits for the next step.
  std::vector<Event>& events = delivering_;
  events.clear();
  // Exits first, so an object handed from one volume to the next is seen to leave before it arrives.
  events.insert(events.end(), exits_.begin(), exits_.end());
  events.insert(events.end(), enters_.begin(), enters_.end());
  events.insert(events.end(), stays_.begin(), stays_.end());
  exits_.clear();
  enters_.clear();
  stays_.clear();
  for (const Event& e : events) {
    // An overlap with a collider that is gone cannot be reported: there is nothing left to name.
    if (!object_table::find(e.a) || !object_table::find(e.b)) continue;
    if (e.trigger) {
      auto tell = [&](Handle self, Handle other) {
        switch (e.kind) {
          case EventKind::Enter:
            tell_contact<Collider>(engine_, receivers_, self, other, "on_trigger_enter", [](Component& c, Collider& o) { c.on_trigger_enter(o); });
            break;
          case EventKind::Stay:
            tell_contact<Collider>(engine_, receivers_, self, other, "on_trigger_stay", [](Component& c, Collider& o) { c.on_trigger_stay(o); });
            break;
          case EventKind::Exit:
            tell_contact<Collider>(engine_, receivers_, self, other, "on_trigger_exit", [](Component& c, Collider& o) { c.on_trigger_exit(o); });
            break;
        }
      };
      tell(e.a, e.b);
      tell(e.b, e.a);
    } else {
      auto tell = [&](Handle self, Handle other, Vec3 normal, Vec3 rel) {
        const bool enter = e.kind == EventKind::Enter;
        tell_contact<Collider>(engine_, receivers_, self, other, enter ? "on_collision_enter" : "on_collision_exit",
                    [&](Component& c, Collider& o) {
                      Collision col{&o, o.attached_rigidbody(), normal, rel};
                      if (enter)
                        c.on_collision_enter(col);
                      else
                        c.on_collision_exit(col);
                    });
      };
      tell(e.a, e.b, e.normal, e.relative_velocity);
      tell(e.b, e.a, -e.normal, -e.relative_velocity);
    }
  }
}

}  // namespace cadence
