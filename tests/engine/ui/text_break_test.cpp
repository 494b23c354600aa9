// Line breaking through the text measurer: words too long for the line break where the measurer says the script
// allows (Thai has no spaces between words), and nowhere else; text that fits is left alone.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "engine/ui/text_measure.h"
#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::make_box;
using cadence::testing::make_canvas;
using cadence::testing::TestEngine;

namespace {

// One unit per character; words written in capitals may break before each capital after the first.
struct CapitalBreaks : TextMeasurer {
  float width(const Font*, int, std::string_view text) const override { return static_cast<float>(text.size()); }
  void break_points(std::string_view word, std::vector<size_t>& out) const override {
    out.clear();
    for (size_t i = 1; i < word.size(); ++i)
      if (word[i] >= 'A' && word[i] <= 'Z') out.push_back(i);
  }
};

TEST(TextBreaks, LongWordsBreakWhereTheMeasurerAllowsAndOnlyThere) {
  TestEngine e;
  set_text_measurer(std::make_shared<CapitalBreaks>());
  auto& t = make_box(make_canvas(), "Label", {0, 0, 10, 100}).add_component<Text>();
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"OneTwoThreeFour", 8, {"OneTwo", "Three", "Four"}},
      {"OneTwoThreeFour", 100, {"OneTwoThreeFour"}},       // fits: never broken
      {"ab OneTwoThree cd", 8, {"ab One", "TwoThree", "cd"}},  // pieces join without a space
      {"abcdefghij", 4, {"abcdefghij"}},                   // no break allowed: it overflows whole
  };
  for (const auto& c : cases) {
    t.text = c.text;
    EXPECT_EQ(t.lines(1, c.width), c.lines) << c.text << " in " << c.width;
  }
  set_text_measurer(nullptr);
}

}  // namespace
