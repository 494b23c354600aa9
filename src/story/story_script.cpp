/*
 * Turns the .story scripts of a content folder into the files the game reads: an object tree per
 * story, the story dialogue CSV, the game's text table and the lock of row numbers. build() loads
 * the lock, passes the scripts in sorted order to one Compiler, then calls finish() for the tables
 * the stories share; nothing reaches the disk before write(). Inside a script, line() picks a
 * handler by the first word, and most handlers append one node to the last conversation opened.
 * Problems are collected with file and line instead of thrown, so one run reports many.
 */
#include "story/story_script.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/atomic_file.h"
#include "formats/csv_reader.h"
#include "formats/text_table.h"

namespace cadence::story::script {

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The column order of Dialogue.csv: finish() loops over this list for the header and again for
// each row, so both stay aligned. Translations into other languages are kept in Texts but do not
// enter that file.
const std::vector<std::string> table_languages = {"English", "French", "Spanish"};  // the story's own tables

// Texts of one spoken item by language column name; "English" is the one the script line gives.
using Texts = std::map<std::string, std::string>;

// Serves both tables. In the story dialogue table the key is a choice's name or a button's English
// text; in the game's table it is a "speaker/..." or "storyN/..." key, which row_id() maps to a
// number.
struct Row {
  std::string key;
  Texts texts;
};

// The children are node objects in script order. Until the end of compile_file() their
// DialogueNumber components hold row keys as strings where the finished file has numbers.
struct Conversation {
  std::string name;
  std::string then;
  int then_line = 0;
  bool destroy = false;
  json children = json::array();
  std::set<std::string> labels;
};

// Noted when a line names a conversation or label and checked only after the whole script is read,
// so a jump may lead to a conversation written further down. File and line are kept for the
// message.
struct Reference {
  enum Kind { Conversation, Label } kind;
  std::string conversation, label;
  std::string file;
  int line;
};

// Splits at spaces, keeping "quoted text" as one token (without its quotes).
std::vector<std::string> tokens(const std::string& s) {
  // Example: set name = "Old Tom" gives four tokens, the last being "Old Tom with its opening
  // quote kept. A quote in the middle of a word opens nothing, because it is only looked for where
  // a token starts.
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    if (s[i] == '"') {
      size_t end = s.find('"', i + 1);
      // Without a closing quote the string runs to the end of the line; i then becomes size + 1,
      // which ends the loop.
      if (end == std::string::npos) end = s.size();
      out.push_back("\"" + s.substr(i + 1, end - i - 1));  // a leading quote marks a string token
      i = end + 1;
      continue;
    }
    size_t end = s.find_first_of(" \t", i);
    if (end == std::string::npos) end = s.size();
    out.push_back(s.substr(i, end - i));
    i = end;
  }
  return out;
}

// The kept quote is what tells text from words and numbers: "true" in quotes is a text value,
// while a bare true is a bool. Such a token also never equals a keyword, so a quoted "then" or
// "else" cannot end a condition.
bool is_string_token(const std::string& t) { return !t.empty() && t[0] == '"'; }
std::string string_value(const std::string& t) { return is_string_token(t) ? t.substr(1) : t; }

// The whole token must be a number: for "3px" stof reads one of four characters, so the result is
// false. By then out already holds 3, so callers use it only after true. Text that is no number,
// or is out of float's range, makes stof throw and also gives false.
bool parse_number(const std::string& t, float& out) {
  try {
    size_t used = 0;
    out = std::stof(t, &used);
    return used == t.size();
  } catch (...) {
    return false;
  }
}

// Dropping the carriage return at the end lets scripts with Windows line ends read the same as
// others.
std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  size_t start = s.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : s.substr(start);
}

// One instance compiles all the scripts of a build. compile_file() clears what belongs to a single
// script; the row numbers, both tables, the story numbers and the cached lookups carry over from
// script to script. It holds the BuildResult by reference, so that must outlive it.
class Compiler {
 public:
  Compiler(const fs::path& content, BuildResult& result) : content_(content), result_(result) {}

  void compile_file(const fs::path& file);
  void finish();

 private:
  // Only records the message. The handlers return right after most errors, and compile_file() goes
  // on with the next line.
  void error(int line, const std::string& what) { result_.errors.push_back(fmt::format("{}:{}: {}", file_, line, what)); }
  void warn(int line, const std::string& what) { result_.warnings.push_back(fmt::format("{}:{}: {}", file_, line, what)); }
  void line(int n, const std::string& text);
  void add_node(int n, json components);
  void spoken(int n, const std::string& speaker, const std::string& text);
  void set_stat(int n, const std::vector<std::string>& t);
  void condition_list(int n, const std::vector<std::string>& t, size_t from, size_t to, json& kinds, json& stats,
                      json& bools, json& floats, json& strings, json& string_is, json& float_is, json& logic,
                      bool choice);
  void if_node(int n, const std::vector<std::string>& t);
  void choice_start(int n, const std::string& rest);
  void choice_option(int n, const std::string& rest);
  void close_choice();
  void used_stat(int n, const std::string& stat);
  void quoted_stats(int n, const std::string& text);
  // The staging directives (actors, pictures, sound); false when the line is none of them.
  bool staging(int n, const std::vector<std::string>& t);
  bool actor_exists(int n, const std::string& name);
  bool staging_clip_exists(int n, const std::string& path) { return resource_exists(n, "clip", path, {".wav", ".ogg", ".clip.json"}); }
  bool resource_exists(int n, const std::string& what, const std::string& path, const std::vector<std::string>& exts);
  std::string actors_folder();
  // The scene names of the build list (each file's stem), read once.
  const std::set<std::string>& scene_names();
  // This name is used in three ways that must agree: the root object of the story's file, the
  // start of each path to a conversation, and the target of the choice buttons. Story 201 gives
  // "Story201", and its conversation Intro "Story201/Intro".
  std::string root() const { return "Story" + std::to_string(story_); }
  std::string path_of(const std::string& conversation) const { return root() + "/" + conversation; }
  // The last conversation pushed is the one being written. The pointer goes into a vector, so it
  // must not be kept across the push of another conversation.
  Conversation* current() { return conversations_.empty() ? nullptr : &conversations_.back(); }
  int row_id(const std::string& key);
  void add_game_row(const std::string& key, const Texts& texts);
  void dialogue_row(int n, const std::string& key, const Texts& texts);

  fs::path content_;
  BuildResult& result_;
  std::string file_;
  int story_ = -1;
  // Empty means not read yet, which differs from read but with no names in it; that way a
  // build.json that fails to load is reported once.
  std::optional<std::set<std::string>> scene_names_;
  std::optional<std::string> actors_folder_;
  std::vector<Conversation> conversations_;
  std::vector<Reference> references_;
  // Filled in script order, not in the order of play. A jump can make lines play in another order,
  // so a stat missing here gives a warning and not an error.
  std::set<std::string> set_stats_;
  // Waits for the next node, which add_node() names after it.
  std::string pending_label_;
  // Points at the Texts of a speaker, a spoken row, a choice's banner or an option. Rows and
  // options live in vectors that may move when they grow, so the pointer is set anew right after
  // each push. line() resets it on a line that is neither a translation nor an option.
  Texts* translations_ = nullptr;  // the item indented language lines add to
  std::map<std::string, Texts> speakers_;
  std::map<std::string, std::string> speaker_beeps_;  // the talking beep of each speaker that has one
  std::vector<std::pair<std::string, Texts>> rows_;  // this file's game-table rows, in order
  // Runs parallel to rows_: the same index is the same spoken line. spoken() must push to both
  // together, or the Korean warnings would name the wrong lines.
  std::vector<int> row_lines_;                       // the script line of each
  // The choice being written: its node and options.
  struct Option {
    Texts texts;
    json binding;
    // Kept as tokens and turned into the node's arrays only in close_choice(), where each option's
    // index, and so its block of slots, is known.
    std::vector<std::string> condition;
    bool disable = false;
    std::string disabled_text;
    bool remember = false;
    int line = 0;
  };
  bool in_choice_ = false;
  std::string choice_name_;
  Texts choice_banner_;
  int choice_line_ = 0;
  std::vector<Option> options_;

 public:
  // Shared by all files.
  std::map<std::string, int> lock_ids_;
  // The next free row number. It only rises and is saved in the lock, so the number of a deleted
  // line is not given to another one. Story rows start at first_story_row, the bound by which
  // finish() tells them from the game's own rows.
  int lock_next_ = first_story_row;
  std::vector<Row> game_rows_;     // every story row, in script order
  std::vector<Row> dialogue_rows_;  // the story dialogue table
  std::set<int> story_numbers_;
  // The keys asked for in this build. finish() leaves all others out of the lock.
  std::set<std::string> used_ids_;
};

// Reads the lines in order, then checks the references, numbers the rows and assembles the story's
// object tree. The order counts: references can only be checked once every conversation is known,
// and the nodes can only take their numbers after the rows have been added.
void Compiler::compile_file(const fs::path& file) {
  file_ = "stories/" + file.filename().string();
  story_ = -1;
  conversations_.clear();
  references_.clear();
  set_stats_.clear();
  speakers_.clear();
  speaker_beeps_.clear();
  rows_.clear();
  row_lines_.clear();
  pending_label_.clear();
  translations_ = nullptr;
  in_choice_ = false;
  std::ifstream in(file);
  std::string text;
  int n = 0;
  std::vector<std::pair<int, std::string>> lines;
  while (std::getline(in, text)) lines.emplace_back(++n, text);
  for (auto& [number, raw] : lines) line(number, raw);
  // A choice is written when the next line that is not part of it arrives; one at the end of the
  // script has no such line and is written here.
  close_choice();
  if (story_ < 0) {
    error(1, "no 'story N' line");
    return;
  }
  for (const Reference& r : references_) {
    auto it = std::find_if(conversations_.begin(), conversations_.end(),
                           [&](const Conversation& c) { return c.name == r.conversation; });
    if (it == conversations_.end()) {
      result_.errors.push_back(fmt::format("{}:{}: no conversation '{}' in this story", r.file, r.line, r.conversation));
    } else if (r.kind == Reference::Label && !it->labels.count(r.label)) {
      result_.errors.push_back(
          fmt::format("{}:{}: no label '{}' in conversation '{}'", r.file, r.line, r.label, r.conversation));
    }
  }
  // Every line is written in Korean too (the game's table is checked for it).
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!rows_[i].second.count("Korean")) warn(row_lines_[i], "the line has no Korean translation");
  for (auto& [name, texts] : speakers_)
    if (!texts.count("Korean")) warn(1, "the speaker " + name + " has no Korean name");
  // The rows this story reads: its speakers and its lines.
  for (auto& [name, texts] : speakers_) add_game_row("speaker/" + name, texts);
  // New rows are numbered in this order: speakers first, by name, then lines as they stand in the
  // script. With the next free number at N, one new speaker and two new lines get N, N+1 and N+2.
  // Rows already in the lock keep their numbers.
  for (auto& [key, texts] : rows_) add_game_row(key, texts);
  json children = json::array();
  for (Conversation& c : conversations_) {
    // Swaps the row keys that spoken() left in the nodes for their numbers. This must come before
    // the children are copied into the document, or the file would hold the keys.
    for (auto& child : c.children)
      for (auto& component : child["components"])
        if (component["type"] == "DialogueNumber") {
          component["TalkNumber"] = row_id(component["TalkNumber"].get<std::string>());
          std::string name = component["NameNumber"].get<std::string>();
          // Narration names row 0, which no table has: the name box shows nothing.
          component["NameNumber"] = name.empty() ? 0 : row_id(name);
        }
    json conversation = {{"type", "ConversationManager"}, {"destroy_when_finished", c.destroy}};
    if (!c.then.empty()) conversation["start_conversation_when_done"] = path_of(c.then);
    children.push_back({{"name", c.name}, {"components", json::array({conversation})}, {"children", c.children}});
  }
  // ChoicesManager sits on the root because the binding of each choice button targets root() and
  // this component by name.
  json doc = {{"object",
               {{"name", root()},
                {"components", json::array({{{"type", "ChoicesManager"}}})},
                {"children", children}}}};
  // The path is relative to the content folder; write() joins the two.
  result_.files["resources/Stories/" + root() + ".json"] = doc.dump(1) + "\n";
}

// The tests run in a fixed order. Translations and options come first, since they belong to the
// item above and must not close an open choice; keywords follow, and "Speaker: text" is tried
// last. A handler that finds an error reports it and drops the line in most cases.
void Compiler::line(int n, const std::string& raw) {
  std::string text = trim(raw);
  if (text.empty() || text[0] == '#') return;
  // Taken from the raw line, because trim() has already removed the indentation from text.
  bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
  // An indented "Language: text" translates the item above it.
  if (indented) {
    auto colon = text.find(':');
    if (colon != std::string::npos) {
      std::string language = text.substr(0, colon);
      // Only a language name makes an indented line a translation: an indented "Anna: Hello" is
      // read as speech. Without indentation, "Korean: ..." is speech as well, by a speaker of that
      // name.
      bool game_language = formats::language_from_name(language).has_value();
      if (game_language && !text.starts_with("* ")) {
        if (!translations_) {
          // Happens, for example, below a wait or jump line, which leaves nothing to translate.
          error(n, "a translation with nothing above it to translate");
          return;
        }
        (*translations_)[language] = trim(text.substr(colon + 1));
        return;
      }
    }
  }
  // Counts only while a choice is open. Elsewhere a line starting with "* " falls through to the
  // unknown line error.
  if (in_choice_ && text.starts_with("* ")) {
    choice_option(n, text.substr(2));
    return;
  }
  // Adds the finished choice node before this line is handled. The node thus stands ahead of
  // whatever this line adds, and inside the conversation where the choice began even when this
  // line opens a new one.
  close_choice();
  translations_ = nullptr;
  auto t = tokens(text);
  const std::string& word = t[0];
  if (word == "story") {
    float v = 0;
    if (t.size() != 2 || !parse_number(t[1], v)) return error(n, "expected 'story N'");
    story_ = static_cast<int>(v);
    // Reported without dropping the number, so the rest of the script is still checked.
    if (!story_numbers_.insert(story_).second) error(n, fmt::format("story {} is written twice", story_));
    return;
  }
  if (story_ < 0) return error(n, "the script starts with 'story N'");
  if (word == "speaker") {
    if (t.size() != 2 && !(t.size() == 4 && t[2] == "beep")) return error(n, "expected 'speaker NAME [beep Low|Mid|High]'");
    if (t.size() == 4) {
      std::string clip = "Story/Beeps/" + t[3];
      if (!staging_clip_exists(n, clip)) return;
      // Looked up by spoken() as each line is read, so the beep applies to the lines that follow
      // this one.
      speaker_beeps_[t[1]] = clip;
    }
    translations_ = &speakers_[t[1]];
    (*translations_)["English"] = t[1];
    return;
  }
  if (word == "conversation") {
    if (t.size() < 2) return error(n, "expected 'conversation NAME [then NAME] [destroy]'");
    for (auto& c : conversations_)
      if (c.name == t[1]) return error(n, "conversation '" + t[1] + "' is written twice");
    Conversation c;
    c.name = t[1];
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i] == "then" && i + 1 < t.size()) {
        c.then = t[++i];
        // The target may be written later in the script, so it is only noted here.
        references_.push_back({Reference::Conversation, c.then, "", file_, n});
      } else if (t[i] == "destroy") {
        c.destroy = true;
      } else {
        return error(n, "unexpected '" + t[i] + "' after the conversation's name");
      }
    }
    // Reached only when each word after the name was understood; the conversation then becomes the
    // current one.
    conversations_.push_back(std::move(c));
    return;
  }
  // add_node() uses current() without a test, so this check must stay ahead of everything below
  // that adds a node.
  if (!current()) return error(n, "a line outside any conversation");
  if (word == "label") {
    if (t.size() != 2) return error(n, "expected 'label NAME'");
    if (!current()->labels.insert(t[1]).second) return error(n, "label '" + t[1] + "' is used twice");
    pending_label_ = t[1];
    return;
  }
  // The mark needs a space after it: ">Hello" is a single token and does not match. The empty
  // speaker makes the line narration.
  if (word == ">") return spoken(n, "", trim(text.substr(1)));
  if (word == "set" || word == "toggle") return set_stat(n, t);
  if (word == "roll") {
    // roll STAT MIN..MAX [+ BONUS] [decimal]
    if (t.size() < 3) return error(n, "expected 'roll STAT MIN..MAX [+ BONUS] [decimal]'");
    // The first pair of dots splits the range: 1..6 gives 1 and 6, and 0.5..1.5 splits at index 3
    // into 0.5 and 1.5.
    auto dots = t[2].find("..");
    float lo = 0, hi = 0;
    if (dots == std::string::npos || !parse_number(t[2].substr(0, dots), lo) || !parse_number(t[2].substr(dots + 2), hi))
      return error(n, "the roll's range is written MIN..MAX");
    json c = {{"type", "GenerateRandomNumberNode"}, {"minimum_random_number", lo}, {"maximum_random_number", hi},
              {"Stat_To_Save_To", t[1]}, {"print_result_to_console", false}};
    for (size_t i = 3; i < t.size(); ++i) {
      if (t[i] == "+" && i + 1 < t.size()) {
        used_stat(n, t[i + 1]);
        c["Stat_To_Add_To_Random_Number"] = t[++i];
      } else if (t[i] == "decimal") {
        c["use_whole_numbers"] = false;
      } else {
        return error(n, "unexpected '" + t[i] + "' in the roll");
      }
    }
    // Marked as set only after the bonus was looked up, so a roll that adds a stat to itself still
    // warns if nothing set it before.
    set_stats_.insert(t[1]);
    return add_node(n, json::array({c}));
  }
  if (word == "item") {
    if (t.size() != 3 || (t[1] != "add" && t[1] != "remove")) return error(n, "expected 'item add|remove NAME'");
    if (!fs::exists(content_ / "resources" / "Items" / (t[2] + ".json")))
      error(n, "no item template Items/" + t[2] + " (content/resources/Items/" + t[2] + ".json)");
    return add_node(n, json::array({{{"type", "ItemNode"}, {"Action", t[1] == "add" ? 0 : 1}, {"Item_Name", t[2]}}}));
  }
  if (word == "wait") {
    float s = 0;
    if (t.size() == 2 && t[1] == "flag") return add_node(n, json::array({{{"type", "WaitNode"}, {"waiting_for", 1}}}));
    if (t.size() != 2 || !parse_number(t[1], s)) return error(n, "expected 'wait SECONDS' or 'wait flag'");
    return add_node(n, json::array({{{"type", "WaitNode"}, {"waiting_for", 0}, {"wait_for_seconds", s}}}));
  }
  if (word == "if" || word == "unless") return if_node(n, t);
  // The six characters skipped are the word choice. The text is passed instead of the tokens,
  // because splitting would lose the banner's spacing and quotes.
  if (word == "choice") return choice_start(n, trim(text.substr(6)));
  if (word == "jump") {
    if (t.size() != 2) return error(n, "expected 'jump CONVERSATION'");
    references_.push_back({Reference::Conversation, t[1], "", file_, n});
    return add_node(n, json::array({{{"type", "ChangeConversationNode"}, {"conversation_to_start", path_of(t[1])}}}));
  }
  if (word == "speed") {
    float s = 0;
    if (t.size() != 2 || !parse_number(t[1], s)) return error(n, "expected 'speed SECONDS_PER_CHARACTER'");
    return add_node(n, json::array({{{"type", "SetTextScrollSpeedNode"}, {"new_text_scroll_speed", s}}}));
  }
  if (word == "clear") return add_node(n, json::array({{{"type", "ClearTextNode"}}}));
  if (word == "erase") return add_node(n, json::array({{{"type", "AnimatedUndoDialogueNode"}}}));
  if (word == "ui") {
    if (t.size() != 2 || (t[1] != "show" && t[1] != "hide")) return error(n, "expected 'ui show' or 'ui hide'");
    return add_node(n, json::array({{{"type", "HideShowUINode"}, {"Make_UI_Visible", t[1] == "show"}}}));
  }
  if (word == "autoplay") {
    if (t.size() != 2 || (t[1] != "on" && t[1] != "off")) return error(n, "expected 'autoplay on' or 'autoplay off'");
    return add_node(n, json::array({{{"type", "SetAutoplayNode"}, {"set_autoplay_to", t[1] == "on"}}}));
  }
  // Tells whether the line was handled, not whether it was right: after an error in a staging line
  // this is true as well.
  if (staging(n, t)) return;
  if (word == "scene") {
    if (t.size() < 2 || t.size() > 3 || (t.size() == 3 && t[2] != "async"))
      return error(n, "expected 'scene NAME [async]'");
    if (!scene_names().count(t[1])) return error(n, "no scene '" + t[1] + "' in the build list (content/build.json)");
    return add_node(n, json::array({{{"type", "LoadSceneNode"}, {"level_to_load", t[1]}, {"async_loading", t.size() == 3}}}));
  }
  // "Speaker: text"
  auto colon = text.find(':');
  // The colon must come before the first space, so a speaker's name here is one word: "Anna: Hi"
  // has it at 4 and the space at 5, while "Old Tom: Hi" has a space at 3 and is unknown. With no
  // space at all, find() gives npos, which is larger than any position, and the line passes.
  if (colon != std::string::npos && colon > 0 && text.find(' ') > colon) return spoken(n, text.substr(0, colon), trim(text.substr(colon + 1)));
  error(n, "unknown line: '" + text + "'");
}

// The story scene's actor manager names the folder of the actor templates.
std::string Compiler::actors_folder() {
  if (actors_folder_) return *actors_folder_;
  // Stored before the scene is read, so a missing or broken scene leaves this default in place and
  // is not tried again. If several actor managers are found, the last one decides.
  actors_folder_ = "Actors/";
  try {
    std::ifstream in(content_ / "scenes" / "Story.json");
    json scene = json::parse(in);
    for (auto& o : scene.at("objects"))
      for (auto& c : o.value("components", json::array()))
        if (c.value("type", "") == "ActorManager" || c.value("type", "") == "story.ActorManager")
          actors_folder_ = c.value("actors_folder", std::string("Actors/"));
  } catch (const std::exception&) {
    // No story scene to read (a test's own content folder): the default folder.
  }
  return *actors_folder_;
}

// Tries the extensions in turn and is content with the first file found. If there is none, it
// records a single error that lists each name tried, so callers only have to stop and add no node.
// The extension is appended to the path, not exchanged.
bool Compiler::resource_exists(int n, const std::string& what, const std::string& path,
                               const std::vector<std::string>& exts) {
  for (const auto& e : exts)
    if (fs::exists(content_ / "resources" / (path + e))) return true;
  std::string tried;
  for (const auto& e : exts) tried += (tried.empty() ? "" : ", ") + path + e;
  error(n, "no " + what + " " + path + " (content/resources/" + tried + ")");
  return false;
}

// The folder and the name are simply joined, so the folder has to end in a slash: "Actors/" and
// anna give Actors/anna.json under resources.
bool Compiler::actor_exists(int n, const std::string& name) {
  return resource_exists(n, "actor template", actors_folder() + name, {".json"});
}

namespace {

const std::vector<std::string> sprite_ext = {".sprite.json"};
const std::vector<std::string> clip_ext = {".wav", ".ogg", ".clip.json"};

// "left", "right", "center"/"centre": the actor's side; -1 for anything else.
int side_of(const std::string& w) {
  if (w == "left") return 0;
  if (w == "right") return 1;
  if (w == "center" || w == "centre") return 2;
  return -1;
}

}  // namespace

// Returns true for each line that starts with a staging word, also when it is wrong; false would
// send the line on to be reported a second time as unknown. error() returns nothing, so "return
// error(...), true" uses the comma operator to report and still give true.
bool Compiler::staging(int n, const std::vector<std::string>& t) {
  const std::string& word = t[0];
  float number = 0;
  // --- actors
  if (word == "enter") {
    // enter NAME left|right|center [slide|fade [SECONDS]|none]
    if (t.size() < 3 || side_of(t[2]) < 0) return error(n, "expected 'enter ACTOR left|right|center [slide|fade [SECONDS]|none]'"), true;
    if (!actor_exists(n, t[1])) return true;
    json c = {{"type", "EnterActorNode"}, {"actor_name", t[1]}, {"destination", side_of(t[2])}, {"entrance_type", 0}};
    // i moves past each word that is understood, and what remains is an error. For "enter anna
    // left fade 0.5", fade moves it from 3 to 4 and the number to 5, the token count.
    size_t i = 3;
    if (i < t.size()) {
      if (t[i] == "slide") {
        ++i;
      } else if (t[i] == "none") {
        c["entrance_type"] = 2;
        ++i;
      } else if (t[i] == "fade") {
        c["entrance_type"] = 1;
        ++i;
        // The seconds are optional. A word that is no number is not consumed, so the check after
        // this block reports it.
        if (i < t.size() && parse_number(t[i], number)) {
          c["fade_in_time"] = number;
          ++i;
        }
      }
    }
    if (i != t.size()) return error(n, "unexpected '" + t[i] + "' in the entrance"), true;
    add_node(n, json::array({c}));
    return true;
  }
  if (word == "exit") {
    // exit NAME|all [slide|fade [SECONDS]] [nowait]
    if (t.size() < 2) return error(n, "expected 'exit ACTOR [slide|fade [SECONDS]]' or 'exit all [slide|fade] [nowait]'"), true;
    bool all = t[1] == "all";
    if (!all && !actor_exists(n, t[1])) return true;
    json c = all ? json{{"type", "ExitAllActorsNode"}} : json{{"type", "ExitActorNode"}, {"actor_name", t[1]}};
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i] == "slide") {
        c["slide_out"] = true;
      } else if (t[i] == "fade") {
        c["fade_out"] = true;
        // Only a single actor's exit takes seconds: in "exit all fade 2" the 2 is not consumed and
        // the next pass reports it. The comma keeps both steps under the if, with ++i skipping the
        // number.
        if (!all && i + 1 < t.size() && parse_number(t[i + 1], number)) c["fade_out_time"] = number, ++i;
      } else if (all && t[i] == "nowait") {
        c["wait_for_actors_to_exit"] = false;
      } else {
        return error(n, "unexpected '" + t[i] + "' in the exit"), true;
      }
    }
    add_node(n, json::array({c}));
    return true;
  }
  if (word == "move") {
    if (t.size() < 3 || t.size() > 4 || (t[2] != "inwards" && t[2] != "outwards") || (t.size() == 4 && t[3] != "wait"))
      return error(n, "expected 'move ACTOR inwards|outwards [wait]'"), true;
    if (!actor_exists(n, t[1])) return true;
    add_node(n, json::array({{{"type", t[2] == "inwards" ? "MoveActorInwardsNode" : "MoveActorOutwardsNode"},
                              {"actor_name", t[1]},
                              {"wait_until_actor_has_stopped", t.size() == 4}}}));
    return true;
  }
  if (word == "side") {
    if (t.size() != 3 || side_of(t[2]) < 0) return error(n, "expected 'side ACTOR left|right|center'"), true;
    if (!actor_exists(n, t[1])) return true;
    add_node(n, json::array({{{"type", "ChangeSideNode"}, {"actor", t[1]}, {"destination", side_of(t[2])}}}));
    return true;
  }
  if (word == "expression") {
    // expression NAME EXPRESSION [SECONDS|at once]
    if (t.size() < 3) return error(n, "expected 'expression ACTOR EXPRESSION [SECONDS]'"), true;
    if (!actor_exists(n, t[1])) return true;
    // An expression is a sprite beside the actor's template: with the default folder, anna and
    // happy give Actors/anna_happy.
    std::string picture = actors_folder() + t[1] + "_" + t[2];
    if (!resource_exists(n, "sprite", picture, sprite_ext)) return true;
    json c = {{"type", "ChangeActorImageNode"}, {"actor_name", t[1]}, {"new_image", picture}};
    if (t.size() == 4 && parse_number(t[3], number))
      c["fade_out_time"] = number;
    else if (t.size() == 5 && t[3] == "at" && t[4] == "once")
      c["fade_in_new_image"] = false;
    else if (t.size() != 3)
      return error(n, "expected 'expression ACTOR EXPRESSION [SECONDS|at once]'"), true;
    add_node(n, json::array({c}));
    return true;
  }
  if (word == "darken" || word == "lighten") {
    if (t.size() != 2) return error(n, "expected '" + word + " ACTOR' or '" + word + " all'"), true;
    if (t[1] == "all") {
      add_node(n, json::array({{{"type", word == "darken" ? "DarkenAllActorsNode" : "BrightenAllActorsNode"}}}));
      return true;
    }
    if (!actor_exists(n, t[1])) return true;
    // The field that holds the actor differs between node types: "actor" for darken and side,
    // "actor_name" for lighten and the other actor nodes here.
    add_node(n, json::array({word == "darken" ? json{{"type", "DarkenActorNode"}, {"actor", t[1]}}
                                              : json{{"type", "BrightenActorNode"}, {"actor_name", t[1]}}}));
    return true;
  }
  if (word == "flip" || word == "front" || word == "back") {
    if (t.size() != 2) return error(n, "expected '" + word + " ACTOR'"), true;
    if (!actor_exists(n, t[1])) return true;
    const char* type = word == "flip" ? "FlipActorFacingNode" : word == "front" ? "BringActorForwardNode" : "BringActorBackwardNode";
    add_node(n, json::array({{{"type", type}, {"actor_name", t[1]}}}));
    return true;
  }
  if (word == "animate") {
    if (t.size() != 3) return error(n, "expected 'animate ACTOR STATE'"), true;
    if (!actor_exists(n, t[1])) return true;
    add_node(n, json::array({{{"type", "PlayActorAnimationNode"}, {"actor_name", t[1]}, {"animation_name", t[2]}}}));
    return true;
  }
  // --- pictures
  if (word == "background" || word == "foreground") {
    // background NAME|off [fade|fade-in|fade-out] [transparent [nowait]]
    bool front = word == "foreground";
    if (t.size() < 2) return error(n, "expected '" + word + " NAME [fade|fade-in|fade-out] [transparent [nowait]]' or '" + word + " off'"), true;
    if (t[1] == "off") {
      if (t.size() != 2) return error(n, "expected '" + word + " off'"), true;
      add_node(n, json::array({{{"type", front ? "DisableForegroundNode" : "DisableBackgroundNode"}}}));
      return true;
    }
    // The two words look in different folders: foreground pictures share Story/Images with the
    // image directive, backgrounds have their own.
    std::string picture = (front ? "Story/Images/" : "Story/Backgrounds/") + t[1];
    if (!resource_exists(n, "sprite", picture, sprite_ext)) return true;
    json c = {{"type", "SetBackground"}, {"sprite", picture}, {"set_foreground", front}};
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i] == "fade") {
        c["fade_in"] = c["fade_out"] = true;
      } else if (t[i] == "fade-in") {
        c["fade_in"] = true;
      } else if (t[i] == "fade-out") {
        c["fade_out"] = true;
      } else if (t[i] == "transparent") {
        // Changes only the type, so fades given earlier on the line stay. The nowait test below
        // reads this type, which is why nowait must come after transparent.
        c["type"] = "SetBackgroundTransparent";
      } else if (t[i] == "nowait" && c["type"] == "SetBackgroundTransparent") {
        c["wait_for_all_fading"] = false;
      } else {
        return error(n, "unexpected '" + t[i] + "' (fade, fade-in, fade-out, transparent, nowait after transparent)"), true;
      }
    }
    add_node(n, json::array({c}));
    return true;
  }
  if (word == "image") {
    // image NAME [behind] [at X Y] [size W H|fullscreen] [nofade]  /  image remove NAME [fade]
    if (t.size() >= 3 && t[1] == "remove") {
      // Needs a name after remove; with only two words, "image remove" places a picture called
      // remove.
      json c = {{"type", "StaticImageNode"}, {"image_action", 1}, {"image_to_delete", t[2]}};
      if (t.size() == 4 && t[3] == "fade")
        c["fade_out_image"] = true;
      else if (t.size() != 3)
        return error(n, "expected 'image remove NAME [fade]'"), true;
      add_node(n, json::array({c}));
      return true;
    }
    if (t.size() < 2) return error(n, "expected 'image NAME [behind] [at X Y] [size W H|fullscreen] [nofade]'"), true;
    std::string picture = "Story/Images/" + t[1];
    if (!resource_exists(n, "sprite", picture, sprite_ext)) return true;
    json c = {{"type", "StaticImageNode"}, {"image_to_place", picture}};
    float x = 0, y = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i] == "behind") {
        c["place_in_foreground"] = false;
      } else if (t[i] == "nofade") {
        c["fade_in_new_image"] = false;
      } else if (t[i] == "fullscreen") {
        c["size_option"] = 1;
      } else if ((t[i] == "at" || t[i] == "size") && i + 2 < t.size() && parse_number(t[i + 1], x) &&
                 parse_number(t[i + 2], y)) {
        // Both at and size have read their two numbers into x and y by now. If either is missing
        // or no number, the word falls to the error below instead.
        if (t[i] == "at")
          c["image_coordinates"] = {x, y};
        else
          c["size_option"] = 2, c["custom_image_size"] = {x, y};
        // Skips the two numbers: in "image map at 100 50", i goes from 2 to 4, and the loop's own
        // step then ends it at 5.
        i += 2;
      } else {
        return error(n, "unexpected '" + t[i] + "' (behind, at X Y, size W H, fullscreen, nofade)"), true;
      }
    }
    add_node(n, json::array({c}));
    return true;
  }
  // --- sound
  if (word == "music" || word == "ambience") {
    // music NAME [fade SECONDS]
    bool fade = t.size() == 4 && t[2] == "fade" && parse_number(t[3], number);
    // After this line, number holds a usable time only if fade is true; the word fade without
    // seconds is an error.
    if (t.size() != 2 && !fade) return error(n, "expected '" + word + " NAME [fade SECONDS]'"), true;
    std::string clip = (word == "music" ? "Story/Music/" : "Story/Ambience/") + t[1];
    if (!resource_exists(n, "clip", clip, clip_ext)) return true;
    // The music and ambience nodes spell their fade flag differently, but the time set below is
    // fadeOutTime for both.
    json c = word == "music" ? json{{"type", "SetMusicNode"}, {"new_music", clip}, {"fadeOutPreviousMusic", fade}}
                             : json{{"type", "AmbienceNode"}, {"new_ambience", clip}, {"fade_out_previous_ambience", fade}};
    if (fade) c["fadeOutTime"] = number;
    add_node(n, json::array({c}));
    return true;
  }
  if (word == "change") {
    // change music NAME [SECONDS]
    if (t.size() < 3 || t.size() > 4 || t[1] != "music" || (t.size() == 4 && !parse_number(t[3], number)))
      return error(n, "expected 'change music NAME [FADE_SECONDS]'"), true;
    std::string clip = "Story/Music/" + t[2];
    if (!resource_exists(n, "clip", clip, clip_ext)) return true;
    json c = {{"type", "ChangeMusic"}};
    if (t.size() == 4) c["fade_seconds"] = number;
    // One node with two components: ChangeMusic names no clip, and the clip stands in the
    // AudioSource next to it.
    add_node(n, json::array({c, {{"type", "AudioSource"}, {"clip", clip}, {"play_on_awake", false}, {"loop", true}}}));
    return true;
  }
  if (word == "sound") {
    if (t.size() != 2) return error(n, "expected 'sound NAME'"), true;
    std::string clip = "Story/Sfx/" + t[1];
    if (!resource_exists(n, "clip", clip, clip_ext)) return true;
    add_node(n, json::array({{{"type", "PlaySoundEffectNode"}, {"use_audiosource_on_this_object", true}, {"sound_clip", clip}}}));
    return true;
  }
  if (word == "voice") {
    // voice PATH: a voice line, any clip under content/resources/
    if (t.size() != 2) return error(n, "expected 'voice CLIP_PATH'"), true;
    if (!resource_exists(n, "clip", t[1], clip_ext)) return true;
    add_node(n, json::array({{{"type", "PlayVoiceNode"}, {"voice_clip", t[1]}}}));
    return true;
  }
  if (word == "mix") {
    // mix SNAPSHOT [SECONDS]: the story mixer moves to a snapshot (music, voice and effect levels)
    if (t.size() < 2 || t.size() > 3 || (t.size() == 3 && !parse_number(t[2], number)))
      return error(n, "expected 'mix SNAPSHOT [SECONDS]'"), true;
    // Checks the snapshot name against the mixer file. A file that cannot be opened leaves an
    // empty stream, on which parse throws, so a missing mixer and a broken one both end in the
    // catch below. A mixer without a snapshots list counts as having none.
    try {
      std::ifstream in(content_ / "resources" / "Audio" / "Story.mixer.json");
      json mixer = json::parse(in);
      if (!mixer.value("snapshots", json::object()).contains(t[1]))
        return error(n, "no snapshot '" + t[1] + "' in the story mixer (content/resources/Audio/Story.mixer.json)"), true;
    } catch (const std::exception& e) {
      return error(n, std::string("the story mixer (content/resources/Audio/Story.mixer.json) cannot be read: ") + e.what()), true;
    }
    add_node(n, json::array({{{"type", "ChangeAudioSnapshotNode"},
                              {"toAudioSnapshot", {{"mixer", "Audio/Story"}, {"snapshot", t[1]}}},
                              {"transitionTime", t.size() == 3 ? number : 0.f}}}));
    return true;
  }
  // Not a staging word: line() goes on to try scene and then speech.
  return false;
}

const std::set<std::string>& Compiler::scene_names() {
  if (scene_names_) return *scene_names_;
  // Creates the set before reading, so after a failure it exists, holds what was read so far, and
  // the file is not read again.
  scene_names_.emplace();
  try {
    std::ifstream in(content_ / "build.json");
    json list = json::parse(in);
    // The stem is the name without folder and extension: scenes/Story.json gives Story, the form a
    // scene line uses.
    for (auto& f : list.at("scenes")) scene_names_->insert(fs::path(f.get<std::string>()).stem().string());
  } catch (const std::exception& e) {
    result_.errors.push_back(std::string("build.json: ") + e.what());
  }
  return *scene_names_;
}

void Compiler::add_node(int n, json components) {
  (void)n;
  Conversation& c = *current();
  // An unlabelled node is named by its position, in at least three digits; a labelled one still
  // takes up its position, so a label on the second node gives 000, again, 002. The label has to
  // be the object's name, because goto writes the path StoryN/CONVERSATION/LABEL.
  std::string name = pending_label_.empty() ? fmt::format("{:03}", c.children.size()) : pending_label_;
  pending_label_.clear();
  c.children.push_back({{"name", name}, {"components", std::move(components)}});
}

void Compiler::used_stat(int n, const std::string& stat) {
  if (!set_stats_.count(stat)) warn(n, "stat '" + stat + "' is used before anything sets it");
}

void Compiler::quoted_stats(int n, const std::string& text) {
  // Finds stats shown inside a spoken text: "[f:gold]" gives the piece f:gold and the stat gold.
  // Pieces without b:, f: or s: in front are ordinary text. Searching again from just past the
  // last bracket also finds the inner one in "[[f:gold]", and a bracket that is never closed ends
  // the search.
  for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
    size_t end = text.find(']', at);
    if (end == std::string::npos) break;
    std::string piece = text.substr(at + 1, end - at - 1);
    if (piece.size() > 2 && piece[1] == ':' && (piece[0] == 'b' || piece[0] == 'f' || piece[0] == 's'))
      used_stat(n, piece.substr(2));
  }
}

// Makes the text a row of the game's table and adds a node with the words and the keys of the line
// and its speaker. The new row becomes the item that indented lines below translate.
void Compiler::spoken(int n, const std::string& speaker, const std::string& text) {
  if (text.empty()) return error(n, "an empty line");
  quoted_stats(n, text);
  Conversation& c = *current();
  // The key names where the line is said, not where it stands: inserting lines renumbers nothing.
  std::string base = fmt::format("story{}/{}/{}", story_, c.name, text);
  // Counts earlier rows with the same text in this conversation, so saying Hello twice in Intro of
  // story 201 gives story201/Intro/Hello#0 and then #1. The # in the comparison keeps "Hi" from
  // matching "Hi there".
  int occurrence = 0;
  for (auto& [key, texts] : rows_)
    if (key.rfind(base + "#", 0) == 0) ++occurrence;
  std::string key = fmt::format("{}#{}", base, occurrence);
  rows_.push_back({key, {{"English", text}}});
  row_lines_.push_back(n);
  translations_ = &rows_.back().second;
  // The numbers are filled in once every row is known (finish()).
  json dialogue = {{"type", "DialogueNode"},
                   {"actor", speaker},
                   {"textbox_title", speaker.empty() ? "-" : speaker},
                   {"text", text}};
  if (auto beep = speaker_beeps_.find(speaker); beep != speaker_beeps_.end()) dialogue["talking_beeps"] = beep->second;
  // Holds keys for now, with an empty name for narration; compile_file() replaces both with
  // numbers.
  json number = {{"type", "DialogueNumber"}, {"TalkNumber", key}, {"NameNumber", speaker.empty() ? std::string() : "speaker/" + speaker}};
  // A speaker needs no speaker line of its own: the first spoken line creates one with only the
  // English name, which later draws the warning about the Korean name.
  if (!speaker.empty() && !speakers_.count(speaker)) speakers_[speaker]["English"] = speaker;
  add_node(n, json::array({dialogue, number}));
}

// The operator and the form of the value choose stat_type: 0 sets a number, 1 adds to it, 2 sets a
// bool, 3 toggles, 4 sets text. Quoted text is one token however many words it has, so a full set
// line is four tokens.
void Compiler::set_stat(int n, const std::vector<std::string>& t) {
  if (t[0] == "toggle") {
    if (t.size() != 2) return error(n, "expected 'toggle STAT'");
    used_stat(n, t[1]);
    set_stats_.insert(t[1]);
    return add_node(n, json::array({{{"type", "AlterStatNode"}, {"stat_type", 3}, {"stat_name", t[1]}}}));
  }
  if (t.size() != 4) return error(n, "expected 'set STAT = VALUE' or 'set STAT += N'");
  const std::string& stat = t[1];
  const std::string& op = t[2];
  const std::string& v = t[3];
  json c = {{"type", "AlterStatNode"}, {"stat_name", stat}};
  float number = 0;
  if (op == "+=" || op == "-=") {
    if (!parse_number(v, number)) return error(n, "'" + op + "' takes a number");
    used_stat(n, stat);
    c["stat_type"] = 1;
    // Subtracting is adding a negative amount: "set gold -= 5" writes -5.
    c["modify_number_amount"] = op == "+=" ? number : -number;
  } else if (op != "=") {
    return error(n, "expected '=', '+=' or '-='");
  } else if (is_string_token(v)) {
    c["stat_type"] = 4;
    c["set_string_to"] = string_value(v);
  } else if (v == "true" || v == "false") {
    c["stat_type"] = 2;
    c["set_bool_to"] = v == "true";
  } else if (parse_number(v, number)) {
    c["stat_type"] = 0;
    c["set_number_to"] = number;
  } else {
    return error(n, "a value is a number, true, false or \"text\"");
  }
  // Reached only with a value that was understood, so a faulty line does not count as setting the
  // stat.
  set_stats_.insert(stat);
  add_node(n, json::array({c}));
}

// Conditions: STAT > N, STAT < N, STAT is true|false, STAT == "text", STAT != "text", joined by and / or.
void Compiler::condition_list(int n, const std::vector<std::string>& t, size_t from, size_t to, json& kinds,
                              json& stats, json& bools, json& floats, json& strings, json& string_is,
                              json& float_is, json& logic, bool choice) {
  // Reads the tokens from "from" up to, not including, "to". Each condition adds one entry to all
  // arrays but logic, with fillers where a kind has no use for one, since the same index must mean
  // the same condition throughout. "gold > 5 and met is true" gives kinds 1, 0, floats 5, 0, bools
  // false, true, and one logic entry.
  size_t i = from;
  while (i < to) {
    // The three tokens must lie before "to", so a condition cut short cannot take the word then as
    // its value.
    if (i + 2 >= to || i + 2 >= t.size()) return error(n, "a condition is STAT OP VALUE");
    const std::string& stat = t[i];
    const std::string& op = t[i + 1];
    const std::string& v = t[i + 2];
    used_stat(n, stat);
    float number = 0;
    stats.push_back(stat);
    if (op == ">" || op == "<") {
      if (!parse_number(v, number)) return error(n, "'" + op + "' compares with a number");
      kinds.push_back(1);
      float_is.push_back(op == ">" ? 0 : 1);
      floats.push_back(number);
      bools.push_back(false);
      strings.push_back("");
      string_is.push_back(0);
    } else if (op == "is" && (v == "true" || v == "false")) {
      kinds.push_back(0);
      bools.push_back(v == "true");
      float_is.push_back(0);
      floats.push_back(0);
      strings.push_back("");
      string_is.push_back(0);
    } else if ((op == "==" || op == "!=") && is_string_token(v)) {
      kinds.push_back(2);
      strings.push_back(string_value(v));
      string_is.push_back(op == "==" ? 0 : 1);
      bools.push_back(false);
      float_is.push_back(0);
      floats.push_back(0);
    } else {
      return error(n, "unknown condition '" + stat + " " + op + " " + v + "' (use >, <, is true|false, == \"text\", != \"text\")");
    }
    i += 3;
    if (i < to) {
      if (t[i] != "and" && t[i] != "or") return error(n, "conditions are joined by 'and' or 'or'");
      // The if node's logic is And 0 / Or 1; a choice's is Done 0 / And 1 / Or 2.
      logic.push_back(choice ? (t[i] == "and" ? 1 : 2) : (t[i] == "and" ? 0 : 1));
      ++i;
    }
  }
}

// In "if gold > 5 then jump Shop" then is token 4: the conditions are tokens 1 to 3, and exactly
// two words must follow, which makes 4 + 3 = 7 tokens in all. With unless the conditions are
// written the same way and only Is_Condition_Met changes, from 0 to 1.
void Compiler::if_node(int n, const std::vector<std::string>& t) {
  auto then = std::find(t.begin(), t.end(), "then");
  if (then == t.end()) return error(n, "expected 'if CONDITIONS then jump CONVERSATION' or 'then goto CONVERSATION/LABEL'");
  size_t then_at = static_cast<size_t>(then - t.begin());
  json kinds = json::array(), stats = json::array(), bools = json::array(), floats = json::array(),
       strings = json::array(), string_is = json::array(), float_is = json::array(), logic = json::array();
  condition_list(n, t, 1, then_at, kinds, stats, bools, floats, strings, string_is, float_is, logic, false);
  if (then_at + 3 != t.size()) return error(n, "after 'then': 'jump CONVERSATION' or 'goto CONVERSATION/LABEL'");
  json c = {{"type", "IfNode"},
            {"Number_Of_Conditions", kinds.size()},
            {"Conditions", kinds},
            {"Stat_Name", stats},
            {"Bool_Compare_Value", bools},
            {"Float_Compare_Value", floats},
            {"String_Compare_Value", strings},
            {"String_Is", string_is},
            {"Float_Stat_Is", float_is},
            {"Logic", logic},
            {"Is_Condition_Met", t[0] == "if" ? 0 : 1}};
  const std::string& how = t[then_at + 1];
  const std::string& target = t[then_at + 2];
  if (how == "jump") {
    c["Action"] = 0;
    c["Conversation_To_Switch_To"] = path_of(target);
    references_.push_back({Reference::Conversation, target, "", file_, n});
  } else if (how == "goto") {
    // Splits only for the check: Talk/again is looked up as label again in conversation Talk,
    // while the node gets the whole path, which ends in the name add_node() gives the labelled
    // node.
    auto slash = target.find('/');
    if (slash == std::string::npos) return error(n, "'goto' names CONVERSATION/LABEL");
    c["Action"] = 1;
    c["Node_To_Switch_To"] = path_of(target);
    references_.push_back({Reference::Label, target.substr(0, slash), target.substr(slash + 1), file_, n});
  } else {
    return error(n, "after 'then': 'jump' or 'goto'");
  }
  add_node(n, json::array({c}));
}

// Only opens the choice. The options gather on the lines that follow, and close_choice() writes
// the node. The name is also the banner's key in the story dialogue table.
void Compiler::choice_start(int n, const std::string& rest) {
  auto colon = rest.find(':');
  choice_name_ = trim(rest.substr(0, colon));
  if (choice_name_.empty()) return error(n, "expected 'choice NAME: banner text'");
  // Without a colon the name itself serves as the banner.
  choice_banner_ = {{"English", colon == std::string::npos ? choice_name_ : trim(rest.substr(colon + 1))}};
  translations_ = &choice_banner_;
  choice_line_ = n;
  options_.clear();
  in_choice_ = true;
}

// "* Text -> CONVERSATION|continue [if CONDITIONS] [else disable "text"] [remember]"
void Compiler::choice_option(int n, const std::string& rest) {
  // The first arrow ends the button's text, so that text cannot contain one.
  auto arrow = rest.find("->");
  if (arrow == std::string::npos) return error(n, "a choice option is '* Text -> CONVERSATION' or '-> continue'");
  Option o;
  o.line = n;
  o.texts["English"] = trim(rest.substr(0, arrow));
  auto t = tokens(rest.substr(arrow + 2));
  if (t.empty()) return error(n, "where does this option lead? ('-> CONVERSATION' or '-> continue')");
  // A reserved word here: a conversation named continue cannot be reached from an option.
  if (t[0] == "continue") {
    o.binding = {{"target", root()}, {"component", "ChoicesManager"}, {"operation", "Continue_Conversation"}};
  } else {
    o.binding = {{"target", root()}, {"component", "ChoicesManager"}, {"operation", "Change_Conversation"}, {"arg", path_of(t[0])}};
    references_.push_back({Reference::Conversation, t[0], "", file_, n});
  }
  size_t i = 1;
  while (i < t.size()) {
    if (t[i] == "if") {
      size_t end = i + 1;
      while (end < t.size() && t[end] != "else" && t[end] != "remember") ++end;
      // Takes the tokens up to else, remember or the end of the line.
      o.condition.assign(t.begin() + static_cast<long>(i + 1), t.begin() + static_cast<long>(end));
      i = end;
    } else if (t[i] == "else" && i + 1 < t.size() && t[i + 1] == "hide") {
      // Hiding is what happens without an else part, so there is nothing to store.
      i += 2;
    } else if (t[i] == "else" && i + 2 < t.size() && t[i + 1] == "disable" && is_string_token(t[i + 2])) {
      o.disable = true;
      o.disabled_text = string_value(t[i + 2]);
      i += 3;
    } else if (t[i] == "remember") {
      o.remember = true;
      ++i;
    } else {
      return error(n, "unexpected '" + t[i] + "' in the option");
    }
  }
  options_.push_back(std::move(o));
  // Set after the push, because growing the vector may have moved the options.
  translations_ = &options_.back().texts;
}

void Compiler::close_choice() {
  if (!in_choice_) return;
  // Cleared ahead of the checks, so a choice that fails one is reported once and not again at the
  // next line.
  in_choice_ = false;
  if (options_.empty()) return error(choice_line_, "a choice with no options ('* Text -> ...' lines below it)");
  if (options_.size() > 20) return error(choice_line_, "a choice has at most 20 options");
  int n = choice_line_;
  json texts = json::array(), events = json::array(), has = json::array(), not_met = json::array(),
       disabled = json::array(), remember = json::array();
  json kinds = json::array(), stats = json::array(), bools = json::array(), floats = json::array(),
       strings = json::array(), string_is = json::array(), float_is = json::array(), logic = json::array();
  // The choice's name is the key under which the banner and its translations are found.
  dialogue_row(n, choice_name_, choice_banner_);
  for (size_t k = 0; k < options_.size(); ++k) {
    Option& o = options_[k];
    texts.push_back(o.texts["English"]);
    // Keyed by the same English text that goes into Button_Text, so the two have to stay equal.
    dialogue_row(o.line, o.texts["English"], o.texts);
    events.push_back(json::array({o.binding}));
    has.push_back(o.condition.empty() ? 0 : 1);
    not_met.push_back(o.disable ? 1 : 0);
    disabled.push_back(o.disabled_text);
    remember.push_back(o.remember);
    // This option's requirements fill its 20 slots (k × 20 + j); unused slots keep their defaults.
    json k_kinds = json::array(), k_stats = json::array(), k_bools = json::array(), k_floats = json::array(),
         k_strings = json::array(), k_string_is = json::array(), k_float_is = json::array(), k_logic = json::array();
    if (!o.condition.empty())
      condition_list(o.line, o.condition, 0, o.condition.size(), k_kinds, k_stats, k_bools, k_floats, k_strings,
                     k_string_is, k_float_is, k_logic, true);
    // Writes 20 entries per option in each array, used or not, so that the next option starts at
    // the right place: the first condition of the second option (k = 1) lands at index 20, the
    // fourth of the third at 2 × 20 + 3 = 43.
    for (size_t j = 0; j < 20; ++j) {
      kinds.push_back(j < k_kinds.size() ? k_kinds[j] : json(0));
      stats.push_back(j < k_stats.size() ? k_stats[j] : json(""));
      bools.push_back(j < k_bools.size() ? k_bools[j] : json(false));
      floats.push_back(j < k_floats.size() ? k_floats[j] : json(0));
      strings.push_back(j < k_strings.size() ? k_strings[j] : json(""));
      string_is.push_back(j < k_string_is.size() ? k_string_is[j] : json(0));
      float_is.push_back(j < k_float_is.size() ? k_float_is[j] : json(0));
      logic.push_back(j < k_logic.size() ? k_logic[j] : json(0));
    }
  }
  json c = {{"type", "ChoiceNode"},
            {"Name_Of_Choice", choice_name_},
            {"Number_Of_Choices", options_.size()},
            {"Localize_Choice_Text", true},
            {"default_selection", 1},
            {"Button_Text", texts},
            {"Has_Requirements", has},
            {"Requirement_Not_Met_Actions", not_met},
            {"Disabled_Text", disabled},
            {"Show_Choice_Was_Selected_Before", remember},
            {"Stat_Name", stats},
            {"Requirement_Type", kinds},
            {"Logic", logic},
            {"Float_Stat_Is", float_is},
            {"Float_Compare_Value", floats},
            {"Bool_Compare_Value", bools},
            {"String_Compare_Value", strings},
            {"String_Is", string_is},
            {"Button_Events", events}};
  // From here on a choice's outcomes count as set: after choice Door with the option "Open it",
  // the text "[b:Door: Open it]" draws no warning.
  for (auto& o : options_) set_stats_.insert(choice_name_ + ": " + o.texts["English"]);
  add_node(n, json::array({c}));
}

// The table is shared by all stories and keyed by the text itself, so a "Yes" button in two
// choices is one row. That works only if both give the same translations; a language added in one
// place alone is already a difference and an error.
void Compiler::dialogue_row(int n, const std::string& key, const Texts& texts) {
  for (Row& r : dialogue_rows_) {
    if (r.key != key) continue;
    if (r.texts != texts) error(n, "'" + key + "' is in the story dialogue table already, with other translations");
    return;
  }
  dialogue_rows_.push_back({key, texts});
}

int Compiler::row_id(const std::string& key) {
  // try_emplace leaves a known key with its number and uses lock_next_ only for a new one, so
  // asking repeatedly gives the same number.
  auto [it, fresh] = lock_ids_.try_emplace(key, lock_next_);
  if (fresh) ++lock_next_;
  used_ids_.insert(key);
  return it->second;
}

// Numbers the key and adds its row, or merges into the row already there. insert() does not
// overwrite, so where two stories translate a speaker's name differently, the script compiled
// first wins.
void Compiler::add_game_row(const std::string& key, const Texts& texts) {
  row_id(key);
  for (Row& r : game_rows_) {
    if (r.key != key) continue;
    // A speaker in several stories: translations given anywhere count for all.
    for (auto& [language, text] : texts) r.texts.insert({language, text});
    return;
  }
  game_rows_.push_back({key, texts});
}

std::string csv_field(const std::string& s) {
  // An empty cell is nothing between two commas: a quoted "" would read as one quote.
  if (s.empty() || s.find_first_of(",\"\n\r") == std::string::npos) return s;
  // A field with a comma, quote or line break is wrapped in quotes and its own quotes are doubled:
  // say "hi", now becomes "say ""hi"", now".
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Runs once, after the last script, because the lock and both tables gather rows from all of them.
void Compiler::finish() {
  // The lock keeps the numbers of the rows in use, so a line keeps its number while its text stays.
  json lock = {{"next", lock_next_}, {"ids", json::object()}};
  // A line that left the scripts also leaves the lock. If it comes back after that lock was saved,
  // it gets a new number, as next has moved on.
  for (auto& [key, id] : lock_ids_)
    if (used_ids_.count(key)) lock["ids"][key] = id;
  result_.files["stories/ids.lock"] = lock.dump(1) + "\n";

  std::string csv = "Key";
  for (auto& l : table_languages) csv += "," + l;
  csv += "\n";
  for (const Row& r : dialogue_rows_) {
    csv += csv_field(r.key);
    for (auto& l : table_languages) {
      auto it = r.texts.find(l);
      // A missing translation falls back to English, which each row has because its Texts start
      // out with it.
      csv += "," + csv_field(it != r.texts.end() ? it->second : r.texts.at("English"));
    }
    csv += "\n";
  }
  result_.files["resources/Stories/Dialogue.csv"] = csv;

  // The game's table: its own rows as they were, then the stories' rows by number.
  const std::string table_path = "resources/LocalizeText/LocalizeMonkey.json";
  json table;
  try {
    std::ifstream in(content_ / table_path);
    table = json::parse(in);
  } catch (const std::exception& e) {
    // The result then has no game table, so write() leaves the one on disk as it is.
    result_.errors.push_back(table_path + ": " + e.what());
    return;
  }
  json rows = json::array();
  // Leaves out the story rows of an earlier build, known by an ID of first_story_row or more,
  // since the current ones are added below; otherwise each build would add them again. Rows
  // without a numeric text ID count as the game's own.
  for (auto& row : table["Data"]) {
    float id = 0;
    if (row.contains("ID") && row["ID"].is_string() && parse_number(row["ID"].get<std::string>(), id) &&
        id >= first_story_row)
      continue;
    rows.push_back(row);
  }
  // Pointers into game_rows_ are fine here, as no more rows are added. at() finds each key,
  // because add_game_row() numbers a row before storing it.
  std::vector<std::pair<int, const Row*>> ours;
  for (const Row& r : game_rows_) ours.emplace_back(lock_ids_.at(r.key), &r);
  std::sort(ours.begin(), ours.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [id, r] : ours) {
    json row = {{"ID", std::to_string(id)}};
    const std::string& english = r->texts.count("English") ? r->texts.at("English") : std::string();
    for (int i = 0; i < static_cast<int>(formats::text_language_count); ++i) {
      std::string language(formats::language_name(static_cast<formats::SystemLanguage>(i)));
      auto it = r->texts.find(language);
      // A line not yet translated shows in English rather than as nothing.
      row[language] = it != r->texts.end() ? it->second : english;
    }
    rows.push_back(row);
  }
  table["Data"] = rows;
  result_.files[table_path] = table.dump(1) + "\n";
}

}  // namespace

// The lock has to be loaded before the first script, since rows are numbered as each script ends.
// Callers find the files and the errors side by side in the result, as errors do not empty the
// file list.
BuildResult build(const fs::path& content_dir) {
  BuildResult result;
  Compiler compiler(content_dir, result);
  const fs::path lock_file = content_dir / "stories" / "ids.lock";
  if (fs::exists(lock_file)) {
    try {
      std::ifstream in(lock_file);
      json lock = json::parse(in);
      // Without a usable next the numbers start at first_story_row, and a smaller value is raised
      // to it, so new rows stay out of the game's own range.
      compiler.lock_next_ = std::max(first_story_row, lock.value("next", first_story_row));
      for (auto& [key, id] : lock.at("ids").items()) compiler.lock_ids_[key] = id.get<int>();
    } catch (const std::exception& e) {
      result.errors.push_back("stories/ids.lock: " + std::string(e.what()));
      // Stops here, because going on without the old numbers would give every row a new one.
      return result;
    }
  }
  std::vector<fs::path> files;
  std::error_code ec;
  // With ec a missing folder gives an empty loop instead of an exception, and the check for no
  // files below reports it.
  for (const auto& entry : fs::directory_iterator(content_dir / "stories", ec))
    if (entry.path().extension() == ".story") files.push_back(entry.path());
  // The file system promises no order. Sorting gives new rows the same numbers on each machine and
  // fixes which script's speaker names come first.
  std::sort(files.begin(), files.end());
  if (files.empty()) result.errors.push_back("no .story files in " + (content_dir / "stories").string());
  for (const auto& f : files) compiler.compile_file(f);
  compiler.finish();
  return result;
}

// Stops at the first file that fails, with the reason in error; files written before it stay
// written. It does not look at result.errors, so the caller has to do that first.
bool write(const fs::path& content_dir, const BuildResult& result, std::string& error) {
  for (const auto& [path, text] : result.files)
    if (!write_file_atomic(content_dir / path, text, &error)) return false;
  return true;
}

}  // namespace cadence::story::script
