// Clicks: scene-data calls before run-time listeners, what stops a click, which element a touch lands on,
// clicks by name from scripted input, and taps against swipes in a scroll view.
#include <gtest/gtest.h>

#include <functional>

#include "engine/driver.h"
#include "engine/input_script.h"
#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::make_box;
using cadence::testing::make_button;
using cadence::testing::make_canvas;
using cadence::testing::TestEngine;

namespace {

// Shared by the scene's bindings, through Recorder, and by the run-time listener. With one list
// for both, the order between the two kinds of call can be checked, not just that each ran.
std::vector<std::string> g_calls;

// The target of the scene's click bindings.
class Recorder : public Component {
 public:
  static void reflect(Reflect<Recorder>& r) { r.name("Recorder").operation("Record", &Recorder::Record); }
  void Record(std::string what) { g_calls.push_back(what); }
};

// Each test starts with the button scene open, an empty call list and one run-time listener on the
// button.
class SceneButton : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    // Must come before the scene is opened, since the scene's components are looked up by type
    // name while loading. ensure() can be repeated, so running it for each test does no harm.
    TypeRegistry::global().ensure<Recorder>();
    std::string error;
    ASSERT_TRUE(e->scenes().open(CADENCE_TEST_DATA_DIR "/ui/button_scene.json", LoadMode::Single, &error)) << error;
    button = e->find("Canvas/Play")->get_component<Button>();
    // Fatal on purpose: the next statement dereferences the button.
    ASSERT_NE(button, nullptr);
    // Captures nothing and writes to the global list, marking where run-time listeners fall in the
    // order.
    button->on_click.add_listener([] { g_calls.push_back("listener"); });
  }
  // A tap through Input, as the desktop window or a phone delivers it, seen by the event system next frame.
  void tap(Vec2 at) {
    e->input().pointer_press(at);
    e->input().pointer_release(at);
    e.run(2);
  }
  TestEngine e;
  // Owned by the open scene, not by the fixture; valid only while that scene stays loaded in e.
  Button* button = nullptr;
};

TEST_F(SceneButton, ClickRunsSceneDataBindingsInOrderThenRunTimeListeners) {
  // The canvas doubles 960×540 up to the 1920×1080 screen: the 200×80 button spans 760..1160 across.
  tap({1110, 540});
  // 1110 is 150 px right of the centre at 960: outside the 100 px half-width of the unscaled
  // button, inside the 200 px of the doubled one. The click therefore lands only if hit testing
  // applies the canvas scale.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first binding", "second binding", "listener"}));
  g_calls.clear();
  tap({1210, 540});  // inside the button's unscaled size, outside its scaled one
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(SceneButton, RemoveAllListenersLeavesTheSceneDataBindings) {
  // Clears what add_listener() added and nothing else; the bindings that came with the scene still
  // run, in the same order.
  button->on_click.remove_all_listeners();
  tap({960, 540});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first binding", "second binding"}));
}

TEST_F(SceneButton, ScriptedInputClicksAnElementByName) {
  // The first target is a path from the canvas to the button. The second matches nothing, which
  // must be logged as a warning and leave the rest of the run alone.
  auto script = InputScript::parse("2 click-on Canvas/Play\n3 click-on Nowhere\n");
  // Round trip: the script written out as text and parsed again must give the same events.
  EXPECT_EQ(InputScript::parse(script.text()).events(), script.events());
  // Five frames are enough for the events numbered 2 and 3.
  HeadlessDriver(*e, &script).run(5);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first binding", "second binding", "listener"}));
  EXPECT_TRUE(e.log().contains("no active element 'Nowhere' to click", LogLevel::Warning));
}

// --- What stops a click ------------------------------------------------------------------------------------------

struct BlockCase {
  const char* name;
  // Runs after the canvas, panel and button exist, so anything it adds to the canvas is a later
  // sibling of the panel and lies over the button.
  std::function<void(GameObject& canvas, GameObject& panel, Button& target)> setup;
  bool clicked;
};

TEST(Clicks, InteractableAndCanvasGroupsDecideWhetherAButtonIsClicked) {
  const BlockCase cases[] = {
      {"plain button", [](auto&, auto&, auto&) {}, true},
      {"button not interactable", [](auto&, auto&, Button& b) { b.interactable = false; }, false},
      {"button disabled", [](auto&, auto&, Button& b) { b.set_enabled(false); }, false},
      {"inside a non-interactable group",
       [](auto&, GameObject& panel, auto&) { panel.add_component<CanvasGroup>().interactable = false; }, false},
      {"outer group not interactable, inner one is",
       [](GameObject& canvas, GameObject& panel, auto&) {
         // The inner group keeps its defaults and is interactable itself, yet the button stays
         // dead: a group adds its limits to those of its parents and cannot lift them.
         canvas.add_component<CanvasGroup>().interactable = false;
         panel.add_component<CanvasGroup>();
       },
       false},
      {"outer group not interactable, inner one ignores it",
       [](GameObject& canvas, GameObject& panel, auto&) {
         canvas.add_component<CanvasGroup>().interactable = false;
         // Cuts the chain at this group, so the outer limit no longer reaches the button.
         panel.add_component<CanvasGroup>().ignore_parent_groups = true;
       },
       true},
      {"outer group lets touches through, inner one ignores it",
       [](GameObject& canvas, GameObject& panel, auto&) {
         canvas.add_component<CanvasGroup>().blocks_raycasts = false;
         panel.add_component<CanvasGroup>().ignore_parent_groups = true;
       },
       true},
      {"covered by an invisible overlay that still blocks",
       [](GameObject& canvas, auto&, auto&) {
         GameObject& overlay = make_box(canvas, "Overlay", {0, 0, 1920, 1080});
         overlay.add_component<Image>();
         // Zero alpha hides the overlay but does not let touches through. Only blocks_raycasts
         // decides that, as the next case shows.
         overlay.add_component<CanvasGroup>().set_alpha(0);
       },
       false},
      {"covered by an overlay that lets touches through",
       [](GameObject& canvas, auto&, auto&) {
         GameObject& overlay = make_box(canvas, "Overlay", {0, 0, 1920, 1080});
         overlay.add_component<Image>();
         auto& g = overlay.add_component<CanvasGroup>();
         g.set_alpha(0);
         g.blocks_raycasts = false;
       },
       true},
      {"under a group that lets touches through", [](auto&, GameObject& panel, auto&) {
         // The group covers everything beneath it, so the button itself can no longer be hit, not
         // just the panel behind it.
         panel.add_component<CanvasGroup>().blocks_raycasts = false;
       },
       false},
      {"covered by an image that is no raycast target",
       [](GameObject& canvas, auto&, auto&) {
         // The switch on the image alone has the same effect here as a group that lets touches
         // through.
         make_box(canvas, "Picture", {0, 0, 1920, 1080}).add_component<Image>().raycast_target = false;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made before the canvas: make_canvas() takes no engine and builds in the current one. A new
    // engine for each case also keeps overlays and groups from leaking into the next.
    TestEngine e;
    GameObject& canvas = make_canvas();
    GameObject& panel = make_box(canvas, "Panel", {100, 100, 400, 400});
    int clicks = 0;
    Button& b = make_button(panel, "Target", {50, 50, 100, 100}, clicks);
    c.setup(canvas, panel, b);
    // The panel starts at 100 and the button 50 further in, so the button spans 150 to 250 on both
    // axes and 200 is its centre.
    EventSystem::current()->click_at({200, 200});
    EXPECT_EQ(clicks, c.clicked ? 1 : 0);
  }
}

// --- Which element a touch lands on ------------------------------------------------------------------------------

TEST(Clicks, TheTopMostTargetTakesTheTouch) {
  struct Case {
    const char* name;
    // Builds two overlapping buttons, "a" and "b"; the test taps where they overlap.
    std::function<void(int& a, int& b)> build;
    // Both counters are checked, so a click that reaches the lower button as well as the upper one
    // fails too.
    int a_clicks, b_clicks;
  };
  const Case cases[] = {
      {"the later sibling lies on top",
       [](int& a, int& b) {
         // "a" covers 0 to 200 and "b" 100 to 300, so the tap at 150 lies in both.
         GameObject& c = make_canvas();
         make_button(c, "a", {0, 0, 200, 200}, a);
         make_button(c, "b", {100, 100, 200, 200}, b);
       },
       0, 1},
      {"a child lies over its parent",
       [](int& a, int& b) {
         // Here "b" is the parent and "a" its child. The child takes the click and the parent gets
         // none: a click is not passed up once a button has handled it.
         GameObject& c = make_canvas();
         Button& parent = make_button(c, "b", {0, 0, 300, 300}, b);
         make_button(parent.game_object(), "a", {100, 100, 100, 100}, a);
       },
       1, 0},
      {"a canvas of higher sort order lies on top, whatever the order they were made in",
       [](int& a, int& b) {
         // The upper canvas is made first, so if creation order decided, "b" would win.
         make_button(make_canvas("Upper", 5), "a", {0, 0, 200, 200}, a);
         make_button(make_canvas("Lower", 0), "b", {0, 0, 200, 200}, b);
       },
       1, 0},
      {"a button clipped away by a mask is not hit",
       [](int& a, int& b) {
         GameObject& c = make_canvas();
         make_button(c, "b", {0, 0, 300, 300}, b);
         // The mask shows only 0 to 120. "a" is 300 wide and the later sibling, but the tap at 150
         // falls outside the mask and goes to "b" beneath.
         GameObject& view = make_box(c, "View", {0, 0, 120, 120});
         view.add_component<RectMask2D>();
         make_button(view, "a", {0, 0, 300, 300}, a);
       },
       0, 1},
      {"an inactive button is not hit",
       [](int& a, int& b) {
         GameObject& c = make_canvas();
         make_button(c, "a", {0, 0, 200, 200}, a);
         // "b" is the later sibling and would take the tap if it were active.
         make_button(c, "b", {0, 0, 200, 200}, b).game_object().set_active(false);
       },
       1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    int a = 0, b = 0;
    c.build(a, b);
    EventSystem::current()->click_at({150, 150});
    EXPECT_EQ(a, c.a_clicks);
    EXPECT_EQ(b, c.b_clicks);
  }
}

TEST(Clicks, APressSelectsTheInteractableWidgetAndAPressElsewhereClearsIt) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  int clicks = 0;
  Button& on = make_button(canvas, "On", {0, 0, 100, 100}, clicks);
  Button& off = make_button(canvas, "Off", {200, 0, 100, 100}, clicks);
  // Still drawn and hit, but a press on it counts as a press elsewhere: the selection made by the
  // first click is cleared, and the shared counter stays at 1.
  off.interactable = false;
  EventSystem& es = *EventSystem::current();
  es.click_at({50, 50});
  EXPECT_EQ(es.current_selected(), &on.game_object());
  es.click_at({250, 50});
  EXPECT_EQ(es.current_selected(), nullptr);
  EXPECT_EQ(clicks, 1);
}

TEST(Clicks, ASwipeOverAScrollViewsButtonScrollsWithoutClickingItWhileATapClicks) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  GameObject& view = make_box(canvas, "View", {0, 0, 400, 400});
  view.add_component<Image>();
  view.add_component<RectMask2D>();
  auto& scroll = view.add_component<ScrollRect>();
  // With only the horizontal axis left, the 10 px of downward movement in the swipe below must not
  // show in the position.
  scroll.vertical = false;
  // Otherwise the content could glide on after the release, and the exact positions below would
  // not hold.
  scroll.inertia = false;
  // 1200 wide in a view of 400 leaves 800 px to scroll, so the 120 px swipe stays clear of the far
  // limit.
  GameObject& content = make_box(view, "Content", {0, 0, 1200, 400});
  scroll.content = content.get_component<RectTransform>();
  int clicks = 0;
  make_button(content, "Page button", {100, 100, 200, 200}, clicks);
  EventSystem& es = *EventSystem::current();

  es.click_at({200, 200});
  EXPECT_EQ(clicks, 1);

  es.press({200, 200});
  es.move({150, 210});
  // From 200 to 80 is -120. The button travels with the content and now spans -20 to 180, so the
  // release at 80 is still on it: it is the drag that cancels the click, not leaving the button.
  es.release({80, 210});
  EXPECT_EQ(clicks, 1);
  // Dragged 120 px to the left along the one axis it scrolls on.
  EXPECT_EQ(content.get_component<RectTransform>()->anchored_position, (Vec2{-120, 0}));
  // Clamped: the content cannot be pulled off the view's left edge.
  es.press({200, 200});
  es.move({260, 200});
  // Starting from -120, a drag of +200 would give 80; the position stops at 0.
  es.release({400, 200});
  EXPECT_EQ(content.get_component<RectTransform>()->anchored_position, (Vec2{0, 0}));
}

}  // namespace
