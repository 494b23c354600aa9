// Widget values: slider range and rounding, drop-down choices, toggles and input fields, and what each tells
// its listeners.
#include <gtest/gtest.h>

#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::make_box;
using cadence::testing::make_canvas;
using cadence::testing::TestEngine;

namespace {

TEST(Slider, ValuesAreClampedAndRoundedAndOnlyRealChangesAreHeard) {
  struct Case {
    float min, max;
    bool whole;
    float set, expect;
  };
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f},
      {0, 1, false, 1.5f, 1},
      {-40, 0, false, -55, -40},
      {-40, 0, false, 3, 0},
      {0, 10, true, 3.4f, 3},
      {0, 10, true, 3.6f, 4},
      {0, 10, true, 2.5f, 2},  // halves go to the even neighbour
      {0, 10, true, 3.5f, 4},
      {0, 10, true, 12.7f, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "] whole " << c.whole << " set " << c.set);
    TestEngine e;
    auto& s = make_box(make_canvas(), "Slider", {0, 0, 200, 20}).add_component<Slider>();
    s.set_min_value(c.min);
    s.set_max_value(c.max);
    s.set_whole_numbers(c.whole);
    s.set_value(c.min);
    std::vector<float> heard;
    s.on_value_changed.add_listener([&](float v) { heard.push_back(v); });
    s.set_value(c.set);
    EXPECT_EQ(s.value(), c.expect);
    EXPECT_EQ(heard, (c.expect == c.min ? std::vector<float>{} : std::vector<float>{c.expect}));
    s.set_value(c.set);  // the same value again is no change
    EXPECT_EQ(heard.size(), c.expect == c.min ? 0u : 1u);
  }
}

TEST(Slider, NarrowingTheRangeMovesTheValueAndAPressSetsItFromThePointer) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  GameObject& o = make_box(canvas, "Volume", {100, 0, 400, 20});
  o.add_component<Image>();  // the track, which takes the touches
  GameObject& fill = make_box(o, "Fill", {0, 0, 0, 0});
  auto& s = o.add_component<Slider>();
  s.fill_rect = fill.get_component<RectTransform>();
  s.set_min_value(-40);
  s.set_max_value(0);
  s.set_value(-10);
  std::vector<float> heard;
  s.on_value_changed.add_listener([&](float v) { heard.push_back(v); });
  s.set_max_value(-20);
  EXPECT_EQ(s.value(), -20);
  s.set_max_value(0);
  // A press a quarter of the way along the track.
  EventSystem::current()->click_at({200, 10});
  EXPECT_EQ(s.value(), -30);
  EXPECT_EQ(heard, (std::vector<float>{-20, -30}));
  EXPECT_FLOAT_EQ(fill.get_component<RectTransform>()->anchor_max.x, 0.25f);
  // Not interactable: the press changes nothing.
  s.interactable = false;
  EventSystem::current()->click_at({400, 10});
  EXPECT_EQ(s.value(), -30);
}

TEST(Dropdown, AChangeOfChoiceIsHeardOnceAndOptionChangesAreSilent) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  GameObject& o = make_box(canvas, "Language", {0, 500, 300, 60});
  GameObject& caption = make_box(o, "Label", {0, 0, 300, 60});
  auto& d = o.add_component<Dropdown>();
  d.caption_text = &caption.add_component<Text>();
  d.add_options({"English", "French", "Spanish"});
  std::vector<int> heard;
  d.on_value_changed.add_listener([&](int v) { heard.push_back(v); });

  d.set_value(2);
  d.set_value(2);
  d.set_value(7);  // clamps to 2: no change
  d.set_value(-3);
  EXPECT_EQ(heard, (std::vector<int>{2, 0}));
  EXPECT_EQ(d.value(), 0);
  d.set_value_without_notify(1);
  EXPECT_EQ(caption.get_component<Text>()->text, "French");
  d.clear_options();
  d.set_value(1);  // nothing to choose from
  EXPECT_EQ(d.value(), 0);
  EXPECT_EQ(heard, (std::vector<int>{2, 0}));
}

TEST(Dropdown, AClickOpensTheListAndATapOnAnOptionChoosesItOnce) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  GameObject& o = make_box(canvas, "Language", {0, 500, 300, 60});
  o.add_component<Image>();
  auto& d = o.add_component<Dropdown>();
  d.add_options({"English", "French", "Spanish"});
  std::vector<int> heard;
  d.on_value_changed.add_listener([&](int v) { heard.push_back(v); });
  EventSystem& es = *EventSystem::current();

  es.click_at({150, 530});
  ASSERT_TRUE(d.is_expanded());
  // Rows of the drop-down's height hang below it: the third option covers y 320..380.
  es.click_at({150, 350});
  EXPECT_FALSE(d.is_expanded());
  EXPECT_EQ(heard, (std::vector<int>{2}));
  // Opened again, a tap beside the list closes it and chooses nothing.
  es.click_at({150, 530});
  es.click_at({1500, 100});
  EXPECT_FALSE(d.is_expanded());
  EXPECT_EQ(heard, (std::vector<int>{2}));
  e.run(1);  // the closed lists are gone at the end of the frame
  EXPECT_EQ(canvas.child_count(), 1u);
}

// A list wider than its drop-down hangs centred below it; near the canvas's edges it is pushed back onto the
// canvas. Its options run down each column, the chosen row shows its own picture, and a tap on a row picks it.
TEST(Dropdown, AListInColumnsHangsCentredStaysOnTheCanvasAndItsRowsPickTheirOptions) {
  struct Case {
    const char* where;
    float x, y;                 // the drop-down's lower-left corner, from the canvas's right and bottom edges
    float list_left, list_top;  // where the list must land, from the same edges
  };
  // The drop-down is 200 × 60, the list 630 × 180.
  const Case cases[] = {{"middle", 1000, 600, 1000 + 215, 600}, {"lower right", 200, 40, 630, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TestEngine e;
    GameObject& canvas = make_canvas();
    const Rect area = canvas.get_component<RectTransform>()->world_rect();
    const float right = area.x + area.width;
    GameObject& o = make_box(canvas, "Language", {area.width - c.x, c.y, 200, 60});
    o.add_component<Image>();
    auto& d = o.add_component<Dropdown>();
    d.add_options({"a", "b", "c", "d", "e", "f", "g"});
    d.set_value_without_notify(4);
    auto plain = std::make_shared<Sprite>();
    auto sliced = std::make_shared<Sprite>();
    sliced->border = {10, 10, 10, 10};
    d.list_sprite = {sliced, "UI/List"};
    d.item_sprite = {plain, "UI/Item"};
    d.chosen_item_sprite = {sliced, "UI/ItemOn"};
    d.columns = 3;
    d.item_height = 50;
    d.list_width = 630;
    d.list_padding = 15;
    std::vector<int> heard;
    d.on_value_changed.add_listener([&](int v) { heard.push_back(v); });

    d.show();
    ASSERT_TRUE(d.is_expanded());
    GameObject& list = *d.list_object();
    const Rect r = list.get_component<RectTransform>()->world_rect();
    // Three rows of 50 and the margins.
    EXPECT_FLOAT_EQ(r.width, 630);
    EXPECT_FLOAT_EQ(r.height, 180);
    EXPECT_FLOAT_EQ(r.x, right - c.list_left);
    EXPECT_FLOAT_EQ(r.y + r.height, area.y + c.list_top);
    EXPECT_EQ(list.get_component<Image>()->type, ImageType::Sliced);
    ASSERT_EQ(list.child_count(), 7u);
    struct Row {
      int option, column, row;
    };
    for (const Row& at : {Row{0, 0, 0}, Row{2, 0, 2}, Row{3, 1, 0}, Row{6, 2, 0}}) {
      SCOPED_TRACE(at.option);
      const Rect item = list.child(at.option)->get_component<RectTransform>()->world_rect();
      EXPECT_FLOAT_EQ(item.x, r.x + 15 + 200 * at.column);
      EXPECT_FLOAT_EQ(item.y + item.height, r.y + r.height - 15 - 50 * at.row);
      EXPECT_FLOAT_EQ(item.width, 200);
    }
    const Image& chosen = *list.child(4)->get_component<Image>();
    EXPECT_EQ(chosen.sprite.path(), "UI/ItemOn");
    EXPECT_EQ(chosen.type, ImageType::Sliced);
    EXPECT_EQ(list.child(5)->get_component<Image>()->sprite.path(), "UI/Item");
    EXPECT_EQ(list.child(5)->get_component<Image>()->type, ImageType::Simple);

    // Option 5 ("f") sits in the second column's last row.
    EventSystem::current()->click_at({r.x + 15 + 200 + 100, r.y + 15 + 25});
    EXPECT_FALSE(d.is_expanded());
    EXPECT_EQ(heard, (std::vector<int>{5}));
  }
}

TEST(Toggle, AClickFlipsItAndTheCheckMarkFollows) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  GameObject& o = make_box(canvas, "Tab", {0, 0, 100, 100});
  o.add_component<Image>();
  auto& mark = make_box(o, "Mark", {0, 0, 10, 10}).add_component<Image>();
  auto& t = o.add_component<Toggle>();
  t.graphic = &mark;
  std::vector<bool> heard;
  t.on_value_changed.add_listener([&](bool v) { heard.push_back(v); });
  EventSystem::current()->click_at({50, 50});
  EXPECT_FALSE(t.is_on());
  EXPECT_FALSE(mark.enabled());
  t.set_is_on(false);
  t.set_is_on(true);
  EXPECT_TRUE(mark.enabled());
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(InputField, TypingKeepsToTheCharacterLimitInCharactersAndEndingTheEditIsHeardOnce) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  GameObject& o = make_box(canvas, "Name", {0, 0, 300, 60});
  o.add_component<Image>();
  auto& f = o.add_component<InputField>();
  f.character_limit = 3;
  std::vector<std::string> ended;
  f.on_end_edit.add_listener([&](const std::string& s) { ended.push_back(s); });
  EventSystem& es = *EventSystem::current();

  es.type_text("ignored");  // not focused yet
  es.click_at({10, 10});
  ASSERT_TRUE(f.is_focused());
  es.type_text("안녕하세요");
  EXPECT_EQ(f.text(), "안녕하");
  e->input().press(Key::Backspace);
  e->input().release(Key::Backspace);
  e.run(1);
  EXPECT_EQ(f.text(), "안녕");
  es.click_at({1000, 1000});  // the focus moves away
  es.click_at({1000, 1000});
  EXPECT_EQ(ended, (std::vector<std::string>{"안녕"}));
}

TEST(ScrollRect, NormalizedPositionAndAGlideThatSlowsToAStopAtTheEdge) {
  TestEngine e;
  GameObject& view = make_box(make_canvas(), "View", {0, 0, 1000, 400});
  auto& scroll = view.add_component<ScrollRect>();
  scroll.vertical = false;
  scroll.deceleration_rate = 0.5f;
  auto& content = *make_box(view, "Content", {0, 0, 3000, 400}).get_component<RectTransform>();
  scroll.content = &content;

  scroll.set_horizontal_normalized_position(0.5f);
  EXPECT_FLOAT_EQ(content.world_rect().x, -1000);
  EXPECT_FLOAT_EQ(scroll.horizontal_normalized_position(), 0.5f);

  // Flung left at 1200 units a second: it keeps half its speed each second, so it slows and stops after
  // moving about 1200 / ln 2 = 1731, which is more than the 1000 left before the far edge.
  scroll.velocity = {-1200, 0};
  e.run(30);
  float after_half_second = content.world_rect().x;
  EXPECT_LT(after_half_second, -1000);
  EXPECT_GT(scroll.velocity.x, -1200);
  e.run_seconds(10);
  EXPECT_FLOAT_EQ(content.world_rect().x, -2000);  // held at the far edge
  EXPECT_EQ(scroll.velocity, (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(scroll.horizontal_normalized_position(), 1);
}

}  // namespace
