// Scripted input: the text form, its error messages, and what a headless run sees frame by frame.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/input_script.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

// Events come out sorted by frame and, within a frame, in the order they were written: frame 3
// gives press, click, tap although the line for frame 9 stands between the last two. Comments,
// blank lines, indentation and key case are lost on parsing, so the round trip holds for the
// events and not for the original text.
TEST(InputScript, TextFormRoundTripsInFrameOrder) {
  const std::string written =
      "# a recorded run\n"
      "\n"
      "12 tap c\n"
      "  3 press LeftShift   # held for a while\n"
      "3 click 10.5 -4\n"
      "9 release LeftShift\n"
      "3 tap Space\n"
      "40 quit\n";
  InputScript script = InputScript::parse(written, "run.txt");
  using A = InputScript::Action;
  // Click and quit name no key, yet equality compares the key too, so both must carry Key::A.
  const std::vector<InputScript::Event> expected = {
      {3, A::Press, Key::LeftShift, {}, {}}, {3, A::Click, Key::A, {10.5f, -4}, {}}, {3, A::Tap, Key::Space, {}, {}},
      {9, A::Release, Key::LeftShift, {}, {}}, {12, A::Tap, Key::C, {}, {}}, {40, A::Quit, Key::A, {}, {}},
  };
  EXPECT_EQ(script.events(), expected);
  EXPECT_EQ(script.last_frame(), 40);
  const std::string text = script.text();
  EXPECT_EQ(text,
            "3 press LeftShift\n3 click 10.5 -4\n3 tap Space\n9 release LeftShift\n12 tap C\n40 quit\n");
  // Writing the events out and parsing them again must give equal events, so text() may not drop a
  // field or round the click's 10.5.
  EXPECT_EQ(InputScript::parse(text).events(), expected);
  // With no events the last frame is -1, a number that no line can name because negative frames
  // are refused.
  EXPECT_EQ(InputScript::parse("").last_frame(), -1);
}

// Frames are written from 300 down to 1, each with a press before its release. A sort that did not
// keep equal frames in order could put a release first and leave the key held.
TEST(InputScript, AFileInAnyOrderComesOutInFrameOrderKeepingTheOrderWithinAFrame) {
  std::string text;
  for (int frame = 300; frame > 0; --frame)
    text += std::to_string(frame) + " press C\n" + std::to_string(frame) + " release C\n";
  const InputScript script = InputScript::parse(text);
  const auto& events = script.events();
  ASSERT_EQ(events.size(), 600u);
  for (size_t i = 0; i < events.size(); ++i) {
    // Two events per frame: indices 0 and 1 belong to frame 1, and 598 and 599 to frame 300.
    EXPECT_EQ(events[i].frame, static_cast<int>(i / 2 + 1));
    EXPECT_EQ(events[i].action, i % 2 ? InputScript::Action::Release : InputScript::Action::Press);
  }
}

TEST(InputScript, ABadLineNamesTheSourceAndTheLine) {
  struct Case {
    const char* line;
    const char* what;
  };
  // A word such as "up" fails as a number, while nan and inf are read as numbers and then refused
  // as positions. Being finite is not enough either, as -1e30 shows. The message repeats the
  // coordinates as they were written.
  const Case cases[] = {
      {"x tap C", "\"x\" is not a frame number"},
      {"-1 tap C", "\"-1\" is not a frame number"},
      {"3", "an action must follow the frame"},
      {"3 tap", "\"tap\" takes one key"},
      {"3 press C Z", "\"press\" takes one key"},
      {"3 release Enter", "unknown key \"Enter\""},
      {"3 click 10", "\"click\" takes two numbers, X and Y"},
      {"3 click 10 up", "\"click\" takes two numbers, X and Y"},
      {"3 click 1e9 nan", "\"click\" at 1e9 nan is not a position on a screen"},
      {"3 click 10 inf", "\"click\" at 10 inf is not a position on a screen"},
      {"3 click -1e30 5", "\"click\" at -1e30 5 is not a position on a screen"},
      {"3 quit now", "\"quit\" takes nothing"},
      {"3 pointer-down 10", "\"pointer-down\" takes two numbers, X and Y"},
      {"3 pointer-move 10 inf", "\"pointer-move\" at 10 inf is not a position on a screen"},
      {"3 pointer-up C", "\"pointer-up\" takes two numbers, X and Y"},
      {"3 pointer-leave 4 5", "\"pointer-leave\" takes nothing"},
      {"3 jump C", "unknown action \"jump\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad line is the third, after a comment and an empty line.
    std::string text = "# header\n\n" + std::string(c.line) + "\n4 tap C\n";
    try {
      (void)InputScript::parse(text, "replay.txt");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "replay.txt: line 3: " + std::string(c.what));
    }
  }
  try {
    (void)InputScript::load("/nonexistent/cadence/replay.txt");
    ADD_FAILURE() << "a missing file was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/cadence/replay.txt"), std::string::npos) << e.what();
  }
}

namespace {
// Writes down what the game sees of C, Z and the pointer in each frame.
class InputProbe : public Component {
 public:
  std::vector<std::string> frames;
  void update() override {
    const Input& in = engine().input();
    // The order of the checks matters: key() is also true in the frame a key goes down, so "held"
    // is tried last. A frame with both a press and a release reads "down".
    auto key = [&](Key k) {
      return std::string(in.key_down(k) ? "down" : in.key_up(k) ? "up" : in.key(k) ? "held" : "-");
    };
    std::string pointer = in.pointer_down() ? "down" : in.pointer_up() ? "up" : "-";
    if (in.pointer_down())
      pointer += "@" + std::to_string(int(in.pointer_position().x)) + "," + std::to_string(int(in.pointer_position().y));
    frames.push_back("C " + key(Key::C) + " Z " + key(Key::Z) + " P " + pointer);
  }
};
}  // namespace

TEST(InputScript, HeadlessRunSeesTapsForOneFrameAndStopsAtQuit) {
  TestEngine e;
  auto& probe = e->create_object("probe").add_component<InputProbe>();
  InputScript script = InputScript::parse("1 tap C\n2 press Z\n4 release Z\n3 click 10 20\n6 quit\n");
  HeadlessDriver driver(*e, &script);
  // The limit of 100 is never reached, and the return value counts the frames that were run.
  EXPECT_EQ(driver.run(100), 6);  // frames 0 to 5; the quit frame is not run
  EXPECT_TRUE(e->app().quit_requested());
  // One row per frame, starting at frame 0. The tap of C in frame 1 shows its release in frame 2,
  // beside Z's press, and the click of frame 3 lets go in frame 4 in the same way.
  EXPECT_EQ(probe.frames, (std::vector<std::string>{
                              "C - Z - P -",
                              "C down Z - P -",
                              "C up Z down P -",
                              "C - Z held P down@10,20",
                              "C - Z up P up",
                              "C - Z - P -",
                          }));
  // After the quit a further run returns 0 and updates nothing, so the probe's list does not grow.
  EXPECT_EQ(driver.run(10), 0);
  EXPECT_EQ(probe.frames.size(), 6u);
}

TEST(InputScript, APointerHeldDownStaysDownUntilLetGoAndAMoveRestsOverTheWindow) {
  const std::string written = "2 pointer-down 10 20\n4 pointer-move 30 20\n6 pointer-up 30 20\n7 pointer-leave\n";
  InputScript script = InputScript::parse(written);
  EXPECT_EQ(script.text(), written);
  TestEngine e;
  struct Probe : Component {
    std::vector<std::string> frames;
    void update() override {
      const Input& in = engine().input();
      // Unlike InputProbe, this one writes the x position in each frame, so a position that stays
      // after the release or the leave is visible.
      frames.push_back(std::string(in.pointer_down() ? "down" : in.pointer_up() ? "up" : in.pointer_held() ? "held" : "-") +
                       (in.pointer_hovering() ? " over " : " ") + std::to_string(int(in.pointer_position().x)));
    }
  };
  auto& probe = e->create_object("probe").add_component<Probe>();
  HeadlessDriver driver(*e, &script);
  // There is no quit in this script, so the limit ends the run after frames 0 to 8. Frames 3 and 5
  // have no events and must repeat the held state; the leave in frame 7 ends the hovering but
  // keeps x at 30.
  driver.run(9);
  // A press alone never hovers (a touch has nothing to rest on); the move does, until the pointer leaves.
  EXPECT_EQ(probe.frames, (std::vector<std::string>{"- 0", "- 0", "down 10", "held 10", "held over 30", "held over 30",
                                                    "up over 30", "- 30", "- 30"}));
}
