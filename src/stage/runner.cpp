/*
 * Plays one stage from scene load to result by stepping the engine frame by frame, with input from
 * a bot or a replay. The chosen stage, character and palette are written to the shared selection
 * and record before the load, because the scene reads them as it starts. Two frames then bring the
 * stage up, and each missing piece ends the run with an error text. The main loop feeds input,
 * steps, and watches for the game-over object or a finished result panel. What the panel shows is
 * copied into RunResult, which formats itself as JSON or text.
 */
#include "stage/runner.h"

#include <fmt/format.h>

#include "player/user_data.h"
#include "player/chara_mgr.h"
#include "stage/assembly.h"
#include "stage/bots.h"
#include "stage/main_sys.h"
#include "stage/player_control.h"
#include "stage/player_mapper.h"
#include "stage/result.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

using player::CharaMgr;
using player::UserDataManager;
using player::UserData;
using player::Character;
using player::Skin;

namespace {

constexpr double frame_seconds = 1.0 / 60;

// Why the record may not take the run's choice of character and palette; empty when it may. Palette 0 is every
// character's first and needs no unlocking; the record's own choice is kept, whatever it is.
std::string unowned_choice(const UserData& record, const RunOptions& o) {
  // An unset option stands for the record's own value, so a run that changes nothing passes here
  // before any ownership is tested.
  if (o.character.value_or(static_cast<int>(record.CurrentCharacter)) == static_cast<int>(record.CurrentCharacter) &&
      o.skin.value_or(static_cast<int>(record.CurrentSkin)) == static_cast<int>(record.CurrentSkin))
    return {};
  const int character = o.character.value_or(static_cast<int>(record.CurrentCharacter));
  const bool owned[] = {record.Chara01, record.Chara02, record.Chara03, record.Chara04, record.Chara05,
                        record.Chara06, record.Chara07, record.Chara08, record.Chara09};
  // Only a character given in the options is tested; a new palette alone does not question the
  // record's character. The range tests must come before owned is indexed.
  if (o.character && (character < 0 || character >= static_cast<int>(std::size(owned)) || !owned[character]))
    return fmt::format("the player does not own character {}; the record would be saved with it", character);
  if (o.character || o.skin) {
    // A new character without a palette is tested with the record's current palette, since that is
    // the pair that would be saved.
    const int skin = o.skin.value_or(static_cast<int>(record.CurrentSkin));
    // Each character has five consecutive entries: character 2 with palette 3 is entry 13. The max
    // keeps a negative character from producing a negative offset.
    const size_t entry = static_cast<size_t>(5 * std::max(character, 0) + skin);
    // An entry past the end of the list counts as locked.
    const bool unlocked = skin >= 0 && skin <= 4 && entry < record.SkinOpenList.size() &&
                          record.SkinOpenList[entry].IsUnlock;
    if (skin != 0 && !unlocked)
      return fmt::format("the player does not own palette {} of character {}; the record would be saved with it",
                         skin, character);
  }
  return {};
}

std::string text_of(const Ref<Text>& t) { return t ? t->text : std::string(); }

// Tests the whole parent chain, so an active mark inside a hidden panel does not count as shown.
bool shown(const Ref<GameObject>& o) { return o && o->active_in_hierarchy(); }

}  // namespace

RunResult run_stage(Engine& e, const RunOptions& options) {
  RunResult result;
  auto next_frame = [&] { return options.frame_length ? options.frame_length() : frame_seconds; };
  // A replay takes precedence: no bot is made, and an unknown bot name is then no error.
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
  if (options.record_saved) {
    // Tested before the record is changed, so a refused run leaves its character and palette as
    // they were.
    if (std::string why = unowned_choice(record, options); !why.empty()) {
      result.error = why;
      return result;
    }
  }
  if (options.character) record.CurrentCharacter = static_cast<Character>(*options.character);
  if (options.skin) record.CurrentSkin = static_cast<Skin>(*options.skin);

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
  // A mapping run's character is the mapping controller.
  if (!e.find_object_of_type<PlayerControl>() && !e.find_object_of_type<PlayerMapper>()) {
    result.error = fmt::format("there is no character {}", static_cast<int>(record.CurrentCharacter));
    return result;
  }
  MainSys* main = e.find_object_of_type<MainSys>();
  ScoreCounter* counter = e.find_object_of_type<ScoreCounter>(true);
  if (!main || !counter) {
    result.error = "the stage scene has no main loop or result screen";
    return result;
  }
  // Held as Ref because stepping the engine can destroy these objects; the loop tests them again
  // after each step.
  Ref<MainSys> main_ref = main;
  Ref<ScoreCounter> counter_ref = counter;

  std::vector<Key> keys;
  // Frame 0 is the first frame after the two loading steps. Recorded events carry this number, so
  // a replay lines up only if the count starts at the same point.
  for (int frame = 0; frame < options.max_frames; ++frame) {
    if (options.replay) {
      options.replay->apply(frame, e.input());
      // Quitting comes before the step, so that frame is neither run nor counted: a quit on frame
      // 5 leaves frames at 5. The copying of replayed events below relies on this to keep the quit
      // event.
      if (options.replay->wants_quit(frame)) break;
    } else {
      bot->plan(e, keys);
      for (Key k : keys) {
        // Press and release both happen before the step, so the key is a tap within one frame and
        // is recorded as a single Tap event.
        e.input().press(k);
        e.input().release(k);
        result.input.add({frame, InputScript::Action::Tap, k, {}, {}});
      }
    }
    e.step(next_frame());
    result.frames = frame + 1;
    // The main loop object is gone, so the run ends with the default end, Stopped.
    if (!main_ref) break;
    if (shown(main_ref->Gameover)) {
      result.end = RunResult::End::GameOver;
      break;
    }
    ScoreCounter* sc = counter_ref.get();
    if (sc && sc->game_object().active_in_hierarchy()) {
      // A chosen rank has settled once its mark is visible. A negative index means either not yet
      // picked or no rank at all, so only a pending invoke holds it back; the wait for GotoSelect
      // below covers the time before the pick.
      bool rank_settled = sc->chosen_rank < 0 ? e.time().time() > 0 && !sc->is_invoking()
                                              : shown(sc->Rank[sc->chosen_rank]);
      // Both are required because the way back and the rank mark run on separate timers, and
      // leaving at the first could lose the rank.
      if (shown(sc->GotoSelect) && rank_settled) {
        result.end = RunResult::End::Clear;
        break;
      }
    }
  }
  result.seconds = e.time().unscaled_time();
  // A replay records what it played, so --record next to --replay writes the same input again.
  if (options.replay)
    for (const InputScript::Event& ev : options.replay->events())
      if (ev.frame < result.frames || (ev.action == InputScript::Action::Quit && ev.frame == result.frames))
        result.input.add(ev);
  // Read from the stage state, as the frame limit or a replayed quit can stop the run in the
  // middle of a pause.
  if (result.end == RunResult::End::Stopped)
    if (Judgement* j = Judgement::instance.get()) result.paused = j->anistop;
  // Copies the label texts rather than the counters, so the result reports what the screen really
  // displayed. Other endings have no filled panel and take the score from the state.
  if (ScoreCounter* sc = counter_ref.get(); sc && result.end == RunResult::End::Clear) {
    result.score = text_of(sc->EndScore);
    result.cool = text_of(sc->CoolCount);
    result.good = text_of(sc->GoodCount);
    result.bad = text_of(sc->BadCount);
    result.miss = text_of(sc->MissCount);
    result.combo = text_of(sc->NowCombo);
    result.rate = text_of(sc->Rate);
    result.title = text_of(sc->Songname);
    // The rank is the name of the visible mark object; it stays empty when none is shown.
    for (size_t i = 0; i < sc->Rank.size(); ++i)
      if (shown(sc->Rank[i])) result.rank = sc->Rank[i]->name;
  } else if (Judgement* j = Judgement::instance.get()) {
    result.score = std::to_string(j->nowscore);
  }
  return result;
}

nlohmann::ordered_json RunResult::to_json() const {
  nlohmann::ordered_json j;
  // A run that could not start yields the error alone, without default values that might pass for
  // a real result.
  if (!error.empty()) return {{"error", error}};
  j["end"] = end == End::Clear ? "clear" : end == End::GameOver ? "game over" : "stopped";
  if (end == End::Stopped) j["paused"] = paused;
  j["frames"] = frames;
  j["seconds"] = seconds;
  j["score"] = score;
  // The counts, rate and rank are filled only on a clear, so other endings leave these keys out.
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
  if (end == End::Stopped)
    return fmt::format("Stopped after {} frames{}, score {}\n", frames, paused ? " while paused" : "", score);
  return fmt::format(
      "Clear: {}\n  Score {}   Rate {}%   Rank {}\n  Cool {}   Good {}   Bad {}   Miss {}   Combo {}\n", title,
      score, rate, rank.empty() ? "-" : rank, cool, good, bad, miss, combo);
}

}  // namespace cadence::stage
