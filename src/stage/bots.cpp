#include "stage/bots.h"

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "stage/level_player.h"
#include "stage/main_sys.h"
#include "stage/obstacles.h"
#include "stage/player_control.h"

namespace cadence::stage {

namespace {

// Where actions are aimed: the centre of the Cool band, and the run line the character is pulled to.
constexpr float cool_centre = -4.3f;
// The finale's height marker (its box starts at its x) meets the character's front at the run line + 0.4.
constexpr float marker_contact_offset = 0.4f;
// The finale aims for a height of 2.2 (h = 4.7, the middle of the perfect band).
constexpr float finale_height = 2.2f;

struct Aim {
  float time_offset = 0;  // seconds early (< 0) or late (> 0)
  bool skip = false;
};

class AimingBot : public StageBot {
 public:
  AimingBot(float spread, float skip_rate, uint32_t seed) : spread_(spread), skip_rate_(skip_rate), random_(seed) {}

  std::vector<Key> plan(Engine& e) override {
    std::vector<Key> keys;
    GameObject* level_object = e.find("LevelMaker");
    Levelplayer* level = level_object ? level_object->get_component<Levelplayer>() : nullptr;
    PlayerControl* player = e.find_object_of_type<PlayerControl>();
    if (!level || !level->start_ || !player) return keys;
    const float dt = static_cast<float>(std::min(1.0 / 60, static_cast<double>(e.time().maximum_delta()))) *
                     e.time().time_scale();
    if (dt <= 0) return keys;  // paused
    const float speed = 0.15f * level->BPM;  // world units per scaled second
    const float step = speed * dt;
    const auto* body = player->game_object().get_component<Rigidbody>();
    const float mass = body ? body->mass : 1;
    const float fixed = e.physics().settings().fixed_step;
    const float g = std::abs(e.physics().gravity().y);
    const float v_jump = PlayerControl::jump_force / mass * fixed;
    const float v_double = PlayerControl::double_jump_force / mass * fixed;
    const float line = player->mainSys ? static_cast<float>(player->mainSys->StartPosition) : -8.f;
    const float rest_y = player->transform().position().y;

    // Fires once when an object's next position passes the aim point (shifted by this object's timing error).
    auto crosses = [&](GameObject& o, float aim_x) {
      Aim& a = aim_for(o);
      if (a.skip) return false;
      float x_next = o.transform().position().x - step;
      float target = aim_x + a.time_offset * -speed;  // late aims further along the travel, towards smaller x
      return x_next <= target + step / 2 && x_next > target - step / 2;
    };

    for (size_t i = 0; i < level_object->child_count(); ++i) {
      GameObject& o = *level_object->child(i);
      if (!o.active_in_hierarchy()) continue;
      if (auto* enemy = o.get_component<enemydie>(); enemy && box_armed(enemy->Collider)) {
        if (crosses(o, cool_centre)) keys.push_back(Key::C);
      } else if (auto* trap = o.get_component<dodgedie>(); trap && box_armed(trap->Collider)) {
        if (crosses(o, cool_centre)) keys.push_back(Key::Z);
      } else if (auto* wall = o.get_component<Walldie>(); wall && box_armed(wall->Collider)) {
        // At the top of the jump when the wall reaches the run line.
        if (crosses(o, line + speed * v_jump / g)) keys.push_back(Key::X);
      } else if (o.compare_tag("GameController") && !finale_started_) {
        // Rise to where the double jump's top is the aimed height, jump again, and meet the marker at that top.
        float y_switch = finale_height - v_double * v_double / (2 * g);
        float rise = y_switch - rest_y;
        float t_switch = (v_jump - std::sqrt(std::max(0.f, v_jump * v_jump - 2 * g * rise))) / g;
        float lead = t_switch + v_double / g;
        if (crosses(o, line + marker_contact_offset + speed * lead)) {
          keys.push_back(Key::X);
          finale_started_ = true;
          switch_y_ = y_switch;
        }
      }
    }
    if (finale_started_ && !finale_done_ && player->DBJumping && body && body->velocity.y > 0 &&
        player->transform().position().y + body->velocity.y * dt >= switch_y_) {
      keys.push_back(Key::X);
      finale_done_ = true;
    }
    return keys;
  }

 private:
  static bool box_armed(const Ref<GameObject>& box) {
    GameObject* o = box.get();
    auto* c = o ? o->get_component<Collider>() : nullptr;
    return c && c->enabled() && o->active_in_hierarchy();
  }

  Aim& aim_for(const GameObject& o) {
    auto [it, fresh] = aims_.try_emplace(o.handle().index);
    if (fresh && (spread_ > 0 || skip_rate_ > 0)) {
      it->second.time_offset = random_.range(-spread_, spread_);
      it->second.skip = random_.value() < skip_rate_;
    }
    return it->second;
  }

  float spread_, skip_rate_;
  Random random_;
  std::map<uint32_t, Aim> aims_;
  bool finale_started_ = false, finale_done_ = false;
  float switch_y_ = 0;
};

class IdleBot : public StageBot {
 public:
  std::vector<Key> plan(Engine&) override { return {}; }
};

}  // namespace

std::unique_ptr<StageBot> make_bot(std::string_view kind, uint32_t seed) {
  if (kind == "perfect") return std::make_unique<AimingBot>(0.f, 0.f, seed);
  if (kind == "sloppy") return std::make_unique<AimingBot>(0.08f, 0.03f, seed);
  if (kind == "none") return std::make_unique<IdleBot>();
  return nullptr;
}

}  // namespace cadence::stage
