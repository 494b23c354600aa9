#include "stage/bots.h"

#include <algorithm>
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

  void plan(Engine& e, std::vector<Key>& keys) override {
    keys.clear();
    if (!level_ || !player_) look_around(e);
    Levelplayer* level = level_.get();
    PlayerControl* player = player_.get();
    if (!level || !level->start_ || !player) return;
    const float dt = static_cast<float>(std::min(1.0 / 60, static_cast<double>(e.time().maximum_delta()))) *
                     e.time().time_scale();
    if (dt <= 0) return;  // paused
    const float speed = 0.15f * level->BPM;  // world units per scaled second
    const float step = speed * dt;
    const auto* body = body_.get();
    const float mass = body ? body->mass : 1;
    const float fixed = e.physics().settings().fixed_step;
    const float g = std::abs(e.physics().gravity().y);
    const float v_jump = PlayerControl::jump_force / mass * fixed;
    const float v_double = PlayerControl::double_jump_force / mass * fixed;
    const float line = player->mainSys ? static_cast<float>(player->mainSys->StartPosition) : -8.f;
    const float rest_y = player->transform().position().y;

    // The level's entries are its direct children: their world x is the level's plus their own.
    const float level_x = level->transform().position().x;
    // Fires once when an object's next position passes the aim point (shifted by this object's timing error).
    auto crosses = [&](Seen& seen, float aim_x) {
      if (seen.aim.skip) return false;
      float x_next = level_x + seen.x - step;
      float target = aim_x + seen.aim.time_offset * -speed;  // late aims further along, towards smaller x
      return x_next <= target + step / 2 && x_next > target - step / 2;
    };

    // Only what is near the character matters: entries are kept in level order, those well past are dropped.
    while (first_ < seen_.size() && level_x + seen_[first_].x < passed_x) ++first_;
    for (size_t i = first_; i < seen_.size() && level_x + seen_[i].x < ahead_x; ++i) {
      Seen& seen = seen_[i];
      if (!seen.object || !seen.object->active_in_hierarchy()) continue;
      switch (seen.kind) {
        case Kind::Enemy:
        case Kind::Trap:
        case Kind::Wall:
          if (!armed(seen.box)) break;
          if (seen.kind == Kind::Wall) {
            // At the top of the jump when the wall reaches the run line.
            if (crosses(seen, line + speed * v_jump / g)) keys.push_back(Key::X);
          } else if (crosses(seen, cool_centre)) {
            keys.push_back(seen.kind == Kind::Enemy ? Key::C : Key::Z);
          }
          break;
        case Kind::Finale: {
          if (finale_started_) break;
          // Rise to where the double jump's top is the aimed height, jump again, and meet the marker at that top.
          float y_switch = finale_height - v_double * v_double / (2 * g);
          float rise = y_switch - rest_y;
          float t_switch = (v_jump - std::sqrt(std::max(0.f, v_jump * v_jump - 2 * g * rise))) / g;
          float lead = t_switch + v_double / g;
          if (crosses(seen, line + marker_contact_offset + speed * lead)) {
            keys.push_back(Key::X);
            finale_started_ = true;
            switch_y_ = y_switch;
          }
          break;
        }
      }
    }
    if (finale_started_ && !finale_done_ && player->DBJumping && body && body->velocity.y > 0 &&
        player->transform().position().y + body->velocity.y * dt >= switch_y_) {
      keys.push_back(Key::X);
      finale_done_ = true;
    }
  }

 private:
  enum class Kind { Enemy, Trap, Wall, Finale };
  // One thing of the level the bot keeps an eye on.
  struct Seen {
    Ref<GameObject> object;
    Kind kind;
    Ref<Collider> box;  // the box that hurts; disarmed once the obstacle is judged or cleared
    Aim aim;
    float x = 0;  // along the level
  };
  static constexpr float passed_x = -20, ahead_x = 60;

  // Learns the level once: what each of its entries is.
  void look_around(Engine& e) {
    GameObject* level_object = e.find("LevelMaker");
    level_ = level_object ? level_object->get_component<Levelplayer>() : nullptr;
    player_ = e.find_object_of_type<PlayerControl>();
    body_ = player_ ? player_->game_object().get_component<Rigidbody>() : nullptr;
    seen_.clear();
    if (!level_object || !player_) return;
    for (size_t i = 0; i < level_object->child_count(); ++i) {
      GameObject& o = *level_object->child(i);
      auto box_of = [](const Ref<GameObject>& holder) -> Ref<Collider> {
        return holder ? holder->get_component<Collider>() : nullptr;
      };
      float x = o.transform().local_position().x;
      if (auto* enemy = o.get_component<enemydie>())
        seen_.push_back({&o, Kind::Enemy, box_of(enemy->Collider), aim(), x});
      else if (auto* trap = o.get_component<dodgedie>())
        seen_.push_back({&o, Kind::Trap, box_of(trap->Collider), aim(), x});
      else if (auto* wall = o.get_component<Walldie>())
        seen_.push_back({&o, Kind::Wall, box_of(wall->Collider), aim(), x});
      else if (o.compare_tag("GameController"))
        seen_.push_back({&o, Kind::Finale, nullptr, aim(), x});
    }
    std::stable_sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.x < b.x; });
    first_ = 0;
  }

  static bool armed(const Ref<Collider>& box) {
    Collider* c = box.get();
    return c && c->enabled() && c->game_object().active_in_hierarchy();
  }

  Aim aim() {
    Aim a;
    if (spread_ > 0 || skip_rate_ > 0) {
      a.time_offset = random_.range(-spread_, spread_);
      a.skip = random_.value() < skip_rate_;
    }
    return a;
  }

  float spread_, skip_rate_;
  Random random_;
  Ref<Levelplayer> level_;
  Ref<PlayerControl> player_;
  Ref<Rigidbody> body_;
  std::vector<Seen> seen_;
  size_t first_ = 0;
  bool finale_started_ = false, finale_done_ = false;
  float switch_y_ = 0;
};

class IdleBot : public StageBot {
 public:
  void plan(Engine&, std::vector<Key>& keys) override { keys.clear(); }
};

}  // namespace

std::unique_ptr<StageBot> make_bot(std::string_view kind, uint32_t seed) {
  if (kind == "perfect") return std::make_unique<AimingBot>(0.f, 0.f, seed);
  if (kind == "sloppy") return std::make_unique<AimingBot>(0.08f, 0.03f, seed);
  if (kind == "none") return std::make_unique<IdleBot>();
  return nullptr;
}

}  // namespace cadence::stage
