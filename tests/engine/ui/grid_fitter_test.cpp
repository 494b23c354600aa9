// The grid layout group (the item menu) and the content-size fitter (lists growing inside scroll views).
#include <gtest/gtest.h>

#include "test_engine.h"
#include "ui_helpers.h"

namespace cadence {
namespace {

// Checks computed layout geometry through world rectangles and preferred sizes rather than pixels.
// Both tests build a small canvas tree by hand and trigger layout explicitly instead of running a
// frame, so sizes are read only after a rebuild or a forced canvas update.
TEST(GridLayout, PlacesCellsInRowsFromTheUpperLeft) {
  testing::TestEngine engine;
  GameObject& canvas = testing::make_canvas();
  GameObject& grid = testing::make_box(canvas, "Grid", {0, 0, 340, 400});
  auto& g = grid.add_component<GridLayoutGroup>();
  g.cell_size = {100, 50};
  g.spacing = {20, 10};
  g.padding_left = g.padding_top = 10;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(testing::make_box(grid, "Cell" + std::to_string(i), {0, 0, 1, 1}).get_component<RectTransform>());
  testing::make_box(grid, "Hidden", {0, 0, 1, 1}).set_active(false);
  EXPECT_EQ(g.columns(), 2);  // (340 - 10 + 20) / 120
  g.rebuild();
  struct Want {
    float x, y;
  };
  // World y points up from the grid's bottom edge: the first row sits at 400 - 10 - 50 = 340, and
  // each later row is 50 + 10 = 60 lower.
  std::vector<Want> want = {{10, 340}, {130, 340}, {10, 280}, {130, 280}, {10, 220}};
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    Rect r = cells[i]->world_rect();
    EXPECT_FLOAT_EQ(r.x, want[i].x);
    EXPECT_FLOAT_EQ(r.y, want[i].y);
    EXPECT_FLOAT_EQ(r.width, 100);
    EXPECT_FLOAT_EQ(r.height, 50);
  }
  // A set count overrides the two columns that fit the width, so five cells need two rows.
  g.constraint_count = 3;
  EXPECT_EQ(g.columns(), 3);
  // What the grid asks a layout for: two rows of three at most.
  EXPECT_FLOAT_EQ(layout_preferred_size(grid, 1), 10 + 50 * 2 + 10);
}

TEST(ContentSizeFitter, AListGrowsWithItsTextAndTheViewScrollsToItsEnd) {
  testing::TestEngine engine;
  GameObject& canvas = testing::make_canvas();
  GameObject& view = testing::make_box(canvas, "View", {0, 0, 400, 200});
  auto& scroll = view.add_component<ScrollRect>();
  GameObject& content = testing::make_box(view, "Content", {0, 0, 400, 200});
  auto& rt = *content.get_component<RectTransform>();
  // Anchors and pivot all at the upper-left corner keep the top edge fixed, so added height
  // extends downwards.
  rt.anchor_min = {0, 1};
  rt.anchor_max = {0, 1};
  rt.pivot = {0, 1};
  rt.anchored_position = {0, 0};
  content.add_component<VerticalLayoutGroup>();
  auto& fitter = content.add_component<ContentSizeFitter>();
  fitter.vertical_fit = FitMode::PreferredSize;
  scroll.content = &rt;
  scroll.horizontal = false;
  GameObject& line = testing::make_box(content, "Log", {0, 0, 400, 10});
  Text& text = line.add_component<Text>();
  text.wrap = false;
  Canvas::force_update_canvases();
  // Taken while the text is still empty, as the baseline for the growth check below.
  float one_line = rt.size().y;
  for (int i = 0; i < 40; ++i) text.text += "line " + std::to_string(i) + "\n";
  // The new text reaches the content's size only through another layout pass.
  Canvas::force_update_canvases();
  EXPECT_GT(rt.size().y, 20 * one_line);
  EXPECT_FLOAT_EQ(rt.size().y, layout_preferred_size(content, 1));
  // Zero is the end of the list, not its start.
  scroll.set_vertical_normalized_position(0);
  EXPECT_NEAR(scroll.vertical_normalized_position(), 0, 1e-4);
  // The bottom of the content now sits at the bottom of the view.
  EXPECT_NEAR(rt.world_rect().y, view.get_component<RectTransform>()->world_rect().y, 0.5);
}

}  // namespace
}  // namespace cadence
