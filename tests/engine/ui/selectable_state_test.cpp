// What a widget shows of its state: the colour laid over its picture at rest, under a resting mouse, held down and
// not interactable, the pressed picture a scene names, the fade between colours, and the look read from content.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "engine/render/draw_list.h"
#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::make_box;
using cadence::testing::make_button;
using cadence::testing::make_canvas;
using cadence::testing::TestEngine;

namespace {

const Color kNormal{1, 1, 1, 1}, kOver{1, 0.9f, 0.7f, 1}, kDown{0.5f, 0.4f, 0.6f, 1}, kOff{0.6f, 0.6f, 0.6f, 0.5f};

// A content folder holding only the widgets' look.
std::filesystem::path content_with_look(const std::string& selectable_block) {
  static int n = 0;
  auto dir = std::filesystem::path(::testing::TempDir()) /
             ("cadence-look-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "ui.json") << "{\"selectable\": " << selectable_block << "}";
  std::ofstream(dir / "settings.json") << "{}";
  return dir;
}

std::string look(float fade) {
  return "{\"normal_color\": [1, 1, 1, 1], \"highlighted_color\": [1, 0.9, 0.7, 1], "
         "\"pressed_color\": [0.5, 0.4, 0.6, 1], \"disabled_color\": [0.6, 0.6, 0.6, 0.5], \"fade_duration\": " +
         std::to_string(fade) + "}";
}

Resource<Sprite> make_sprite(const char* path) {
  auto s = std::make_shared<Sprite>();
  s->size = {100, 40};
  return Resource<Sprite>(s, path);
}

// The first quad drawn for `object` this frame.
const DrawQuad* drawn(const DrawList& list, const GameObject& object) {
  for (const DrawQuad& q : list.quads)
    if (q.source == &object) return &q;
  return nullptr;
}

// Two buttons: A at x 100–300, y 100–160, and B lower and to the right, x 400–600, y 20–80.
struct TwoButtons {
  Button* a = nullptr;
  Button* b = nullptr;
  TwoButtons() {
    int clicks = 0;
    GameObject& canvas = make_canvas();
    a = &make_button(canvas, "A", {100, 100, 200, 60}, clicks);
    b = &make_button(canvas, "B", {400, 20, 200, 60}, clicks);
  }
};

constexpr Vec2 kOnA{200, 130}, kOnB{500, 50}, kNowhere{800, 500};

using Step = std::function<void(Input&)>;
Step move(Vec2 p) { return [p](Input& in) { in.pointer_move(p); }; }
Step down(Vec2 p) { return [p](Input& in) { in.pointer_press(p); }; }
Step up(Vec2 p) { return [p](Input& in) { in.pointer_release(p); }; }
Step leave() { return [](Input& in) { in.pointer_leave(); }; }
Step wait() { return [](Input&) {}; }
// The navigation keys, from nothing chosen: the top-most widget, A.
Step keys_down() { return [](Input&) { EventSystem::current()->navigate(-1); }; }
Step chosen_by_code(const char* name) {
  return [name](Input&) { EventSystem::current()->set_selected(engine().find(name)); };
}

}  // namespace

TEST(SelectableState, TheDrawnColourFollowsThePointerAndInteractable) {
  struct Case {
    const char* name;
    std::vector<Step> steps;  // one a frame
    bool interactable;
    Color expect;
  };
  const Case cases[] = {
      {"at rest", {wait()}, true, kNormal},
      {"mouse resting over it", {move(kOnA)}, true, kOver},
      {"mouse over it, then away", {move(kOnA), move(kNowhere)}, true, kNormal},
      {"mouse over it, then out of the window", {move(kOnA), leave()}, true, kNormal},
      {"held down by a touch", {down(kOnA)}, true, kDown},
      {"held down, still held", {down(kOnA), wait(), wait()}, true, kDown},
      {"held down, slid off", {down(kOnA), move(kNowhere)}, true, kNormal},
      {"held down, slid off and back", {down(kOnA), move(kNowhere), move(kOnA)}, true, kDown},
      {"a touch let go: a finger rests nowhere", {down(kOnA), up(kOnA), wait()}, true, kNormal},
      {"a mouse click let go: still over it", {move(kOnA), down(kOnA), up(kOnA)}, true, kOver},
      {"another button held, passing over this one", {down(kOnB), move(kOnA)}, true, kNormal},
      {"chosen with the navigation keys", {keys_down()}, true, kOver},
      {"chosen with the keys, the mouse resting on nothing", {keys_down(), move(kNowhere)}, true, kOver},
      {"chosen with the keys, then the other clicked", {keys_down(), down(kOnB), up(kOnB)}, true, kNormal},
      {"chosen by code, as a story's default choice", {chosen_by_code("A")}, true, kNormal},
      {"not interactable", {wait()}, false, kOff},
      {"not interactable, under the mouse", {move(kOnA)}, false, kOff},
      {"not interactable, pressed", {down(kOnA)}, false, kOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e(content_with_look(look(0)));
    TwoButtons s;
    s.a->interactable = c.interactable;
    s.a->game_object().get_component<Image>()->color = {1, 1, 1, 0.8f};
    for (const Step& step : c.steps) {
      step(e->input());
      e.run(1);
    }
    DrawList list;
    build_draw_list(list);
    const DrawQuad* q = drawn(list, s.a->game_object());
    ASSERT_TRUE(q);
    // The state's colour is laid over the image's own, which code keeps reading and writing as it was.
    EXPECT_TRUE(nearly_equal(q->color, Color{c.expect.r, c.expect.g, c.expect.b, c.expect.a * 0.8f}))
        << q->color.r << " " << q->color.g << " " << q->color.b << " " << q->color.a;
    EXPECT_EQ(s.a->game_object().get_component<Image>()->color, (Color{1, 1, 1, 0.8f}));
    EXPECT_EQ(drawn(list, s.b->game_object())->color, kNormal) << "the other button shows nothing";
  }
}

TEST(SelectableState, ANamedPictureReplacesTheColourOnlyInItsState) {
  TestEngine e(content_with_look(look(0)));
  TwoButtons s;
  Image& image = *s.a->game_object().get_component<Image>();
  image.sprite = make_sprite("UI/Button");
  s.a->pressed_sprite = make_sprite("UI/ButtonPressed");
  auto show = [&](Step step) {
    step(e->input());
    e.run(1);
    DrawList list;
    build_draw_list(list);
    const DrawQuad* q = drawn(list, s.a->game_object());
    return std::pair{q && q->sprite ? q->sprite : nullptr, q ? q->color : Color{}};
  };
  auto [rest, rest_color] = show(wait());
  EXPECT_EQ(rest, image.sprite.get());
  auto [held, held_color] = show(down(kOnA));
  EXPECT_EQ(held, s.a->pressed_sprite.get());
  EXPECT_EQ(held_color, kNormal) << "the pressed picture is drawn as it is, not darkened again";
  auto [over, over_color] = show(up(kOnA));
  EXPECT_EQ(over, image.sprite.get()) << "let go, the button's own picture is back";
  EXPECT_EQ(image.sprite.get(), rest) << "the scene's sprite is never replaced";
  // A reskin's picture wins over the state's: the pressed twin belongs to the scene's sprite.
  image.override_sprite = make_sprite("Shop/Reskin");
  auto [reskinned, reskinned_color] = show(down(kOnA));
  EXPECT_EQ(reskinned, image.override_sprite.get());
  // Switched off while held, the widget leaves its picture as the scene drew it.
  s.a->set_enabled(false);
  auto [switched_off, switched_off_color] = show(wait());
  EXPECT_EQ(switched_off, image.override_sprite.get());
  image.override_sprite = {};
  auto [plain, plain_color] = show(wait());
  EXPECT_EQ(plain, image.sprite.get());
  EXPECT_EQ(plain_color, kNormal);
  s.a->set_enabled(true);
  // Not interactable with no disabled picture named: the colour says it.
  s.a->interactable = false;
  auto [off, off_color] = show(up(kOnA));
  EXPECT_EQ(off, image.sprite.get());
  EXPECT_EQ(off_color, kOff);
}

TEST(SelectableState, ColoursFadeOnTheRealClockButAPressShowsAtOnce) {
  TestEngine e(content_with_look(look(0.1f)));
  TwoButtons s;
  auto colour_after = [&](Step step, int frames) {
    step(e->input());
    e.run(frames);
    DrawList list;
    build_draw_list(list);
    return drawn(list, s.a->game_object())->color;
  };
  e.run(1);  // shown once: a widget appears in its state without a fade
  // Paused: the fade runs on real seconds all the same (the pause menu's buttons).
  e->time().set_time_scale(0);
  Color first = colour_after(move(kOnA), 1);
  EXPECT_GT(first.b, kOver.b + 0.05f) << "one frame in, the fade has not arrived";
  EXPECT_LT(first.b, kNormal.b);
  EXPECT_TRUE(nearly_equal(colour_after(wait(), 6), kOver));
  EXPECT_TRUE(nearly_equal(colour_after(down(kOnA), 1), kDown)) << "a press answers on its own frame";
  Color leaving = colour_after(up(kOnA), 1);
  EXPECT_GT(leaving.r, kDown.r);
  EXPECT_LT(leaving.r, kOver.r) << "let go, the colour fades back";
}

TEST(SelectableState, TheSliderShowsItsStateOnItsHandleAndOtherTargetsCanBeNamed) {
  TestEngine e(content_with_look(look(0)));
  GameObject& canvas = make_canvas();
  GameObject& track = make_box(canvas, "Volume", {100, 100, 400, 20});
  Image& track_image = track.add_component<Image>();
  GameObject& handle = make_box(track, "Handle", {0, 0, 20, 20});
  Image& handle_image = handle.add_component<Image>();
  handle_image.raycast_target = false;
  auto& slider = track.add_component<Slider>();
  slider.handle_rect = handle.get_component<RectTransform>();
  e->input().pointer_press({300, 110});
  e.run(1);
  EXPECT_EQ(handle_image.state_tint, kDown);
  EXPECT_EQ(track_image.state_tint, kNormal);
  // A button whose label shows its state instead of its background.
  int clicks = 0;
  Button& b = make_button(canvas, "Labelled", {100, 300, 200, 60}, clicks);
  GameObject& label = make_box(b.game_object(), "Label", {0, 0, 200, 60});
  Text& text = label.add_component<Text>();
  text.text = "Play";
  b.target_graphic = &text;
  b.interactable = false;
  e.run(1);
  EXPECT_EQ(text.state_tint, kOff);
  EXPECT_EQ(b.game_object().get_component<Image>()->state_tint, kNormal);
  // A widget the scene dims with its own disabled tint (it and all it holds) takes no disabled colour on top.
  b.disabled_tint = {0.5f, 0.5f, 0.5f, 1};
  e.run(1);
  EXPECT_EQ(text.state_tint, kNormal);
  DrawList list;
  build_draw_list(list);
  bool label_drawn = false;
  for (const TextRun& run : list.texts)
    if (run.source == &label) {
      label_drawn = true;
      EXPECT_EQ(run.color, (Color{0.5f, 0.5f, 0.5f, 1})) << "dimmed once";
    }
  EXPECT_TRUE(label_drawn);
}

TEST(SelectableStyle, BadFieldsAreNamedAndTheGoodOnesKept) {
  auto dir = content_with_look(
      "{\"pressed_color\": [0.5, 0.4, 0.6], \"disabled_color\": \"grey\", \"fade_duration\": -1, \"glow\": 1}");
  SelectableStyle style;
  std::string error;
  EXPECT_FALSE(style.read(dir / "ui.json", error));
  for (const char* field : {"selectable.disabled_color", "selectable.fade_duration", "selectable.glow"})
    EXPECT_NE(error.find((dir / "ui.json").string() + ": " + field), std::string::npos) << field << " in " << error;
  EXPECT_EQ(error.find("selectable.pressed_color"), std::string::npos) << error;
  EXPECT_EQ(style.pressed_color, (Color{0.5f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(style.disabled_color, Color{});
  EXPECT_EQ(style.fade_duration, 0);

  int clicks = 0;
  {
    // An engine on that content logs it and its widgets start with what was good.
    TestEngine e(dir);
    Button& b = make_button(make_canvas(), "B", {0, 0, 10, 10}, clicks);
    EXPECT_EQ(b.pressed_color, (Color{0.5f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(b.disabled_color, Color{});
    EXPECT_EQ(e.log().count(LogLevel::Error), 1);
    const auto texts = e.log().texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("selectable.glow") != std::string::npos; }));
  }
  {
    // No look at all: widgets draw exactly as their graphics.
    auto bare_dir = content_with_look("{}");
    std::filesystem::remove(bare_dir / "ui.json");
    TestEngine bare(bare_dir);
    Button& plain = make_button(make_canvas(), "P", {0, 0, 10, 10}, clicks);
    EXPECT_EQ(plain.disabled_color, Color{});
    EXPECT_EQ(plain.pressed_color, Color{});
    EXPECT_EQ(bare.log().count(LogLevel::Error), 0);
  }
}

TEST(SelectableStyle, TheGamesLookReadsCleanlyAndLeavesWidgetsAtRestAsDrawn) {
  SelectableStyle style;
  std::string error;
  ASSERT_TRUE(style.read(std::filesystem::path(CADENCE_CONTENT_DIR) / "ui.json", error)) << error;
  EXPECT_EQ(style.normal_color, Color{}) << "a widget at rest must draw exactly as its picture";
  for (Color c : {style.highlighted_color, style.pressed_color, style.disabled_color})
    EXPECT_FALSE(c == Color{}) << "every other state must show";
}
