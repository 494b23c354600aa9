// The story scripts: the committed output matches the scripts, the compiler's checks, stable row numbers, and
// whole stories played from the script to their end.
#include <gtest/gtest.h>

#include <fstream>

#include "formats/atomic_file.h"
#include "story/scene_manager.h"
#include "story/story_runner.h"
#include "story/story_script.h"
#include "test_engine.h"

namespace cadence::story {
namespace {

namespace fs = std::filesystem;

// Builds every script in memory and compares each produced file with the one on disk, character
// for character, so a changed script whose output was not rebuilt fails here. The test writes
// nothing itself. Warnings count as failures too, which holds the committed scripts to a stricter
// rule than the compiler, for which a build with warnings is still ok.
TEST(StoryScripts, CommittedOutputIsWhatTheScriptsCompileTo) {
  script::BuildResult result = script::build(CADENCE_CONTENT_DIR);
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  EXPECT_TRUE(result.warnings.empty()) << ::testing::PrintToString(result.warnings);
  for (const auto& [path, text] : result.files) {
    SCOPED_TRACE(path);
    auto committed = read_file(fs::path(CADENCE_CONTENT_DIR) / path);
    ASSERT_TRUE(committed) << "not committed: run `cadence stories build`";
    EXPECT_TRUE(*committed == text) << "stale: run `cadence stories build` and commit the result";
  }
}

// A content folder of the test's own: a text table with one row of the game's, an item, and the scripts.
class ScriptFolder : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run at the same time out of each other's
  // folder, and the first remove_all clears what an earlier run with the same id left. The folders
  // must be made before the first put, because opening a file for writing does not create its
  // parent folder.
  ScriptFolder() {
    dir_ = fs::path(::testing::TempDir()) / ("cadence-scripts-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "stories");
    fs::create_directories(dir_ / "resources" / "Items");
    fs::create_directories(dir_ / "resources" / "LocalizeText");
    put("resources/LocalizeText/LocalizeMonkey.json", R"({"Data": [{"ID": "1", "English": "Touch to start"}]})");
    put("resources/Items/Key.json", R"({"object": {"name": "Key"}})");
    // The build list is what scene names are checked against: Tutorial is found here and Nowhere
    // is not. The compiler tests rely on both outcomes.
    put("build.json", R"({"scenes": ["scenes/Title.json", "scenes/Tutorial.json"]})");
  }
  ~ScriptFolder() override { fs::remove_all(dir_); }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before a following build reads it. A failed open goes unreported, so a test that
  // needs another folder creates it first.
  void put(const std::string& path, const std::string& text) { std::ofstream(dir_ / path) << text; }
  // Writes the output back into the same folder, so the next build starts from the text table this
  // one left. Nothing is written after errors; the result is still returned, and callers assert
  // ok() themselves.
  script::BuildResult build_and_write() {
    auto r = script::build(dir_);
    std::string error;
    if (r.ok()) {
      EXPECT_TRUE(script::write(dir_, r, error)) << error;
    }
    return r;
  }
  fs::path dir_;
};

TEST_F(ScriptFolder, TheCompilerNamesEachProblemByFileAndLine) {
  struct Case {
    std::string body;
    std::string problem;
    bool warning;
  };
  // Messages are matched whole, so rewording one in the compiler means changing it here. The flag
  // says which list the message belongs in: a stat read before it is set or a missing translation
  // is a warning, while an unknown name or a malformed line is an error.
  std::vector<Case> cases = {
      {"jump Nowhere", "stories/t.story:4: no conversation 'Nowhere' in this story", false},
      {"if gold > 1 then goto Start/Missing", "stories/t.story:4: no label 'Missing' in conversation 'Start'", false},
      {"item add Lamp", "stories/t.story:4: no item template Items/Lamp (content/resources/Items/Lamp.json)", false},
      {"set gold += 2", "stories/t.story:4: stat 'gold' is used before anything sets it", true},
      {"A: You have [f:gold] gold", "stories/t.story:4: stat 'gold' is used before anything sets it", true},
      {"A: not translated", "stories/t.story:4: the line has no Korean translation", true},
      {"wait forever", "stories/t.story:4: expected 'wait SECONDS' or 'wait flag'", false},
      {"choice Empty: Nothing to pick", "stories/t.story:4: a choice with no options ('* Text -> ...' lines below it)", false},
      {"if gold >= 1 then jump Start", "stories/t.story:4: unknown condition 'gold >= 1' (use >, <, is true|false, == \"text\", != \"text\")", false},
      {"dance wildly", "stories/t.story:4: unknown line: 'dance wildly'", false},
      {"scene Nowhere", "stories/t.story:4: no scene 'Nowhere' in the build list (content/build.json)", false},
      {"scene Tutorial slowly", "stories/t.story:4: expected 'scene NAME [async]'", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    put("stories/t.story", "story 7\nconversation Start\nA: hello\n" + k.body + "\n");
    auto r = script::build(dir_);
    const auto& list = k.warning ? r.warnings : r.errors;
    // The message only has to be somewhere in the list, since the same script may give rise to
    // others as well.
    EXPECT_NE(std::find(list.begin(), list.end(), k.problem), list.end())
        << ::testing::PrintToString(r.errors) << ::testing::PrintToString(r.warnings);
    // Warnings leave the build ok and errors do not, so the expected ok() equals the warning flag.
    EXPECT_EQ(r.ok(), k.warning);
  }
}

TEST_F(ScriptFolder, StagingNamesThatDoNotExistAreErrorsNamingTheLine) {
  fs::create_directories(dir_ / "resources" / "Actors");
  // Mina has an actor template but no sprites. "expression Mina Furious" thus gets past the
  // actor's name and fails on the picture Mina_Furious, while "enter Nobody left" fails on the
  // template itself.
  put("resources/Actors/Mina.json", R"({"object": {"name": "Mina"}})");
  struct Case {
    std::string body, problem;
  };
  // An error for a missing asset lists each file that would have satisfied the name. A clip has
  // three candidates, .wav, .ogg and .clip.json, so its message names all three.
  std::vector<Case> cases = {
      {"enter Nobody left", "stories/t.story:4: no actor template Actors/Nobody (content/resources/Actors/Nobody.json)"},
      {"expression Mina Furious",
       "stories/t.story:4: no sprite Actors/Mina_Furious (content/resources/Actors/Mina_Furious.sprite.json)"},
      {"background Moon", "stories/t.story:4: no sprite Story/Backgrounds/Moon (content/resources/Story/Backgrounds/Moon.sprite.json)"},
      {"music Silence",
       "stories/t.story:4: no clip Story/Music/Silence (content/resources/Story/Music/Silence.wav, Story/Music/Silence.ogg, "
       "Story/Music/Silence.clip.json)"},
      {"speaker A beep Whistle",
       "stories/t.story:4: no clip Story/Beeps/Whistle (content/resources/Story/Beeps/Whistle.wav, Story/Beeps/Whistle.ogg, "
       "Story/Beeps/Whistle.clip.json)"},
      {"enter Mina upstairs", "stories/t.story:4: expected 'enter ACTOR left|right|center [slide|fade [SECONDS]|none]'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    put("stories/t.story", "story 7\nconversation Start\nA: hello\n" + k.body + "\n");
    auto r = script::build(dir_);
    EXPECT_NE(std::find(r.errors.begin(), r.errors.end(), k.problem), r.errors.end()) << ::testing::PrintToString(r.errors);
  }
}

// Compiles one script that uses the staging directives and reads the generated JSON back, checking
// first the kind and order of the nodes and then the fields that the optional words set. Every
// asset the script names has to exist, or the build would stop with the errors of the test above.
TEST_F(ScriptFolder, StagingDirectivesBecomeTheirNodes) {
  fs::create_directories(dir_ / "resources" / "Actors");
  fs::create_directories(dir_ / "resources" / "Story" / "Backgrounds");
  fs::create_directories(dir_ / "resources" / "Story" / "Music");
  fs::create_directories(dir_ / "resources" / "Audio");
  put("resources/Actors/Mina.json", R"({"object": {"name": "Mina"}})");
  put("resources/Actors/Mina_Happy.sprite.json", R"({"size": [1, 1]})");
  put("resources/Story/Backgrounds/Cafe.sprite.json", R"({"size": [1, 1]})");
  put("resources/Story/Music/Night.clip.json", R"({"length": 1})");
  put("resources/Audio/Story.mixer.json", R"({"parameters": {}, "groups": [], "snapshots": {"Muffled": {}}})");
  fs::create_directories(dir_ / "resources" / "Story" / "Beeps");
  put("resources/Story/Beeps/Low.clip.json", R"({"length": 0.03})");
  // The speaker line stands before the conversation and makes no node. Its beep shows up later, on
  // the dialogue node of the line A speaks. The nine directives after the conversation line give
  // nine nodes in the same order.
  put("stories/t.story",
      "story 7\nspeaker A beep Low\nconversation Start\nenter Mina right fade 0.5\nexpression Mina Happy at once\nflip Mina\n"
      "background Cafe fade transparent nowait\nchange music Night 2\nmix Muffled 1\nexit all slide nowait\n"
      "scene Tutorial async\nA: hello\n");
  auto r = script::build(dir_);
  ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors);
  // The number in "story 7" names the output file, Story7.json.
  auto doc = nlohmann::json::parse(r.files.at("resources/Stories/Story7.json"));
  std::vector<std::string> types;
  // The first child of the root object is the conversation Start and its children are the nodes.
  // The node's own type is the first component of each; any helper component comes after it.
  for (auto& child : doc["object"]["children"][0]["children"]) types.push_back(child["components"][0]["type"]);
  EXPECT_EQ(types, (std::vector<std::string>{"EnterActorNode", "ChangeActorImageNode", "FlipActorFacingNode",
                                             "SetBackgroundTransparent", "ChangeMusic", "ChangeAudioSnapshotNode",
                                             "ExitAllActorsNode", "LoadSceneNode", "DialogueNode"}));
  auto& nodes = doc["object"]["children"][0]["children"];
  // The side is stored as a number, and "right" is 1.
  EXPECT_EQ(nodes[0]["components"][0]["destination"], 1);
  EXPECT_EQ(nodes[0]["components"][0]["fade_in_time"], 0.5);
  // "at once" switches the fade off. In the same way "nowait" on the background and on the exit
  // turns their waiting fields false, and "async" on the scene turns its loading field true.
  EXPECT_EQ(nodes[1]["components"][0]["fade_in_new_image"], false);
  EXPECT_EQ(nodes[3]["components"][0]["wait_for_all_fading"], false);
  // The clip sits on the second component of the music node, not on ChangeMusic itself, hence
  // index 1.
  EXPECT_EQ(nodes[4]["components"][1]["clip"], "Story/Music/Night");
  EXPECT_EQ(nodes[6]["components"][0]["wait_for_actors_to_exit"], false);
  EXPECT_EQ(nodes[7]["components"][0]["async_loading"], true);
  EXPECT_EQ(nodes[8]["components"][0]["talking_beeps"], "Story/Beeps/Low");
}

// Row numbers must follow a line's text and not its position. Numbered by position, the second
// script would give "new" the number "first" had and "first" the number "second" had, and
// translations stored under those numbers would then belong to the wrong lines.
TEST_F(ScriptFolder, InsertingALineRenumbersNoOtherLine) {
  put("stories/t.story", "story 7\nconversation Start\nA: first\nA: second\n");
  ASSERT_TRUE(build_and_write().ok());
  // Reads the table from disk on each call, so it sees what the latest write left. It looks rows
  // up by their English text and gives "missing" when there is none.
  auto number_of = [&](const std::string& english) {
    auto table = nlohmann::json::parse(*read_file(dir_ / "resources/LocalizeText/LocalizeMonkey.json"));
    for (auto& row : table["Data"])
      if (row["English"] == english) return row["ID"].get<std::string>();
    return std::string("missing");
  };
  // Both numbers have to be taken before the second build rewrites the table.
  std::string first = number_of("first"), second = number_of("second");
  put("stories/t.story", "story 7\nconversation Start\nA: new\nA: first\nA: in between\nA: second\n");
  ASSERT_TRUE(build_and_write().ok());
  EXPECT_EQ(number_of("first"), first);
  EXPECT_EQ(number_of("second"), second);
  EXPECT_NE(number_of("new"), "missing");
  EXPECT_NE(number_of("new"), first);
  EXPECT_NE(number_of("in between"), second);
  // The game's own rows stay as they were.
  EXPECT_EQ(number_of("Touch to start"), "1");
}

// --- whole stories from the committed scripts -----------------------------------------------------------------

StoryRunResult play(StoryRunOptions options, const std::string& locale = "en") {
  // Each run gets a new engine on the committed content, and the locale is set before the story
  // starts. The story state outlives the engine object, so it is reset once the result has been
  // taken; otherwise stats and language would carry over into the next story played in this
  // process.
  cadence::testing::TestEngine engine(CADENCE_CONTENT_DIR, 77);
  engine->app().set_system_locale(locale);
  auto r = run_story(*engine, options);
  reset_story_state();
  return r;
}

TEST(StoryTranscripts, TheOpeningOfStory201) {
  StoryRunOptions o;
  o.story = 201;
  auto r = play(o);
  EXPECT_EQ(r.end, StoryRunResult::End::Finished) << r.to_text();
  EXPECT_EQ(r.transcript, (std::vector<std::string>{
                              "The city wakes to a bass line only you can hear.",
                              "<b>Mina</b>: Morning! Did you hear that beat?",
                              "<b>Coach</b>: Every step on the beat, Mina. Every single one.",
                              "<b>Mina</b>: Then let's run.",
                              "<b>Coach</b>: Your rhythm is 2 now. Keep it up.",
                              "<b>Mina</b>: <b>Always.</b>",
                          }));
  // "items:" with nothing after it is an empty inventory. It comes last, after the stats.
  EXPECT_EQ(r.stats, (std::vector<std::string>{"rhythm = 2", "items:"}));
  EXPECT_EQ(r.next_scene, "Tutorial");
}

// Matches by substring, so a piece may stop early: "Mina(left" accepts any picture of hers on that
// side.
bool any_has(const std::vector<std::string>& lines, const std::string& piece) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; });
}

TEST(StoryTranscripts, TheWrittenStoriesStageTheirCastPicturesAndMusic) {
  struct Case {
    int story;
    std::vector<int> choices;
    std::vector<std::string> seen;
  };
  // The middle field holds the answers to the story's choices, which only story 1 needs. The space
  // after "Backgrounds/Cafe " is deliberate: without it the piece would also match CafeNight, and
  // the daytime picture would go unchecked.
  std::vector<Case> cases = {
      {201, {}, {"Mina(left Story/Actors/Mina_Normal)", "Mina(left Story/Actors/Mina_Happy)",
                 "Mina(left Story/Actors/Mina_Surprised flipped)", "background: Story/Backgrounds/Street",
                 "music: Story/Music/Cafe"}},
      {202, {}, {"Jun(right", "Story/Actors/Jun_Happy", "background: Story/Backgrounds/Rooftop",
                 "foreground: Story/Images/Rain", "music: Story/Music/Tension"}},
      {203, {}, {"Sora(center", "Sora(left Story/Actors/Sora_Sad)", "background: Story/Backgrounds/Studio",
                 "music: Story/Music/Night"}},
      {1, {0}, {"Owner(right Story/Actors/Owner_Normal)", "Mina(left", "Owner(right Story/Actors/Owner_Happy)",
                "background: Story/Backgrounds/Cafe ", "background: Story/Backgrounds/CafeNight", "music: Story/Music/Cafe",
                "music: Story/Music/Night"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.story);
    StoryRunOptions o;
    o.story = k.story;
    o.choices = k.choices;
    auto r = play(o);
    ASSERT_EQ(r.end, StoryRunResult::End::Finished) << r.to_text();
    // Each piece has to appear somewhere in the staging; the order in which they appear is not
    // checked.
    for (const std::string& piece : k.seen) EXPECT_TRUE(any_has(r.staging, piece)) << piece;
  }
}

TEST(StoryTranscripts, StatsAreQuotedInTheLinesOfEachKind) {
  struct Case {
    int story;
    std::string last;
  };
  // One story for each kind of stat: a number in 201, a true or false value in 202, shown as
  // "True", and a text in 203.
  for (const Case& k : std::vector<Case>{{201, "<b>Coach</b>: Your rhythm is 2 now. Keep it up."},
                                         {202, "<b>Jun</b>: Confident? True."},
                                         {203, "<b>Sora</b>: Sora is ready."}}) {
    SCOPED_TRACE(k.story);
    StoryRunOptions o;
    o.story = k.story;
    auto r = play(o);
    EXPECT_NE(std::find(r.log.begin(), r.log.end(), k.last), r.log.end()) << r.to_text();
  }
}

TEST(StoryTranscripts, EveryOpeningEndsWithEveryBotThatPlays) {
  for (int story : {201, 202, 203, 1})
    for (std::string bot : {"advance", "autoplay"}) {
      SCOPED_TRACE(std::to_string(story) + " " + bot);
      StoryRunOptions o;
      o.story = story;
      // No answers are prepared here, so in story 1, which has a choice, the bot has to get past
      // it by itself.
      o.bot = bot;
      auto r = play(o);
      EXPECT_EQ(r.end, StoryRunResult::End::Finished) << r.to_text();
      EXPECT_GE(r.log.size(), 4u);
      // The openings lead into the tutorial; the first episode back to the hub. Each staged its cast, which has
      // left by the end.
      EXPECT_TRUE(r.error.empty()) << r.error;
      EXPECT_EQ(r.next_scene, story == 1 ? "Hub" : "Tutorial");
    }
}

TEST(StoryTranscripts, Episode1BranchesOnTheOrder) {
  struct Case {
    int answer;
    std::vector<std::string> tail;  // the lines after the choice
    std::string order_stat, coins;
  };
  // The answer is the index of the option in the offered list: 0 is the cocoa, 1 the iced coffee,
  // 2 nothing. They leave 2, 1 and 3 coins. Expected lines that stop at "rolled a " are prefixes,
  // because the number rolled is left open.
  std::vector<Case> cases = {
      {0, {"<b>Owner</b>: Cocoa it is. Here, you dropped this key.", "<b>Owner</b>: You have 2 coins left and rolled a ",
           "<b>Mina</b>: I will bring the key back tomorrow."}, "order = \"cocoa\"", "coins = 2"},
      {1, {"<b>Owner</b>: One iced coffee. Careful, it keeps its own tempo.", "<b>Mina</b>: coffee? Good choice, I think.",
           "<b>Owner</b>: You have 1 coins left and rolled a ", "The lights go down. The floor keeps the beat without you."},
       "order = \"coffee\"", "coins = 1"},
      {2, {"<b>Mina</b>: Just the music for me.", "<b>Mina</b>: nothing? Good choice, I think.",
           "<b>Owner</b>: You have 3 coins left and rolled a ", "The lights go down. The floor keeps the beat without you."},
       "order = \"nothing\"", "coins = 3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    StoryRunOptions o;
    o.story = 1;
    o.choices = {k.answer};
    auto r = play(o);
    ASSERT_EQ(r.end, StoryRunResult::End::Finished) << r.to_text();
    ASSERT_EQ(r.choices.size(), 1u);
    // The owner was met, so the secret menu is hidden: three answers.
    EXPECT_EQ(r.choices[0].offered, (std::vector<std::string>{"Hot cocoa", "Iced coffee", "Nothing, thanks"}));
    EXPECT_EQ(r.choices[0].banner, "What will you order?");
    // Asks for at least four lines ahead of the tail. It also keeps the subtraction below from
    // reaching before the start of the log.
    ASSERT_GE(r.log.size(), 4 + k.tail.size());
    std::vector<std::string> tail(r.log.end() - static_cast<long>(k.tail.size()), r.log.end());
    for (size_t i = 0; i < tail.size(); ++i)
      EXPECT_TRUE(tail[i].starts_with(k.tail[i])) << tail[i] << " / " << k.tail[i];
    EXPECT_NE(std::find(r.stats.begin(), r.stats.end(), k.order_stat), r.stats.end());
    EXPECT_NE(std::find(r.stats.begin(), r.stats.end(), k.coins), r.stats.end());
    EXPECT_EQ(r.stats.back(), "items:");  // the key was given and given back
  }
}

TEST(StoryTranscripts, KoreanNamesAndLinesComeFromTheGameTable) {
  StoryRunOptions o;
  o.story = 201;
  // The run's locale stays "en", so the Korean text can only come from this option.
  o.language = "Korean";
  auto r = play(o);
  ASSERT_EQ(r.end, StoryRunResult::End::Finished) << r.to_text();
  ASSERT_GE(r.log.size(), 2u);
  EXPECT_EQ(r.log[1], "<b>미나</b>: 좋은 아침! 저 비트 들었어?");
}

TEST(StoryTranscripts, ANodeNothingAdvancesIsReportedByItsPath) {
  StoryRunOptions o;
  o.story = 202;
  // With no bot pressing on, the first line of dialogue waits for input that never comes, and the
  // run gives up after stall_seconds instead of hanging. The path reads story, conversation, node.
  o.bot = "none";
  o.stall_seconds = 2;
  auto r = play(o);
  EXPECT_EQ(r.end, StoryRunResult::End::Stalled);
  EXPECT_EQ(r.stalled_at, "Story202/Start/004");  // the first line, after the staging of the scene
}

}  // namespace
}  // namespace cadence::story
