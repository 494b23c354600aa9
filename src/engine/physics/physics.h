// The 3D physics world: gravity, the layer matrix, the enabled bodies and box colliders, and one simulation step
// with its contacts. The engine owns one (engine().physics()) and steps it in every physics step of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace cadence {

class Engine;
class Collider;
class GameObject;
class Rigidbody;

// The physics tuning of the game, read from content/physics.json (see content/physics.json's "notes").
struct PhysicsSettings {
  // Acceleration given to every body that uses gravity, in world units per second per second.
  Vec3 gravity{0, -9.81f, 0};
  // Seconds of game (scaled) time one physics step covers; forces "over one step" act for this long.
  float fixed_step = 0.02f;
  // Solid boxes closer than this (world units) still count as touching, so a body resting on the ground keeps its
  // contact from step to step instead of leaving and landing again.
  float contact_offset = 0.01f;
  // Layer names, for the file's readability and name_to_layer; unnamed layers are "" (layer 0 is "Default").
  std::array<std::string, 32> layer_names{};
  // Row a, bit b: objects on layers a and b can touch. Symmetric; everything touches by default.
  std::array<uint32_t, 32> matrix{};

  PhysicsSettings();
  // Reads the settings file over the defaults. False, with `error` naming the file and key, on bad input.
  bool read(const std::filesystem::path& file, std::string& error);
};

class Physics {
 public:
  explicit Physics(Engine& engine);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // Replaces the settings (and the engine's physics step) with these.
  void apply(const PhysicsSettings& settings);
  const PhysicsSettings& settings() const { return settings_; }

  Vec3 gravity() const { return settings_.gravity; }
  void set_gravity(Vec3 g) { settings_.gravity = g; }

  // --- Layer matrix. Changes take effect in the next step; overlaps a change forbids end there with an exit.
  bool layers_collide(int a, int b) const;
  void set_layers_collide(int a, int b, bool collide);
  // The layer of that name, or -1.
  int name_to_layer(std::string_view name) const;
  const std::string& layer_to_name(int layer) const;

  // One simulation step of `dt` seconds: bodies move, overlaps are found, solid boxes push dynamic bodies out, then
  // the contacts that began, went on or ended are delivered to the components of both objects.
  void step(float dt);

  // Enabled colliders and bodies, and current overlaps (for tests and the benchmark).
  size_t collider_count() const { return colliders_.size(); }
  size_t body_count() const { return bodies_.size(); }
  size_t contact_count() const { return contacts_.size(); }

 private:
  friend class Collider;
  friend class Rigidbody;

  // A collider's world box and what the pair tests need, gathered once per step.
  struct Proxy {
    Vec3 min, max;
    Collider* collider;
    Rigidbody* body;  // the nearest enabled body on the collider's object or above it, or null (static)
    int layer;
    bool trigger;
    bool dynamic;  // body is moved by the simulation (not kinematic)
  };
  // A pair of colliders found overlapping in this step.
  struct Pair {
    uint64_t key;
    uint32_t a, b;  // proxy indices; a has the lower serial
    bool trigger;
  };
  // An overlap that lasts between steps.
  struct Contact {
    uint64_t key;
    Handle a, b;
    Collider* ca;  // valid while both stay registered: removing a collider removes its contacts
    Collider* cb;
    bool trigger;
    Vec3 normal;  // for solid contacts: from b towards a
    Vec3 relative_velocity;  // a's velocity minus b's, when it began
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    bool trigger;
    Handle a, b;
    Vec3 normal, relative_velocity;
  };

  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& b);
  void remove(Rigidbody& b);

  void integrate(float dt);
  void gather();
  void find_pairs();
  void resolve(Pair& p, Vec3& normal, Vec3& relative_velocity);
  void update_contacts();
  void deliver();
  Rigidbody* own_body(const GameObject* g) const;

  Engine& engine_;
  PhysicsSettings settings_;
  std::vector<Collider*> colliders_;  // enabled colliders on active objects; each knows its slot
  std::vector<Rigidbody*> bodies_;
  std::vector<std::pair<const GameObject*, Rigidbody*>> body_owners_;  // sorted by object, for body_above
  uint64_t owner_bits_ = 0;  // a quick "no body here" for most objects
  bool bodies_dirty_ = false;
  // An object's world placement and the body it moves with, while one step gathers the boxes.
  struct Placed {
    const GameObject* key = nullptr;
    bool rotated = false;
    bool plain = true;  // no rotation and unit scale
    Vec3 pos{};
    Quat rot{};
    Vec3 scale = Vec3::one();
    Rigidbody* body = nullptr;
  };
  std::vector<Proxy> proxies_;           // per slot of colliders_, rebuilt each step
  std::vector<uint32_t> sweep_order_;    // slots ordered by the boxes' lowest x, kept nearly sorted between steps
  std::vector<Pair> pairs_;
  std::vector<Contact> contacts_;        // sorted by key
  std::vector<Contact> next_contacts_;
  std::vector<Event> exits_, enters_, stays_;
  std::vector<Event> delivering_;  // the events being delivered (kept to reuse its storage)
  std::vector<Handle> receivers_;  // the components told of one contact (the same)
  bool stepping_ = false;
};

}  // namespace cadence
