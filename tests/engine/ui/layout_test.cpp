// Where elements land: rectangles under anchors, pivots and scales, canvas scaling, a picture covering its parent,
// the vertical layout group, best-fit text and native-size images.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "formats/utf8.h"
#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::make_box;
using cadence::testing::make_canvas;
using cadence::testing::TestEngine;

namespace {

void expect_rect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

Resource<Sprite> sprite_of_size(Vec2 size) {
  auto s = std::make_shared<Sprite>();
  s->size = size;
  return Resource<Sprite>(s, "Test/sprite");
}

TEST(RectTransform, ChildRectanglesFollowAnchorsPivotAndParentScale) {
  struct Case {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, position, size_delta;
    float parent_scale;
    Rect expect;
  };
  // The parent covers 100..500 across and 100..300 up, its pivot at its lower-left corner.
  const Case cases[] = {
      {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, 1, {260, 195, 100, 50}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, 1, {110, 110, 380, 180}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 30}, 1, {445, 265, 50, 30}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 30}, 1, {120, 110, 360, 30}},
      {"parent scaled twice", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 2, {400, 250, 200, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    GameObject& parent = make_box(make_canvas(), "Parent", {100, 100, 400, 200});
    parent.transform().set_local_scale({c.parent_scale, c.parent_scale, 1});
    GameObject& child = e->create_object("Child", &parent);
    auto& rt = child.add_component<RectTransform>();
    rt.anchor_min = c.anchor_min;
    rt.anchor_max = c.anchor_max;
    rt.pivot = c.pivot;
    rt.anchored_position = c.position;
    rt.size_delta = c.size_delta;
    expect_rect(rt.world_rect(), c.expect);
    // Setting the size and the position back gives the same rectangle under any anchors.
    Rect before = rt.world_rect();
    rt.set_size(rt.size());
    rt.set_position(rt.position());
    expect_rect(rt.world_rect(), before);
  }
}

TEST(Canvas, ScalesFromItsReferenceResolutionToTheScreen) {
  struct Case {
    Vec2 reference;
    float match, expect;
    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
  };
  const Case cases[] = {
      {{0, 0}, 0, 1},
      {{960, 540}, 0, 2},
      {{800, 600}, 0, 2.4f},
      {{800, 600}, 1, 1.8f},
      {{800, 600}, 0.5f, std::sqrt(2.4f * 1.8f)},
      // Expanding keeps the whole reference on screen whichever side is short; the blend is not read.
      {{800, 600}, 0, 1.8f, ScreenMatchMode::Expand},
      {{2400, 1000}, 1, 0.8f, ScreenMatchMode::Expand},
      {{0, 0}, 0, 1, ScreenMatchMode::Expand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reference.x << "x" << c.reference.y << " match " << c.match << " mode "
                                      << static_cast<int>(c.mode));
    TestEngine e;  // a 1920×1080 screen
    GameObject& o = make_canvas();
    auto* canvas = o.get_component<Canvas>();
    canvas->reference_resolution = c.reference;
    canvas->match_width_or_height = c.match;
    canvas->screen_match_mode = c.mode;
    EXPECT_NEAR(canvas->scale_factor(), c.expect, 1e-4f);
    GameObject& full = e->create_object("Full", &o);
    full.add_component<RectTransform>().stretch_to_parent();
    expect_rect(full.get_component<RectTransform>()->world_rect(), {0, 0, 1920, 1080});
    GameObject& box = make_box(o, "Box", {0, 0, 100, 100});
    EXPECT_NEAR(box.get_component<RectTransform>()->world_rect().width, 100 * c.expect, 1e-3f);
  }
}

// A background covers whatever screen shape its parent has, keeping the picture's shape and centre.
TEST(CoverParent, FillsItsParentAtThePicturesShape) {
  struct Case {
    Vec2 room, size;
  };
  for (const Case& c : {Case{{1920, 1080}, {1920, 1080}}, Case{{1440, 1080}, {1920, 1080}},
                        Case{{1920, 1440}, {2560, 1440}}, Case{{2340, 1080}, {2340, 1316.25f}}}) {
    SCOPED_TRACE(c.room.x);
    TestEngine e;
    GameObject& room = make_box(make_canvas(), "Room", {0, 0, c.room.x, c.room.y});
    GameObject& back = make_box(room, "Back", {300, 200, 10, 10});
    back.add_component<CoverParent>();
    e.run(1);
    const Rect r = back.get_component<RectTransform>()->world_rect();
    const Rect outer = room.get_component<RectTransform>()->world_rect();
    EXPECT_NEAR(r.width / outer.width, c.size.x / c.room.x, 1e-4);
    EXPECT_NEAR(r.height / outer.height, c.size.y / c.room.y, 1e-4);
    EXPECT_NEAR(r.x + r.width / 2, outer.x + outer.width / 2, 0.01);
    EXPECT_NEAR(r.y + r.height / 2, outer.y + outer.height / 2, 0.01);
  }
}

TEST(VerticalLayoutGroup, StacksChildrenByTheirPreferredHeightsAndSharesSpareRoom) {
  TestEngine e;
  GameObject& panel = make_box(make_canvas(), "Choices", {0, 0, 400, 600});
  auto& group = panel.add_component<VerticalLayoutGroup>();
  group.padding_top = 10;
  group.spacing = 5;
  GameObject& a = make_box(panel, "A", {0, 0, 10, 10});
  auto& a_layout = a.add_component<LayoutElement>();
  a_layout.preferred_height = 100;
  // A cleared preferred height leaves the height to the image's own sprite.
  GameObject& b = make_box(panel, "B", {0, 0, 10, 10});
  b.add_component<LayoutElement>().preferred_height = -1;
  b.add_component<Image>().sprite = sprite_of_size({300, 80});
  GameObject& hidden = make_box(panel, "Hidden", {0, 0, 10, 10});
  hidden.add_component<LayoutElement>().preferred_height = 50;
  hidden.set_active(false);
  GameObject& ignored = make_box(panel, "Ignored", {7, 7, 10, 10});
  ignored.add_component<LayoutElement>().ignore_layout = true;

  LayoutRebuilder::force_rebuild_layout_immediate(*panel.get_component<RectTransform>());
  expect_rect(a.get_component<RectTransform>()->world_rect(), {0, 490, 400, 100});
  expect_rect(b.get_component<RectTransform>()->world_rect(), {0, 405, 400, 80});
  expect_rect(ignored.get_component<RectTransform>()->world_rect(), {7, 7, 10, 10});

  // A flexible child takes the spare height: 600 - 10 - 5 - 80.
  a_layout.flexible_height = 1;
  e.run(1);  // groups lay out late in every frame
  expect_rect(a.get_component<RectTransform>()->world_rect(), {0, 85, 400, 505});
  expect_rect(b.get_component<RectTransform>()->world_rect(), {0, 0, 400, 80});
}

TEST(Text, BestFitPicksTheLargestSizeThatFits) {
  TestEngine e;
  // Without a font the metrics are half a size per character and 1.15 sizes per line.
  auto& t = make_box(make_canvas(), "Line", {0, 0, 200, 50}).add_component<Text>();
  t.best_fit = true;
  t.min_size = 10;
  t.max_size = 40;
  t.text = "Hi";
  EXPECT_EQ(t.shown_font_size(), 40);
  t.text = "a much longer line of dialogue";  // 30 characters
  int s = t.shown_font_size();
  EXPECT_LT(s, 40);
  auto lines = t.lines(s, 200);
  EXPECT_LE(lines.size() * 1.15f * s, 50.f);
  // One size up no longer fits.
  auto bigger = t.lines(s + 1, 200);
  bool too_tall = bigger.size() * 1.15f * (s + 1) > 50.f;
  bool too_wide = false;
  for (const auto& l : bigger) too_wide = too_wide || formats::utf8::length(l) * 0.5f * (s + 1) > 200.f;
  EXPECT_TRUE(too_tall || too_wide);
  t.best_fit = false;
  EXPECT_EQ(t.shown_font_size(), t.font_size);
}

TEST(Image, NativeSizeAndKeptAspect) {
  TestEngine e;
  GameObject& o = make_box(make_canvas(), "Picture", {100, 100, 400, 100});
  auto& img = o.add_component<Image>();
  img.sprite = sprite_of_size({200, 200});
  img.preserve_aspect = true;
  // A square sprite in a wide box stays square and hugs the left edge, where the box's pivot is.
  expect_rect(img.drawn_rect(), {100, 100, 100, 100});
  img.override_sprite = sprite_of_size({64, 32});
  img.set_native_size();
  expect_rect(o.get_component<RectTransform>()->world_rect(), {100, 100, 64, 32});
  img.set_fill_amount(1.5f);
  EXPECT_EQ(img.fill_amount(), 1.f);
}

}  // namespace

// The story's "local position": measured from the parent's centre, whatever anchors the element had, its size
// kept; a negative x scale mirrors the element about its own centre without moving it.
TEST(Layout, LocalPositionIsTheAnchoredPositionFromTheParentsCentre) {
  TestEngine e;
  GameObject& canvas = make_canvas();
  GameObject& layer = make_box(canvas, "Actors", {0, 0, 1280, 720});
  GameObject& actor = make_box(layer, "Actor", {10, 10, 200, 400});  // corner anchors to begin with
  set_ui_local_position(actor, {-320, 50, 2});
  auto& rt = *actor.get_component<RectTransform>();
  EXPECT_EQ(rt.anchor_min, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(rt.pivot, (Vec2{0.5f, 0.5f}));
  expect_rect(rt.world_rect(), {640 - 320 - 100, 360 + 50 - 200, 200, 400});
  Vec3 p = ui_local_position(actor);
  EXPECT_EQ(p.x, -320);
  EXPECT_EQ(p.y, 50);
  EXPECT_EQ(p.z, 2);

  actor.transform().set_local_scale({-1, 1, 1});
  expect_rect(rt.world_rect(), {640 - 320 - 100, 360 + 50 - 200, 200, 400});
  EXPECT_LT(rt.frame().scale.x, 0) << "drawn mirrored";
  EXPECT_EQ(ui_local_position(actor).x, -320);

  GameObject& plain = e->create_object("Plain", &layer);  // no rectangle: the transform's position
  set_ui_local_position(plain, {5, 6, 7});
  EXPECT_EQ(plain.transform().local_position(), (Vec3{5, 6, 7}));
  EXPECT_EQ(ui_local_position(plain), (Vec3{5, 6, 7}));
}
