/*
 * Plays a story scene frame by frame without a player and records what it showed. run_story
 * prepares the language and story, loads the scene and perhaps a save, then loops: apply input or
 * let the bot act, step the engine, collect new log lines and stage changes, and test whether the
 * story ended or stalled. It works through the process-wide story managers, which is why it resets
 * the story state first. The result can then be written as JSON or as plain text.
 */
#include "story/story_runner.h"

#include <fmt/format.h>

#include "formats/text_table.h"
#include "player/chara_mgr.h"
#include "story/branching.h"
#include "story/dialogue.h"
#include "story/helpers.h"
#include "story/localization_manager.h"
#include "story/save/save_file.h"
#include "story/save/save_list.h"
#include "story/save/save_manager.h"
#include "story/scene_manager.h"
#include "story/staging/actor_manager.h"
#include "story/staging/story_audio.h"
#include "story/stats.h"
#include "story/ui_manager.h"

namespace cadence::story {

namespace {

// Time here is simulated: 60 steps make one second for the story and for the stall limit, however
// long they really take.
constexpr double frame_seconds = 1.0 / 60;

// A locale the device could report for each of the game's languages.
const char* locale_of(formats::SystemLanguage l) {
  using L = formats::SystemLanguage;
  // With no default case, Unknown and values not listed fall out of the switch to plain "en".
  switch (l) {
    case L::Korean: return "ko_KR";
    case L::English: return "en_US";
    case L::Japanese: return "ja_JP";
    case L::ChineseSimplified: return "zh_CN";
    case L::ChineseTraditional: return "zh_TW";
    case L::German: return "de_DE";
    case L::Spanish: return "es_ES";
    case L::French: return "fr_FR";
    case L::Vietnamese: return "vi_VN";
    case L::Thai: return "th_TH";
    case L::Russian: return "ru_RU";
    case L::Italian: return "it_IT";
    case L::Portuguese: return "pt_BR";
    case L::Turkish: return "tr_TR";
    case L::Indonesian: return "id_ID";
    case L::Unknown: break;
  }
  return "en";
}

// Tells whether a button on screen is ready to be judged. An interactable one needs a listener,
// since before that a click would do nothing; a disabled one counts without a listener, so that it
// is still reported among the answers.
bool armed(const Button& b) {
  return b.game_object().active_in_hierarchy() && (!b.is_interactable() || b.on_click.listener_count() > 0);
}

std::vector<std::string> stat_lines() {
  std::vector<std::string> out;
  for (auto& [k, v] : StatsManager::numbered_stats.entries) out.push_back(k + " = " + number_text(v));
  for (auto& [k, v] : StatsManager::boolean_stats.entries) out.push_back(k + " = " + bool_text(v));
  for (auto& [k, v] : StatsManager::string_stats.entries) out.push_back(k + " = \"" + v + "\"");
  // The items share one line, which is present even when nothing is held: "items: key lamp", or
  // just "items:".
  std::string items = "items:";
  for (auto& i : StatsManager::items) items += " " + i;
  out.push_back(items);
  return out;
}

// Opens the save list and clicks the entry at `slot`, as the player would, and plays the frames of the load.
std::string load_from_list(Engine& e, int slot) {
  auto* list = e.scenes().active_scene()->find_object_of_type<UILoadSaveController>(true);
  if (!list) return "the story scene has no save list";
  // The list is opened before its entries are read, as the player would see it.
  list->Show_Save_List();
  std::vector<GameObject*> entries = list->entries();
  if (slot >= static_cast<int>(entries.size()))
    return fmt::format("no save at place {} of the save list (it has {})", slot, entries.size());
  Button* load = entries[static_cast<size_t>(slot)]->get_component<Button>();
  if (!load) return "the save list's entries have no load button";
  // The Ref goes empty when the old scene is gone, which is how a load that really happened is
  // told from a refused one.
  Ref<Scene> before = e.scenes().active_scene();
  load->click();
  // Steps until the load has ended and the old scene has gone, but for ten frames at most, so a
  // refused load cannot hang the run.
  for (int frame = 0; frame < 10 && (SaveFile::load_in_progress() || before); ++frame) e.step(frame_seconds);
  // A refused load leaves the story where it was (its reason is in the log).
  if (before) return fmt::format("the save at place {} of the save list could not be loaded", slot);
  return {};
}

// What the pause menu's save button does, pressed with the menu open; the place of the new save, or -1.
int save_through_pause_menu() {
  Pause* pause = Pause::pause.get();
  UIManager* ui = UIManager::ui_manager.get();
  if (!pause || !ui || !ui->save_button) return -1;
  // The click reports nothing back, so success is read from the number of saves: going from 3 to 4
  // means the new one is at place 3. The game is resumed whether or not the save worked.
  const size_t before = SaveManager::saved_games.size();
  pause->PauseGame();
  ui->save_button->click();
  pause->ResumeGame();
  return SaveManager::saved_games.size() > before ? static_cast<int>(SaveManager::saved_games.size()) - 1 : -1;
}

// Looks at all conversation managers, not just the current one, so the story counts as running
// while any of them is active.
bool any_conversation_active(Engine& e) {
  for (ConversationManager* c : e.find_objects_of_type<ConversationManager>(true))
    if (c->active) return true;
  return false;
}

}  // namespace

// What the stage shows: the actors on it (with their side and picture), the two picture slots and the music.
std::string stage_line() {
  // Indexed by the actor's position value, so the order must match that enum.
  static const char* sides[] = {"left", "right", "center", "custom"};
  std::string out = "actors:";
  for (auto& a : ActorManager::actors_on_scene) {
    if (!a) continue;
    out += " " + a->actor_name + "(" + sides[static_cast<int>(a->position)];
    if (Image* i = a->cur_image.get()) out += " " + i->active_sprite().path();
    // A negative horizontal scale mirrors the picture, giving for example "guard(left
    // art/guard.png flipped)".
    if (a->game_object().transform().local_scale().x < 0) out += " flipped";
    out += ")";
  }
  UIManager* ui = UIManager::ui_manager.get();
  // A slot counts as showing a picture when its object is active and a sprite is set; otherwise it
  // reads "none".
  auto slot = [](const Ref<Image>& i) {
    return i && i->game_object().active_in_hierarchy() && i->sprite ? i->sprite.path() : std::string("none");
  };
  out += " | background: " + (ui ? slot(ui->background) : std::string("none"));
  out += " | foreground: " + (ui ? slot(ui->foreground) : std::string("none"));
  AudioManager* desk = AudioManager::audio_manager.get();
  AudioSource* music = desk ? desk->background_music_audio_source.get() : nullptr;
  out += " | music: " + (music && music->is_playing() ? music->clip().path() : std::string("none"));
  return out;
}

StoryRunResult run_story(Engine& e, const StoryRunOptions& options) {
  StoryRunResult result;
  // Stats and items are static and outlive a run, so a second run in the same process has to start
  // from a reset.
  reset_story_state();
  register_story_types();
  if (options.bot != "advance" && options.bot != "autoplay" && options.bot != "none") {
    result.error = "unknown bot \"" + options.bot + "\" (advance, autoplay or none)";
    return result;
  }
  if (!options.language.empty()) {
    auto game_language = formats::language_from_name(options.language);
    const auto& story_languages = LocalizationManager::Supported_Languages;
    // The game and the story keep separate language lists. A language the game knows but the story
    // lacks still sets the device locale, while the story's setting falls back to English. Both
    // are set before the scene loads.
    bool story_language =
        std::find(story_languages.begin(), story_languages.end(), options.language) != story_languages.end();
    if (!game_language) {
      result.error = "unknown language \"" + options.language + "\" (a column of the game's text table: Korean, English, ...)";
      return result;
    }
    e.app().set_system_locale(locale_of(*game_language));
    e.settings().set_string("Language", story_language ? options.language : "English");
  }
  // The story is chosen before the scene loads, so it is already in place when the scene's objects
  // start.
  auto& chosen = player::CharaMgr::instance.find_or_create("CharaMgr");
  chosen.ChooseStory = options.story;
  if (!e.scenes().load(options.scene)) {
    result.error = "no scene \"" + options.scene + "\" in the build list";
    return result;
  }
  // Two frames are played before the managers are looked for, giving the scene's objects time to
  // start.
  e.step(frame_seconds);
  e.step(frame_seconds);
  if (!VNSceneManager::scene_manager || !UIManager::ui_manager) {
    result.error = "the story scene has no VNSceneManager or UIManager";
    return result;
  }
  std::map<std::string, size_t, std::less<>> seen;  // per log category: characters already reported
  if (options.load_slot >= 0) {
    result.error = load_from_list(e, options.load_slot);
    if (!result.error.empty()) return result;
    result.loaded_slot = options.load_slot;
    // The saved log came back whole; what the run reports is what follows it.
    for (auto& [category, text] : VNSceneManager::text_logs) seen[category] = text.size();
  }
  // Done after a possible save load, because that replaces the scene and an Autoplay switched on
  // earlier would go with it.
  if (options.bot == "autoplay") {
    if (auto* a = VNSceneManager::scene_manager->game_object().get_component<Autoplay>())
      a->auto_playing = true;
    else
      result.error = "the story scene has no Autoplay";
    if (!result.error.empty()) return result;
  }

  size_t next_answer = 0;
  // Remembers that the choice on screen was already handled, so that it is answered once and not
  // on each frame it stays visible.
  bool choice_open = false;
  Handle last_node{};
  // Simulated seconds since the last new log line or change of node.
  double quiet = 0;
  bool submit_down = false;
  for (int frame = 0; frame < options.max_frames; ++frame) {
    result.frames = frame + 1;
    // Looked up afresh in each frame, because a step can end the conversation or take the scene
    // away.
    UIManager* ui = UIManager::ui_manager.get();
    ConversationManager* conversation = VNSceneManager::current_conversation.get();
    Node* node = conversation && conversation->active ? conversation->Get_Current_Node() : nullptr;
    if (options.input) {
      options.input->apply(frame, e.input());
      if (options.input->wants_quit(frame)) break;
    }
    // Return stays down for a single step; without the release the next press would not be a new
    // one.
    if (submit_down) {
      e.input().release(Key::Return);
      submit_down = false;
    }
    // A choice on screen: its buttons are armed once the choice node has shown them.
    std::vector<Button*> shown;
    if (ui && ui->choice_panel && ui->choice_panel->active_in_hierarchy())
      for (auto& b : ui->choice_buttons)
        if (b && armed(*b)) shown.push_back(b.get());
    // Answers are numbered by their order in the panel, counting just the buttons shown: if the
    // second of three is hidden, answer 1 is the third.
    std::sort(shown.begin(), shown.end(), [](Button* a, Button* b) {
      return a->game_object().sibling_index() < b->game_object().sibling_index();
    });
    bool choice_now = !shown.empty() && dynamic_cast<ChoiceNode*>(node) != nullptr;
    // After a load the bots wait for the rebuilt stage, as a player watches it come back (replayed fades play
    // again from their start).
    const bool settled = SaveFile::staging_settled();
    if (choice_now && !choice_open && settled && !options.input && options.bot != "none") {
      StoryRunResult::Choice c;
      c.banner = ui->choice_text_banner ? ui->choice_text_banner->text : std::string();
      for (Button* b : shown) {
        Text* t = b->game_object().get_component_in_children<Text>(true);
        c.offered.push_back((t ? t->text : std::string()) + (b->is_interactable() ? "" : " (disabled)"));
      }
      // Once the given answers run out, the first one is taken: with choices {2}, the first choice
      // takes 2 and later ones take 0.
      int want = next_answer < options.choices.size() ? options.choices[next_answer] : 0;
      ++next_answer;
      // A missing or disabled answer ends the run instead of picking another. The choice is
      // recorded first, so its number in the message counts from 1.
      if (want < 0 || want >= static_cast<int>(shown.size()) || !shown[static_cast<size_t>(want)]->is_interactable()) {
        result.choices.push_back(std::move(c));
        result.error = fmt::format("choice {} has no enabled answer {}", result.choices.size(), want);
        result.stalled_at = node->game_object().path();
        result.end = StoryRunResult::End::Stalled;
        break;
      }
      c.taken = want;
      std::string offered = "choice \"" + c.banner + "\":";
      for (size_t i = 0; i < c.offered.size(); ++i) offered += fmt::format(" [{}] {}", i, c.offered[i]);
      result.transcript.push_back(offered);
      result.transcript.push_back(fmt::format("  took [{}] {}", want, c.offered[static_cast<size_t>(want)]));
      // Moves the choice away, so the transcript lines that read it have to come before.
      result.choices.push_back(std::move(c));
      if (EventSystem* es = EventSystem::current()) es->click(shown[static_cast<size_t>(want)]->game_object());
    } else if (options.bot == "advance" && !options.input) {
      // Return is pressed on a fully printed dialogue line; on other nodes the cast gives null and
      // the bot waits.
      auto* line = dynamic_cast<DialogueNode*>(node);
      if (line && line->done_printing && settled) {
        e.input().press(Key::Return);
        submit_down = true;
      }
    }
    // Stays false until the stage has settled, so a choice already open after a load is still
    // answered once it has.
    choice_open = choice_now && settled;
    e.step(frame_seconds);

    bool progressed = false;
    for (auto& [category, text] : VNSceneManager::text_logs) {
      // Takes complete lines and leaves an unfinished one for a later frame: from "Hi\nHow" it
      // reports "Hi" and moves to 3, the start of "How". A category seen for the first time starts
      // at 0.
      size_t& done = seen[category];
      while (done < text.size()) {
        size_t nl = text.find('\n', done);
        if (nl == std::string::npos) break;
        result.log.push_back(text.substr(done, nl - done));
        result.transcript.push_back(result.log.back());
        done = nl + 1;
        progressed = true;
      }
    }
    // Several lines can arrive in one frame, so the count may jump past the wanted line; hence "at
    // least". A set saved_slot keeps the save from being made twice.
    if (options.save_at_line > 0 && result.saved_slot < 0 &&
        static_cast<int>(result.log.size()) >= options.save_at_line) {
      result.saved_slot = save_through_pause_menu();
      if (result.saved_slot < 0) {
        result.error = fmt::format("the save after line {} failed", options.save_at_line);
        result.end = StoryRunResult::End::Error;
        break;
      }
    }
    if (VNSceneManager::scene_manager) {
      std::string stage = stage_line();
      // Records a stage line when it differs from the last one, so the list shows changes, not
      // frames.
      if (result.staging.empty() || result.staging.back() != stage) result.staging.push_back(std::move(stage));
    }
    // A scene-loading node ended the story: the story scene, and its manager with it, is gone.
    if (!VNSceneManager::scene_manager) {
      Scene* next = e.scenes().active_scene();
      result.next_scene = next ? next->name() : std::string();
      result.end = StoryRunResult::End::Finished;
      break;
    }
    // Read again, since the step may have moved to another node or conversation.
    conversation = VNSceneManager::current_conversation.get();
    node = conversation && conversation->active ? conversation->Get_Current_Node() : nullptr;
    // A handle is kept between frames instead of a pointer, as the node may no longer exist by the
    // next one.
    Handle now = node ? node->handle() : Handle{};
    if (now != last_node) progressed = true;
    last_node = now;
    // Requires a current conversation, so the frames before the first one begins are not taken for
    // the end.
    if (conversation && !any_conversation_active(e)) {
      result.end = StoryRunResult::End::Finished;
      break;
    }
    quiet = progressed ? 0 : quiet + frame_seconds;
    if (quiet >= options.stall_seconds) {
      result.end = StoryRunResult::End::Stalled;
      result.stalled_at = node ? node->game_object().path() : std::string("(no conversation running)");
      break;
    }
  }
  // No verdict and no message means the loop ran out of frames or the input asked to quit; this is
  // reported as a stall at the current node.
  if (result.end == StoryRunResult::End::Error && result.error.empty()) {
    result.end = StoryRunResult::End::Stalled;
    ConversationManager* c = VNSceneManager::current_conversation.get();
    Node* n = c && c->active ? c->Get_Current_Node() : nullptr;
    result.stalled_at = n ? n->game_object().path() : std::string("(no conversation running)");
  }
  // A requested save that never came about turns even a finished story into an error.
  if (options.save_at_line > 0 && result.saved_slot < 0 && result.error.empty()) {
    result.error = fmt::format("line {} was never shown: nothing was saved", options.save_at_line);
    result.end = StoryRunResult::End::Error;
  }
  result.stats = stat_lines();
  return result;
}

nlohmann::ordered_json StoryRunResult::to_json() const {
  nlohmann::ordered_json j;
  j["end"] = end == End::Finished ? "finished" : end == End::Stalled ? "stalled" : "error";
  // Optional keys are written when they apply. Slots are tested with >= 0, because place 0 is a
  // real save and a negative number means none.
  if (!stalled_at.empty()) j["stalled_at"] = stalled_at;
  if (!next_scene.empty()) j["next_scene"] = next_scene;
  if (saved_slot >= 0) j["saved_slot"] = saved_slot;
  if (loaded_slot >= 0) j["loaded_slot"] = loaded_slot;
  if (!error.empty()) j["error"] = error;
  j["log"] = log;
  j["choices"] = nlohmann::ordered_json::array();
  for (const Choice& c : choices) j["choices"].push_back({{"banner", c.banner}, {"offered", c.offered}, {"taken", c.taken}});
  j["stats"] = stats;
  j["staging"] = staging;
  j["frames"] = frames;
  return j;
}

std::string StoryRunResult::to_text() const {
  std::string out;
  for (const std::string& l : transcript) out += l + "\n";
  out += "stats:\n";
  for (const std::string& s : stats) out += "  " + s + "\n";
  // Gives just the last stage line, whereas the JSON form carries the whole list of changes.
  if (!staging.empty()) out += "stage: " + staging.back() + "\n";
  if (end == End::Finished) out += "end: the story finished\n";
  if (!next_scene.empty()) out += "next scene: " + next_scene + "\n";
  if (saved_slot >= 0) out += fmt::format("saved: place {} of the save list\n", saved_slot);
  if (end == End::Stalled) out += "end: stalled at " + stalled_at + "\n";
  if (!error.empty()) out += "error: " + error + "\n";
  return out;
}

}  // namespace cadence::story
