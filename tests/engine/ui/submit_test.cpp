// Keyboard and pad focus: Submit clicks the selected button once, up and down move the selection.
#include <gtest/gtest.h>

#include "test_engine.h"
#include "ui_helpers.h"

namespace cadence {
namespace {

TEST(Submit, ClicksTheSelectedButtonAndSaysSoForTheFrame) {
  testing::TestEngine engine;
  GameObject& canvas = testing::make_canvas();
  int top_clicks = 0, bottom_clicks = 0;
  Button& top = testing::make_button(canvas, "Top", {0, 200, 100, 40}, top_clicks);
  Button& bottom = testing::make_button(canvas, "Bottom", {0, 100, 100, 40}, bottom_clicks);
  EventSystem& es = *EventSystem::current();
  engine.run(1);
  engine->input().press(Key::Return);
  engine.run(1);
  EXPECT_EQ(top_clicks + bottom_clicks, 0);  // nothing selected: Submit is the game's
  EXPECT_FALSE(es.submit_used_this_frame());
  engine->input().release(Key::Return);
  engine.run(1);

  es.set_selected(&top.game_object());
  EXPECT_TRUE(es.keyboard_taken());
  engine->input().press(Key::Return);
  engine.run(1);
  EXPECT_EQ(top_clicks, 1);
  EXPECT_TRUE(es.submit_used_this_frame());
  engine.run(1);  // held: no second click
  EXPECT_EQ(top_clicks, 1);
  EXPECT_FALSE(es.submit_used_this_frame());
  engine->input().release(Key::Return);

  engine->input().press(Key::DownArrow);
  engine.run(1);
  EXPECT_EQ(es.current_selected(), &bottom.game_object());
  engine->input().release(Key::DownArrow);
  engine.run(1);
  engine->input().press(Key::DownArrow);  // nothing further down: stays
  engine.run(1);
  EXPECT_EQ(es.current_selected(), &bottom.game_object());
  engine->input().release(Key::DownArrow);
  engine->input().press(Key::UpArrow);
  engine.run(1);
  EXPECT_EQ(es.current_selected(), &top.game_object());

  // A button that cannot be clicked does not take Submit.
  top.interactable = false;
  EXPECT_FALSE(es.keyboard_taken());
  EXPECT_FALSE(es.submit());
  EXPECT_EQ(top_clicks, 1);
}

}  // namespace
}  // namespace cadence
