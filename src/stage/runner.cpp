#include "stage/runner.h"

#include <fmt/format.h>

#include "online/user_data.h"
#include "shop/chara_mgr.h"
#include "stage/assembly.h"
#include "stage/bots.h"
#include "stage/main_sys.h"
#include "stage/player_control.h"
#include "stage/result.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

namespace {

constexpr double frame_seconds = 1.0 / 60;

std::string text_of(const Ref<Text>& t) { return t ? t->text : std::string(); }

bool shown(const Ref<GameObject>& o) { return o && o->active_in_hierarchy(); }

}  // namespace

RunResult run_stage(Engine& e, const RunOptions& options) {
  RunResult result;
  register_stage_types();
  auto next_frame = [&] { return options.frame_length ? options.frame_length() : frame_seconds; };
  auto bot = options.replay ? nullptr : make_bot(options.bot, options.seed);
  if (!options.replay && !bot) {
    result.error = "unknown bot \"" + options.bot + "\" (perfect, sloppy or none)";
    return result;
  }
  // The choices the song selection and the character screens would have made.
  // (The one a sign-in made, when the run is played signed in.)
  auto& chosen = CharaMgr::instance ? *CharaMgr::instance : e.create_object("CharaMgr").add_component<CharaMgr>();
  chosen.ChooseStage = options.stage;
  UserData& record = UserDataManager::Instance().User();
  record.CurrentCharacter = static_cast<Character>(options.character);
  record.CurrentSkin = static_cast<Skin>(options.skin);

  if (!e.scenes().load(options.scene)) {
    result.error = "no scene \"" + options.scene + "\" in the build list";
    return result;
  }
  // The load takes effect at the end of the first frame; the character is made when the scene starts, a frame on.
  e.step(next_frame());
  e.step(next_frame());
  if (!e.find("LevelMaker")) {
    result.error = fmt::format("there is no stage {}", options.stage);
    return result;
  }
  if (!e.find_object_of_type<PlayerControl>()) {
    result.error = fmt::format("there is no character {}", options.character);
    return result;
  }
  MainSys* main = e.find_object_of_type<MainSys>();
  ScoreCounter* counter = e.find_object_of_type<ScoreCounter>(true);
  if (!main || !counter) {
    result.error = "the stage scene has no main loop or result screen";
    return result;
  }
  Ref<MainSys> main_ref = main;
  Ref<ScoreCounter> counter_ref = counter;

  std::vector<Key> keys;
  for (int frame = 0; frame < options.max_frames; ++frame) {
    if (options.replay) {
      options.replay->apply(frame, e.input());
      if (options.replay->wants_quit(frame)) break;
    } else {
      bot->plan(e, keys);
      for (Key k : keys) {
        e.input().press(k);
        e.input().release(k);
        result.input.add({frame, InputScript::Action::Tap, k, {}, {}});
      }
    }
    e.step(next_frame());
    result.frames = frame + 1;
    if (!main_ref) break;
    if (shown(main_ref->Gameover)) {
      result.end = RunResult::End::GameOver;
      break;
    }
    ScoreCounter* sc = counter_ref.get();
    if (sc && sc->game_object().active_in_hierarchy()) {
      bool rank_settled = sc->chosen_rank < 0 ? e.time().time() > 0 && !sc->is_invoking()
                                              : shown(sc->Rank[sc->chosen_rank]);
      if (shown(sc->GotoSelect) && rank_settled) {
        result.end = RunResult::End::Clear;
        break;
      }
    }
  }
  result.seconds = e.time().unscaled_time();
  if (ScoreCounter* sc = counter_ref.get(); sc && result.end == RunResult::End::Clear) {
    result.score = text_of(sc->EndScore);
    result.cool = text_of(sc->CoolCount);
    result.good = text_of(sc->GoodCount);
    result.bad = text_of(sc->BadCount);
    result.miss = text_of(sc->MissCount);
    result.combo = text_of(sc->NowCombo);
    result.rate = text_of(sc->Rate);
    result.title = text_of(sc->Songname);
    for (size_t i = 0; i < sc->Rank.size(); ++i)
      if (shown(sc->Rank[i])) result.rank = sc->Rank[i]->name;
  } else if (Judgement* j = Judgement::instance.get()) {
    result.score = std::to_string(j->nowscore);
  }
  return result;
}

nlohmann::ordered_json RunResult::to_json() const {
  nlohmann::ordered_json j;
  if (!error.empty()) return {{"error", error}};
  j["end"] = end == End::Clear ? "clear" : end == End::GameOver ? "game over" : "stopped";
  j["frames"] = frames;
  j["seconds"] = seconds;
  j["score"] = score;
  if (end == End::Clear) {
    j["song"] = title;
    j["cool"] = cool;
    j["good"] = good;
    j["bad"] = bad;
    j["miss"] = miss;
    j["combo"] = combo;
    j["rate"] = rate;
    j["rank"] = rank;
  }
  return j;
}

std::string RunResult::to_text() const {
  if (!error.empty()) return "error: " + error + "\n";
  if (end == End::GameOver)
    return fmt::format("Game over after {:.1f} s (frame {}), score {}\n", seconds, frames, score);
  if (end == End::Stopped) return fmt::format("Stopped after {} frames, score {}\n", frames, score);
  return fmt::format(
      "Clear: {}\n  Score {}   Rate {}%   Rank {}\n  Cool {}   Good {}   Bad {}   Miss {}   Combo {}\n", title,
      score, rate, rank.empty() ? "-" : rank, cool, good, bad, miss, combo);
}

}  // namespace cadence::stage
