// Rich text: which tags count, what a reader sees, the escape form, and measuring by the visible text.
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "formats/utf8.h"
#include "test_engine.h"
#include "ui_helpers.h"

namespace cadence {
namespace {

TEST(RichText, TagsAreKnownByNameAndEverythingElseIsText) {
  struct Case {
    const char* text;
    const char* visible;
  };
  for (Case k : std::initializer_list<Case>{
           {"<b>bold</b> and <i>it</i>", "bold and it"},
           {"<color=#4a90eb>blue</color>", "blue"},
           {"<size=40>big</size>", "big"},
           {"a < b", "a < b"},             // a "<" with no ">" after it
           {"x<y", "x<y"},
           {"<u>under</u>", "<u>under</u>"},  // not a tag of ours
           {"<color>no value</color>", "<color>no value"},
           {"<b=1>x", "<b=1>x"},
           {"<<b>x</b>", "<x"},
           {"\\<b>typed\\\\", "<b>typed\\"},  // escaped: shows as typed
           {"한국어 <b>굵게</b>", "한국어 굵게"},
       }) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(rich_text::visible_text(k.text), k.visible);
    EXPECT_EQ(rich_text::visible_length(k.text), formats::utf8::length(k.visible));
  }
  auto tag = rich_text::tag_at("<color=#4a90eb>", 0);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->kind, rich_text::TagKind::Color);
  EXPECT_EQ(rich_text::closing_tag(tag->kind), "</color>");
}

TEST(RichText, EscapedTextShowsExactlyAsTyped) {
  for (std::string typed : {"<b>hi</b>", "back\\slash", "\\<b>", "plain", "<<>>", "\\"}) {
    SCOPED_TRACE(typed);
    std::string line = "<i>" + rich_text::escape(typed) + "</i>";
    EXPECT_EQ(rich_text::visible_text(line), typed);
  }
}

TEST(RichText, MeasuringCountsOnlyVisibleCharacters) {
  testing::TestEngine engine;
  GameObject& canvas = testing::make_canvas();
  GameObject& box = testing::make_box(canvas, "Box", {0, 0, 200, 100});
  Text& plain = box.add_component<Text>();
  plain.text = "one two three";
  float plain_width = plain.preferred_width();
  plain.text = "<b>one</b> <color=#ff0000>two</color> <size=20>three</size>";
  EXPECT_FLOAT_EQ(plain.preferred_width(), plain_width);
  // Wrapping breaks where the visible words would, whatever the markup around them.
  plain.text = "one two three";
  auto plain_lines = plain.lines(plain.font_size, 60);
  plain.text = "<b>one</b> <color=#ff0000>two</color> three";
  EXPECT_EQ(plain.lines(plain.font_size, 60).size(), plain_lines.size());
}

}  // namespace
}  // namespace cadence
