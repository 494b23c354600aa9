/*
 * Checks how raw key and pointer events become per-frame state in Input. Events are queued as they
 * arrive and take effect at the next begin_frame(), so the tests queue events, begin a frame and
 * then read the down, held and up flags. A release that arrives in the same frame as its press is
 * shown one frame later, which keeps a quick tap visible. The later tests add named buttons on top
 * of the keys, read from a JSON map, and check what is logged for unknown names and bad entries.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/input.h"

using namespace cadence;

namespace {

// One frame's view of a key, for comparing whole sequences at once.
struct KeyFrame {
  // The flags are not exclusive: held is also true in the frame of the press, and up can join both
  // when an earlier tap ends in the frame of a new press.
  bool down, held, up;
  friend bool operator==(const KeyFrame&, const KeyFrame&) = default;
  // Lets a failed comparison print the flags by name.
  friend std::ostream& operator<<(std::ostream& o, const KeyFrame& f) {
    return o << "{down " << f.down << " held " << f.held << " up " << f.up << "}";
  }
};

// Begins a new frame before each reading, so events queued by the caller show up in the first
// entry. The input is left in the last frame read, and a second call carries on from there.
std::vector<KeyFrame> run_frames(Input& in, Key key, int frames) {
  std::vector<KeyFrame> out;
  for (int i = 0; i < frames; ++i) {
    in.begin_frame();
    out.push_back({in.key_down(key), in.key(key), in.key_up(key)});
  }
  return out;
}

constexpr KeyFrame kIdle{false, false, false}, kDown{true, true, false}, kHeld{false, true, false},
    kUp{false, false, true};

}  // namespace

TEST(InputKeys, NamesRoundTripAndParseIgnoringCase) {
  // Key values must run from 0 to key_count - 1 without gaps, since each number in that range is
  // cast to a key and needs a name that leads back to it.
  for (int i = 0; i < key_count; ++i) {
    Key k = static_cast<Key>(i);
    ASSERT_FALSE(key_name(k).empty()) << i;
    EXPECT_EQ(key_from_name(key_name(k)), k) << key_name(k);
  }
  struct Case { const char* name; std::optional<Key> key; };
  // Only case is forgiven. The name must match as a whole, with no trimming, and there are no
  // aliases: "Enter" is not Return and "0" is not Num0.
  const Case cases[] = {
      {"C", Key::C}, {"z", Key::Z}, {"Return", Key::Return}, {"space", Key::Space}, {"ESCAPE", Key::Escape},
      {"Num0", Key::Num0}, {"Num9", Key::Num9}, {"F1", Key::F1}, {"F12", Key::F12}, {"LeftShift", Key::LeftShift},
      {"LeftControl", Key::LeftControl}, {"UpArrow", Key::UpArrow}, {"Backspace", Key::Backspace},
      {"Tab", Key::Tab}, {"", std::nullopt}, {"F13", std::nullopt}, {"CC", std::nullopt},
      {"Enter", std::nullopt}, {"0", std::nullopt}, {" C", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << '"' << c.name << '"';
  // A value outside the range of keys gives an empty name.
  EXPECT_EQ(key_name(static_cast<Key>(250)), "");
}

// Were both events applied in one frame, the key would end up released and a reader of the held
// state would miss the tap. The release therefore waits for the second frame.
TEST(InputKeys, TapInsideOneFrameIsDownThenUp) {
  Input in;
  in.press(Key::C);
  in.release(Key::C);
  EXPECT_EQ(run_frames(in, Key::C, 3), (std::vector<KeyFrame>{kDown, kUp, kIdle}));
}

TEST(InputKeys, HeldKeyIsDownOnceThenHeldUntilReleased) {
  Input in;
  in.press(Key::Z);
  auto frames = run_frames(in, Key::Z, 3);
  in.release(Key::Z);
  auto after = run_frames(in, Key::Z, 2);
  frames.insert(frames.end(), after.begin(), after.end());
  EXPECT_EQ(frames, (std::vector<KeyFrame>{kDown, kHeld, kHeld, kUp, kIdle}));
}

// Two taps before one frame merge into a single down, with a single up in the next frame. The
// second tap is not saved for later, which would delay the input.
TEST(InputKeys, PressesAndReleasesWithinOneFrameAreOneTap) {
  Input in;
  for (int i = 0; i < 2; ++i) {
    in.press(Key::X);
    in.release(Key::X);
  }
  in.press(Key::C);  // another key is not held back by X's burst
  in.begin_frame();
  EXPECT_TRUE(in.key_down(Key::X));
  EXPECT_TRUE(in.key_down(Key::C));
  // The frame begun above already showed X going down, so this sequence starts at the up.
  EXPECT_EQ(run_frames(in, Key::X, 2), (std::vector<KeyFrame>{kUp, kIdle}));
}

TEST(InputKeys, TapsOnEveryFrameNeverFallBehind) {
  // A tap per frame for 400 frames, as a fast hand on a real keyboard can deliver: each is seen in the frame it
  // arrived in, the last one's release in the frame after.
  Input in;
  constexpr KeyFrame kTapAgain{true, true, true};  // the last tap's release, then this frame's press
  for (int frame = 0; frame < 400; ++frame) {
    in.press(Key::Z);
    in.release(Key::Z);
    // Two events arrive per frame, so a queue that let out one per frame would fall further behind
    // each time. Here only the release is carried over, and by one frame; frame 0 has no earlier
    // tap to end, so it shows a plain down.
    in.begin_frame();
    ASSERT_EQ((KeyFrame{in.key_down(Key::Z), in.key(Key::Z), in.key_up(Key::Z)}), frame == 0 ? kDown : kTapAgain)
        << "frame " << frame;
  }
  EXPECT_EQ(run_frames(in, Key::Z, 2), (std::vector<KeyFrame>{kUp, kIdle}));
}

// The last event decides whether the release is carried over: press, release, press ends pressed,
// so no up appears until the key is really let go.
TEST(InputKeys, APressAfterATapWithinOneFrameKeepsTheKeyDown) {
  Input in;
  in.press(Key::A);
  in.release(Key::A);
  in.press(Key::A);
  EXPECT_EQ(run_frames(in, Key::A, 2), (std::vector<KeyFrame>{kDown, kHeld}));
  in.release(Key::A);
  EXPECT_EQ(run_frames(in, Key::A, 2), (std::vector<KeyFrame>{kUp, kIdle}));
}

TEST(InputKeys, RepeatedPressesAndStrayReleasesChangeNothing) {
  Input in;
  // The stray release is queued ahead of the press and must neither show as an up nor cancel that
  // press.
  in.release(Key::A);  // not held: no up
  in.press(Key::A);
  in.begin_frame();
  EXPECT_TRUE(in.key_down(Key::A));
  EXPECT_FALSE(in.key_up(Key::A));
  in.press(Key::A);  // key repeat while held: no second down
  EXPECT_EQ(run_frames(in, Key::A, 2), (std::vector<KeyFrame>{kHeld, kHeld}));
}

TEST(InputKeys, EventsWaitForTheNextFrame) {
  Input in;
  in.begin_frame();
  in.press(Key::Space);
  EXPECT_FALSE(in.key(Key::Space));  // queued, not applied mid-frame
  EXPECT_EQ(run_frames(in, Key::Space, 1), std::vector<KeyFrame>{kDown});
}

TEST(InputKeys, AnyKeyCountsKeysAndThePointer) {
  Input in;
  in.begin_frame();
  EXPECT_FALSE(in.any_key_down());
  EXPECT_FALSE(in.any_key());
  in.press(Key::F5);
  in.begin_frame();
  EXPECT_TRUE(in.any_key_down());
  in.begin_frame();
  EXPECT_FALSE(in.any_key_down());
  // any_key_down() covers the frame of a press, while any_key() stays true for as long as
  // something is held.
  EXPECT_TRUE(in.any_key());
  in.release(Key::F5);
  in.begin_frame();
  EXPECT_FALSE(in.any_key());
  in.pointer_press({3, 4});
  in.begin_frame();
  EXPECT_TRUE(in.any_key_down());
  EXPECT_TRUE(in.any_key());
}

// What is held gets a normal up in the next frame, so code waiting for a release still sees one. B
// was queued but never applied, so it shows neither a press nor a release.
TEST(InputKeys, ReleaseAllLetsGoOfEverythingNextFrame) {
  Input in;
  in.press(Key::LeftShift);
  in.pointer_press({10, 20});
  in.begin_frame();
  in.press(Key::B);  // queued before focus was lost: dropped
  in.release_all();
  in.begin_frame();
  EXPECT_TRUE(in.key_up(Key::LeftShift));
  EXPECT_TRUE(in.pointer_up());
  EXPECT_FALSE(in.key(Key::B));
  EXPECT_FALSE(in.any_key());
  // Letting go has no position of its own, so the pointer stays where it was.
  EXPECT_EQ(in.pointer_position(), (Vec2{10, 20}));
}

// The frame of the press reports the position of the press, so a click lands where it was made.
// The release waits a frame and brings its own position; the moves to (1, 1) and (110, 210) are
// never seen.
TEST(InputPointer, ClickInsideOneFrameIsDownThenUpAtItsPositions) {
  Input in;
  in.pointer_move({1, 1});
  in.pointer_press({100, 200});
  in.pointer_move({110, 210});
  in.pointer_release({120, 220});
  in.begin_frame();
  EXPECT_TRUE(in.pointer_down());
  EXPECT_TRUE(in.pointer_held());
  EXPECT_FALSE(in.pointer_up());
  EXPECT_EQ(in.pointer_position(), (Vec2{100, 200}));
  EXPECT_EQ(in.pointer_presses(), std::vector<Vec2>{(Vec2{100, 200})});
  in.begin_frame();
  EXPECT_FALSE(in.pointer_down());
  EXPECT_FALSE(in.pointer_held());
  EXPECT_TRUE(in.pointer_up());
  EXPECT_EQ(in.pointer_position(), (Vec2{120, 220}));
  // The list of presses covers one frame and is empty again in the next.
  EXPECT_TRUE(in.pointer_presses().empty());
  in.begin_frame();
  EXPECT_FALSE(in.pointer_up());
}

TEST(InputPointer, MovesFollowWhileHeld) {
  Input in;
  in.pointer_press({5, 5});
  in.begin_frame();
  in.pointer_move({6, 7});
  // Of several moves in a frame the last one counts, so (6, 7) is never reported.
  in.pointer_move({8, 9});
  in.begin_frame();
  EXPECT_TRUE(in.pointer_held());
  EXPECT_FALSE(in.pointer_down());
  EXPECT_EQ(in.pointer_position(), (Vec2{8, 9}));
}

TEST(InputPointer, ButtonsAreToldApartAndOnlyThePrimaryClicksTheInterface) {
  // Each frame's view of the three buttons, after the events queued before it.
  struct Step {
    std::vector<std::pair<bool, PointerButton>> events;  // press (true) or release, in order
    bool primary_down, secondary_down, secondary_held, secondary_up, middle_down;
    size_t presses;  // presses handed to the event system
  };
  using enum PointerButton;
  // In step 2 the secondary button is pressed and released at once, so its up appears in step 3,
  // where nothing new is queued. The middle button goes down in that same step 2 and is not held
  // back. The presses column is 1 only in step 1, the one with a primary press.
  const Step steps[] = {
      {{{true, Secondary}}, false, true, true, false, false, 0},
      {{{false, Secondary}, {true, Primary}}, true, false, false, true, false, 1},
      {{{true, Secondary}, {false, Secondary}, {true, Middle}}, false, true, true, false, true, 0},  // a tap
      {{}, false, false, false, true, false, 0},
      {{}, false, false, false, false, false, 0},
  };
  Input in;
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(frame++);
    for (auto [press, button] : s.events) {
      if (press)
        in.pointer_press({50, 60}, button);
      else
        in.pointer_release({50, 60}, button);
    }
    in.begin_frame();
    EXPECT_EQ(in.pointer_button_down(Primary), s.primary_down);
    // pointer_down() without a button means the primary one, so both calls must agree in each
    // step.
    EXPECT_EQ(in.pointer_down(), s.primary_down);
    EXPECT_EQ(in.pointer_button_down(Secondary), s.secondary_down);
    EXPECT_EQ(in.pointer_button(Secondary), s.secondary_held);
    EXPECT_EQ(in.pointer_button_up(Secondary), s.secondary_up);
    EXPECT_EQ(in.pointer_button_down(Middle), s.middle_down);
    EXPECT_EQ(in.pointer_presses().size(), s.presses);
  }
  EXPECT_TRUE(in.pointer_held());  // the primary press of frame 1 was never released
  EXPECT_TRUE(in.pointer_button(Middle));
  EXPECT_TRUE(in.any_key());
  in.release_all();
  in.begin_frame();
  EXPECT_FALSE(in.pointer_button(Middle));
  EXPECT_TRUE(in.pointer_button_up(Middle));
  EXPECT_FALSE(in.pointer_held());
}

// Gives each test the button map of the content folder. The log is declared before the input,
// which takes its address, so it is built first and destroyed last.
class InputButtons : public testing::Test {
 protected:
  void SetUp() override {
    log_.set_stderr_silenced(true);
    // A fatal failure here keeps the test body from running without a map.
    ASSERT_TRUE(in_.load_buttons_file(std::filesystem::path(CADENCE_CONTENT_DIR) / "input.json"));
  }
  Log log_;
  Input in_{&log_};
};

TEST_F(InputButtons, ContentMapGivesSubmitAndCancel) {
  in_.press(Key::Space);
  in_.begin_frame();
  EXPECT_TRUE(in_.button_down("Submit"));
  EXPECT_TRUE(in_.button("Submit"));
  EXPECT_FALSE(in_.button("Cancel"));
  in_.press(Key::Escape);
  // Space is let go in the frame that presses Escape, so Submit is free again and the Return that
  // follows counts as a new press.
  in_.release(Key::Space);
  in_.begin_frame();
  EXPECT_TRUE(in_.button_up("Submit"));
  EXPECT_TRUE(in_.button_down("Cancel"));
  in_.press(Key::Return);
  in_.begin_frame();
  EXPECT_TRUE(in_.button_down("Submit"));
}

// A button's down and up come from its keys taken together: down when the first is pressed, up
// when the last is let go. With Return and Space overlapping, Submit has one press and one
// release.
TEST_F(InputButtons, AButtonStaysPressedWhileAnyOfItsKeysIsHeld) {
  in_.press(Key::Return);
  in_.begin_frame();
  ASSERT_TRUE(in_.button_down("Submit"));
  in_.press(Key::Space);  // a second key of a button already held is no new press
  in_.begin_frame();
  EXPECT_FALSE(in_.button_down("Submit"));
  in_.release(Key::Return);  // still held through Space
  in_.begin_frame();
  EXPECT_FALSE(in_.button_up("Submit"));
  EXPECT_TRUE(in_.button("Submit"));
  in_.release(Key::Space);
  in_.begin_frame();
  EXPECT_TRUE(in_.button_up("Submit"));
  EXPECT_FALSE(in_.button("Submit"));
}

// Buttons follow the same rule as keys: the release of a tap comes one frame late and may share
// that frame with the next press.
TEST_F(InputButtons, TapOfAButtonKeyIsSeenAsAPress) {
  in_.press(Key::Return);
  in_.release(Key::Return);
  in_.begin_frame();
  EXPECT_TRUE(in_.button_down("Submit"));
  in_.press(Key::Return);  // tapped again in the next frame: up from the first tap, down for this one
  in_.release(Key::Return);
  in_.begin_frame();
  EXPECT_TRUE(in_.button_up("Submit"));
  EXPECT_TRUE(in_.button_down("Submit"));
  in_.begin_frame();
  EXPECT_TRUE(in_.button_up("Submit"));
  EXPECT_FALSE(in_.button_down("Submit"));
  in_.begin_frame();
  EXPECT_FALSE(in_.button_up("Submit"));
}

TEST_F(InputButtons, UnknownButtonReadsFalseAndIsLoggedOnce) {
  LogCapture capture(log_);
  in_.press(Key::Space);
  in_.begin_frame();
  EXPECT_FALSE(in_.button_down("Jump"));
  EXPECT_FALSE(in_.button("Jump"));
  EXPECT_FALSE(in_.button_up("Jump"));
  EXPECT_FALSE(in_.button("submit"));  // names are exact
  // Three queries for "Jump" give one line, whichever function asks. "submit" is a different
  // unknown name and gets a line of its own.
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Input button \"Jump\" is not defined",
                                                        "Input button \"submit\" is not defined"}));
}

TEST_F(InputButtons, BadMapEntriesAreLoggedWithTheSourceAndSkipped) {
  LogCapture capture(log_);
  // Three faults, three warnings: the unknown key "Enterr", the number 5 in a list of names, and
  // "Fire" given as a string instead of a list. Submit keeps its valid key Return, and "x" is
  // accepted in lower case.
  auto map = nlohmann::json::parse(R"({"Submit": ["Return", "Enterr", 5], "Fire": "C", "Jump": ["x"]})");
  // False reports that something in the map was wrong, not that the map was refused: its good
  // entries are in use below.
  EXPECT_FALSE(in_.load_buttons(map, "content/test-input.json"));
  EXPECT_EQ(capture.count(LogLevel::Warning), 3);
  EXPECT_TRUE(capture.contains("content/test-input.json: button \"Submit\": unknown key \"Enterr\""));
  EXPECT_TRUE(capture.contains("content/test-input.json: button \"Fire\" must list its keys, like [\"Return\", "
                               "\"Space\"]"));
  in_.press(Key::Return);
  in_.press(Key::X);
  in_.begin_frame();
  EXPECT_TRUE(in_.button_down("Submit"));
  EXPECT_TRUE(in_.button_down("Jump"));
  EXPECT_FALSE(in_.button("Cancel"));  // the new map replaced the old one

  // The warnings of the first map must go, or the count below would include them.
  capture.clear();
  // A file that cannot be read gives false and one warning with its path, where InputScript::load
  // throws.
  EXPECT_FALSE(in_.load_buttons_file("/nonexistent/input.json"));
  ASSERT_EQ(capture.count(LogLevel::Warning), 1);
  EXPECT_NE(capture.entries()[0].text.find("/nonexistent/input.json"), std::string::npos);
}
