// The draw list: cameras projecting world points both ways, world sprites placed, mirrored and ordered, canvases
// drawn in the order touches are tested in, with colours, group alpha, clips, nine-slices, fills and text runs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text_measure.h"
#include "formats/utf8.h"
#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::make_box;
using cadence::testing::make_canvas;
using cadence::testing::TestEngine;

namespace {

Resource<Sprite> make_sprite(Vec2 size, Vec2 pivot, float ppu = 100, Vec4 border = {}) {
  auto s = std::make_shared<Sprite>();
  s->size = size;
  s->pivot = pivot;
  s->pixels_per_unit = ppu;
  s->border = border;
  return Resource<Sprite>(s, "Test/Sprite");
}

Camera& make_camera(TestEngine& e, Vec3 position, bool orthographic) {
  GameObject& o = e->create_object("Camera");
  o.transform().set_position(position);
  auto& c = o.add_component<Camera>();
  c.orthographic = orthographic;
  return c;
}

bool near(Vec2 a, Vec2 b, float tolerance = 0.01f) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

TEST(CameraProjection, WorldAndScreenPointsMapBothWays) {
  TestEngine e;
  struct Case {
    bool orthographic;
    Vec3 camera;
    Quat rotation;
    Vec3 world;
  };
  const Case cases[] = {
      {false, {0, 3, -12}, {}, {-8, 0, 0}},
      {false, {0, 3, -12}, {}, {5, 9, 4}},
      {false, {1, 2, 3}, Quat::euler({10, 30, 0}), {4, 1, 12}},
      {true, {0, 0, -10}, {}, {3, -2, 0}},
      {true, {2, 1, -5}, Quat::euler({0, 0, 20}), {-1, 4, 7}},
  };
  for (const auto& c : cases) {
    Camera& cam = make_camera(e, c.camera, c.orthographic);
    cam.game_object().transform().set_rotation(c.rotation);
    Vec3 s = cam.world_to_screen(c.world);
    Vec3 back = cam.screen_to_world(s);
    EXPECT_LT(length(back - c.world), 1e-3f) << "camera at " << c.camera.x << "," << c.camera.y;
    // The matrices give the same place: clip space divided by w, to the viewport.
    float w = 1;
    Vec3 clip = (cam.projection_matrix() * cam.view_matrix()).transform(c.world, &w);
    Rect r = cam.pixel_rect();
    EXPECT_TRUE(near({r.x + (clip.x / w + 1) / 2 * r.width, r.y + (clip.y / w + 1) / 2 * r.height}, {s.x, s.y}, 0.05f));
    e->destroy_immediate(cam.game_object());
  }
}

TEST(CameraProjection, TheFieldOfViewReachesTheViewportEdges) {
  TestEngine e;  // 1920 × 1080
  Camera& cam = make_camera(e, {0, 0, 0}, false);
  cam.field_of_view = 60;
  const float d = 10, half = d * std::tan(3.14159265f / 6);
  EXPECT_TRUE(near(Vec2{cam.world_to_screen({0, 0, d}).x, cam.world_to_screen({0, 0, d}).y}, {960, 540}));
  Vec3 top = cam.world_to_screen({0, half, d});
  EXPECT_NEAR(top.y, 1080, 0.05f);
  Vec3 right = cam.world_to_screen({half * 16 / 9, 0, d});
  EXPECT_NEAR(right.x, 1920, 0.05f);
  EXPECT_LT(cam.world_to_screen({0, 0, -1}).z, 0);  // behind
  // A narrowed viewport moves the picture with it.
  cam.viewport_rect = {0.25f, 0, 0.5f, 1};
  EXPECT_NEAR(cam.world_to_screen({0, 0, d}).x, 960, 0.05f);
  EXPECT_NEAR(cam.world_to_screen({0, half, d}).y, 1080, 0.05f);
}

class WorldSprites : public ::testing::Test {
 protected:
  TestEngine e;
  Camera& cam = make_camera(e, {0, 0, -10}, true);

  SpriteRenderer& add(std::string name, Vec3 at, Resource<Sprite> sprite, int order = 0) {
    GameObject& o = e->create_object(std::move(name));
    o.transform().set_position(at);
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = std::move(sprite);
    r.sorting_order = order;
    return r;
  }
  DrawList build() {
    DrawList list;
    build_draw_list(list);
    return list;
  }
  std::vector<std::string> order(const DrawList& list) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.passes.at(0).quad_count; ++i)
      names.push_back(list.quads[list.passes[0].first_quad + i].source->name);
    return names;
  }
};

TEST_F(WorldSprites, ASpriteTakesItsSizeFromPixelsPerUnitAndStandsOnItsPivot) {
  // Orthographic size 5 on 1080 rows: 108 pixels per world unit.
  auto& r = add("Feet", {1, 0, 0}, make_sprite({50, 200}, {0.5f, 0}, 100));
  DrawList list = build();
  ASSERT_EQ(list.passes.size(), 1u);
  ASSERT_EQ(list.passes[0].quad_count, 1u);
  const DrawQuad& q = list.quads[0];
  Vec2 foot{960 + 108, 540};
  EXPECT_TRUE(near(q.corners[0], {foot.x - 27, foot.y}, 0.05f));
  EXPECT_TRUE(near(q.corners[2], {foot.x + 27, foot.y + 216}, 0.05f));
  // Mirrored, the picture's left edge is on the right and the feet stay where they were.
  r.flip_x = true;
  list = build();
  EXPECT_TRUE(near(list.quads[0].corners[0], {foot.x + 27, foot.y}, 0.05f));
  EXPECT_TRUE(near(list.quads[0].corners[1], {foot.x - 27, foot.y}, 0.05f));
  // A scaled object scales its picture.
  r.game_object().transform().set_local_scale({2, 2, 1});
  list = build();
  EXPECT_TRUE(near(list.quads[0].corners[2], {foot.x - 54, foot.y + 432}, 0.05f));
}

TEST_F(WorldSprites, OrderGoesBySortingOrderThenFarthestFirstThenEnableOrder) {
  auto sprite = make_sprite({10, 10}, {0.5f, 0.5f});
  add("front_high", {0, 0, 0}, sprite, 2);
  add("far", {0, 0, 5}, sprite, 0);
  add("near", {0, 0, 1}, sprite, 0);
  add("near_later", {0, 0, 1}, sprite, 0);
  add("back_low", {0, 0, 9}, sprite, -1);
  auto& hidden = add("hidden", {0, 0, 0}, sprite, 5);
  hidden.set_enabled(false);
  add("no_sprite", {0, 0, 0}, {}, 5);
  EXPECT_EQ(order(build()), (std::vector<std::string>{"back_low", "far", "near", "near_later", "front_high"}));
}

TEST_F(WorldSprites, SpritesBehindAPerspectiveCameraAreLeftOutAndColoursMultiply) {
  cam.orthographic = false;
  auto sprite = make_sprite({10, 10}, {0.5f, 0.5f});
  add("behind", {0, 0, -20}, sprite);
  auto& seen = add("seen", {0, 0, 0}, sprite);
  seen.color = {0.5f, 1, 1, 0.5f};
  auto tinted = std::make_shared<Sprite>(*sprite);
  tinted->color = {1, 0.5f, 1, 1};
  seen.sprite = Resource<Sprite>(tinted, "Test/Tinted");
  DrawList list = build();
  ASSERT_EQ(order(list), (std::vector<std::string>{"seen"}));
  EXPECT_EQ(list.quads[0].color, (Color{0.5f, 0.5f, 1, 0.5f}));
}

TEST_F(WorldSprites, CamerasDrawByDepthWithTheirViewportAndFilters) {
  Camera& top = make_camera(e, {0, 0, -10}, true);
  top.depth = 1;
  top.viewport_rect = {0, 0, 0.5f, 1};
  auto filter = std::make_shared<Material>(Shader::find("Custom/Grayscale"));
  top.add_image_filter(filter);
  DrawList list = build();
  ASSERT_EQ(list.passes.size(), 2u);
  EXPECT_EQ(list.passes[0].camera, &cam);
  EXPECT_EQ(list.passes[1].camera, &top);
  EXPECT_EQ(list.passes[1].viewport, (Rect{0, 0, 960, 1080}));
  ASSERT_EQ(list.filters.size(), 1u);
  EXPECT_EQ(list.filters[0].get(), filter.get());
}

class CanvasDrawing : public ::testing::Test {
 protected:
  TestEngine e;
  GameObject& canvas = make_canvas();

  DrawList build() {
    DrawList list;
    build_draw_list(list);
    return list;
  }
  static Rect bounds(const DrawQuad& q) { return Rect::from_min_max(q.corners[0], q.corners[2]); }
};

TEST_F(CanvasDrawing, WhatIsDrawnOnTopIsWhatATouchHits) {
  GameObject& back = make_box(canvas, "Back", {0, 0, 400, 400});
  back.add_component<Image>();
  GameObject& child = make_box(back, "Child", {100, 100, 200, 200});
  child.add_component<Image>();
  GameObject& sibling = make_box(canvas, "Sibling", {250, 250, 300, 300});
  sibling.add_component<Image>();
  GameObject& masked = make_box(canvas, "Masked", {600, 0, 100, 100});
  masked.add_component<RectMask2D>();
  GameObject& overflow = make_box(masked, "Overflow", {50, 0, 200, 100});
  overflow.add_component<Image>();
  GameObject& faded = make_box(canvas, "Faded", {800, 0, 100, 100});
  faded.add_component<CanvasGroup>().set_alpha(0.5f);
  faded.add_component<Image>().color = {1, 0, 0, 0.8f};
  GameObject& upper = make_canvas("Upper", 1);
  make_box(upper, "Above", {0, 0, 50, 50}).add_component<Image>();

  DrawList list = build();
  ASSERT_EQ(list.canvases.size(), 2u);
  std::vector<std::string> drawn;
  for (const auto& item : list.items) drawn.push_back(list.quads[item.index].source->name);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Back", "Child", "Sibling", "Overflow", "Faded", "Above"}));
  EXPECT_FLOAT_EQ(list.quads[list.items[4].index].color.a, 0.4f);
  EXPECT_EQ(list.quads[list.items[3].index].clip, (Rect{600, 0, 100, 100}));

  // For every probe point the touch lands on the last quad drawn there that is not clipped away.
  auto* events = EventSystem::current();
  for (Vec2 p : {Vec2{10, 10}, Vec2{150, 150}, Vec2{275, 275}, Vec2{350, 350}, Vec2{660, 50}, Vec2{720, 50},
                 Vec2{850, 50}, Vec2{20, 20}, Vec2{1500, 900}}) {
    const GameObject* top = nullptr;
    for (const auto& item : list.items) {
      const DrawQuad& q = list.quads[item.index];
      if (bounds(q).contains(p) && (!q.clip || q.clip->contains(p))) top = q.source;
    }
    Graphic* hit = events->raycast(p);
    EXPECT_EQ(hit ? &hit->game_object() : nullptr, top) << p.x << "," << p.y;
  }
}

// A switched-off button draws its picture and its label with its disabled tint, and so does a picture under it;
// what lies outside it, or under a button that is on or has no tint set, keeps its colours.
TEST_F(CanvasDrawing, ASwitchedOffWidgetIsDrawnTintedWithWhatItHolds) {
  GameObject& arrow = make_box(canvas, "Arrow", {0, 0, 100, 100});
  arrow.add_component<Image>().color = {1, 0.5f, 1, 1};
  auto& button = arrow.add_component<Button>();
  GameObject& label = make_box(arrow, "Label", {0, 0, 100, 100});
  label.add_component<Text>().text = "Next";
  make_box(arrow, "Icon", {10, 10, 20, 20}).add_component<Image>();
  make_box(canvas, "Beside", {200, 0, 100, 100}).add_component<Image>();
  struct Case {
    bool interactable;
    Color tint;        // the button's disabled tint
    Color held, beside;  // what its own pictures and words, and the picture beside it, are multiplied by
  };
  const Color white{1, 1, 1, 1}, grey{0.55f, 0.55f, 0.6f, 1}, half{0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(button.disabled_tint, white) << "dimming is the scene's choice";
  for (const Case& c : {Case{true, grey, white, white}, Case{false, grey, grey, white}, Case{false, half, half, white},
                        Case{false, white, white, white}}) {
    SCOPED_TRACE(::testing::Message() << "interactable " << c.interactable << " tint " << c.tint.a);
    button.interactable = c.interactable;
    button.disabled_tint = c.tint;
    DrawList list = build();
    ASSERT_EQ(list.quads.size(), 3u);
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.quads[0].color, (Color{c.held.r, 0.5f * c.held.g, c.held.b, c.held.a}));
    EXPECT_EQ(list.quads[1].color, c.held);
    EXPECT_EQ(list.quads[2].color, c.beside);
    EXPECT_EQ(list.texts[0].color, c.held);
  }
}

TEST_F(CanvasDrawing, SlicedImagesKeepTheirCornersAndFilledImagesCutTheirPicture) {
  auto sprite = make_sprite({100, 100}, {0.5f, 0.5f}, 100, {10, 20, 30, 40});
  GameObject& panel = make_box(canvas, "Panel", {0, 0, 400, 300});
  auto& sliced = panel.add_component<Image>();
  sliced.sprite = sprite;
  sliced.type = ImageType::Sliced;
  DrawList list = build();
  ASSERT_EQ(list.items.size(), 9u);
  EXPECT_EQ(bounds(list.quads[0]), (Rect{0, 0, 10, 20}));      // lower-left corner, its own size
  EXPECT_EQ(bounds(list.quads[4]), (Rect{10, 20, 360, 240}));  // the middle stretches
  EXPECT_EQ(bounds(list.quads[8]), (Rect{370, 260, 30, 40}));
  EXPECT_FLOAT_EQ(list.quads[8].uv[0].x, 0.7f);
  EXPECT_FLOAT_EQ(list.quads[8].uv[0].y, 0.6f);

  struct Case {
    FillMethod method;
    int origin;
    Rect rect;
    Vec2 uv_min;
  };
  const Case fills[] = {{FillMethod::Horizontal, 0, {0, 0, 100, 300}, {0, 0}},
                        {FillMethod::Horizontal, 1, {300, 0, 100, 300}, {0.75f, 0}},
                        {FillMethod::Vertical, 0, {0, 0, 400, 75}, {0, 0}},
                        {FillMethod::Vertical, 1, {0, 225, 400, 75}, {0, 0.75f}}};
  for (const auto& f : fills) {
    sliced.type = ImageType::Filled;
    sliced.fill_method = f.method;
    sliced.fill_origin = f.origin;
    sliced.set_fill_amount(0.25f);
    list = build();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(bounds(list.quads[0]), f.rect);
    EXPECT_TRUE(near(list.quads[0].uv[0], f.uv_min));
  }
  sliced.set_fill_amount(0);
  EXPECT_TRUE(build().items.empty());
}

// The area a list's quads cover (each as its two triangles) and whether a point lies in one of them.
float covered_area(const DrawList& list) {
  float area = 0;
  for (const DrawQuad& q : list.quads)
    for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 3}}) {
      Vec2 u = q.corners[a] - q.corners[0], w = q.corners[b] - q.corners[0];
      area += std::abs(u.x * w.y - u.y * w.x) / 2;
    }
  return area;
}
bool covers(const DrawList& list, Vec2 p) {
  auto side = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  for (const DrawQuad& q : list.quads)
    for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 3}}) {
      float d0 = side(q.corners[0], q.corners[a], p), d1 = side(q.corners[a], q.corners[b], p),
            d2 = side(q.corners[b], q.corners[0], p);
      bool has_neg = d0 < 0 || d1 < 0 || d2 < 0, has_pos = d0 > 0 || d1 > 0 || d2 > 0;
      if (!(has_neg && has_pos) && (d0 != 0 || d1 != 0 || d2 != 0)) return true;
    }
  return false;
}

// Radial fills show the swept part only: the area grows with the amount, from the origin the image names and in
// the way it turns; each corner samples the sprite where it lies.
TEST_F(CanvasDrawing, RadialFillsSweepFromTheirOrigin) {
  GameObject& dial = make_box(canvas, "Dial", {100, 100, 400, 200});
  auto& image = dial.add_component<Image>();
  image.sprite = make_sprite({40, 20}, {0.5f, 0.5f});
  image.type = ImageType::Filled;
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<Vec2> inside, outside;
  };
  // The rectangle's quarters: lower left, lower right, upper right, upper left.
  const Vec2 ll{200, 150}, lr{400, 150}, ur{400, 250}, ul{200, 250};
  const Case cases[] = {
      {FillMethod::Radial360, 2, true, 0.25f, {ur}, {lr, ll, ul}},  // from the top, clockwise: upper right first
      {FillMethod::Radial360, 2, true, 0.5f, {ur, lr}, {ll, ul}},
      {FillMethod::Radial360, 2, true, 0.75f, {ur, lr, ll}, {ul}},
      {FillMethod::Radial360, 0, false, 0.25f, {lr}, {ur, ll, ul}},  // from the bottom, counter-clockwise
      {FillMethod::Radial180, 0, true, 0.5f, {ul, {150, 110}}, {ur, {450, 110}}},  // bottom middle, left first
      {FillMethod::Radial180, 2, false, 0.25f, {{150, 290}}, {ll, lr, ur}},
      {FillMethod::Radial90, 0, true, 0.5f, {{110, 290}, ul}, {{490, 110}, lr}},  // lower left, from the top
      {FillMethod::Radial90, 2, true, 0.5f, {{490, 110}}, {{110, 290}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " " << c.amount);
    image.fill_method = c.method;
    image.fill_origin = c.origin;
    image.fill_clockwise = c.clockwise;
    image.set_fill_amount(c.amount);
    DrawList list = build();
    for (Vec2 p : c.inside) EXPECT_TRUE(covers(list, p)) << p.x << "," << p.y;
    for (Vec2 p : c.outside) EXPECT_FALSE(covers(list, p)) << p.x << "," << p.y;
    // Quarters of a turn round the centre, and half of one from an edge's middle, are that share of the area.
    if (c.method == FillMethod::Radial360 || (c.method == FillMethod::Radial180 && c.amount == 0.5f)) {
      EXPECT_NEAR(covered_area(list), c.amount * 400 * 200, 1);
    }
    for (const DrawQuad& q : list.quads)
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q.sprite, image.sprite.get());
        EXPECT_TRUE(near(q.uv[k], {(q.corners[k].x - 100) / 400, (q.corners[k].y - 100) / 200}, 1e-3f));
      }
  }
  image.set_fill_amount(1);
  EXPECT_EQ(build().quads.size(), 1u);  // a full dial is the whole picture
  image.set_fill_amount(0);
  EXPECT_TRUE(build().items.empty());
}

// A tiled image repeats its sprite at the sprite's size; the last column and row are cut, not squeezed.
TEST_F(CanvasDrawing, TiledImagesRepeatTheirSpriteAtItsSize) {
  GameObject& floor = make_box(canvas, "Floor", {0, 0, 250, 120});
  auto& image = floor.add_component<Image>();
  image.sprite = make_sprite({100, 50}, {0.5f, 0.5f});
  image.type = ImageType::Tiled;
  DrawList list = build();
  ASSERT_EQ(list.quads.size(), 9u);  // three columns by three rows
  EXPECT_EQ(bounds(list.quads[0]), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(bounds(list.quads[1]), (Rect{100, 0, 100, 50}));
  EXPECT_EQ(bounds(list.quads[8]), (Rect{200, 100, 50, 20}));
  EXPECT_TRUE(near(list.quads[8].uv[2], {0.5f, 0.4f}));
  EXPECT_TRUE(near(list.quads[4].uv[2], {1, 1}));
  // With borders the corners keep their size and the middle repeats at its own: 80 × 30 here.
  image.sprite = make_sprite({100, 50}, {0.5f, 0.5f}, 100, {10, 10, 10, 10});
  list = build();
  ASSERT_FALSE(list.quads.empty());
  EXPECT_EQ(bounds(list.quads[0]), (Rect{0, 0, 10, 10}));
  EXPECT_TRUE(near(list.quads[0].uv[2], {0.1f, 0.2f}));
  EXPECT_EQ(bounds(list.quads.back()), (Rect{240, 110, 10, 10}));
  size_t middles = 0;
  for (const DrawQuad& q : list.quads) {
    Rect b = bounds(q);
    if (b.x >= 10 && b.x + b.width <= 240 && b.y >= 10 && b.y + b.height <= 110) {
      ++middles;
      EXPECT_LE(b.width, 80.01f);
      EXPECT_LE(b.height, 30.01f);
    }
  }
  EXPECT_EQ(middles, 12u);  // 230 × 100: three columns of 80 (the last cut to 70), four rows of 30 (the last 10)
  // A tiny sprite stays a bounded number of tiles that still cover the rectangle.
  image.sprite = make_sprite({0.01f, 0.01f}, {0.5f, 0.5f});
  list = build();
  EXPECT_LE(list.quads.size(), 64u * 64u);
  float covered = 0;
  for (const DrawQuad& q : list.quads) covered += bounds(q).width * bounds(q).height;
  EXPECT_NEAR(covered, 250 * 120, 250 * 120 * 0.01f);
}

// An actor facing the other way: a negative x scale keeps its place on screen and samples its picture from the
// right edge, so the drawing is mirrored.
TEST_F(CanvasDrawing, ANegativeScaleMirrorsThePictureInPlace) {
  GameObject& actor = make_box(canvas, "Actor", {100, 0, 200, 400});
  actor.add_component<Image>().sprite = make_sprite({200, 400}, {0.5f, 0.5f});
  set_ui_local_position(actor, {-200, 0, 0});
  DrawList list = build();
  ASSERT_EQ(list.items.size(), 1u);
  const Rect facing = bounds(list.quads[0]);
  EXPECT_FLOAT_EQ(list.quads[0].uv[0].x, 0.f);
  actor.transform().set_local_scale({-1, 1, 1});
  list = build();
  ASSERT_EQ(list.items.size(), 1u);
  const DrawQuad& q = list.quads[0];
  EXPECT_EQ(Rect::from_min_max(q.corners[0], q.corners[2]), facing);
  EXPECT_FLOAT_EQ(q.uv[0].x, 1.f) << "its lower-left corner shows the picture's lower-right";
  EXPECT_FLOAT_EQ(q.uv[1].x, 0.f);
  EXPECT_FLOAT_EQ(q.uv[0].y, 0.f);
}

// Every character as wide as its size, so positions are easy to work out.
struct SquareMeasurer : TextMeasurer {
  float width(const Font*, int size, std::string_view text) const override {
    return static_cast<float>(formats::utf8::length(text) * static_cast<size_t>(size));
  }
};

TEST_F(CanvasDrawing, TextRunsAreMeasuredPlacedByAlignmentAndScaledWithTheCanvas) {
  set_text_measurer(std::make_shared<SquareMeasurer>());
  canvas.get_component<Canvas>()->reference_resolution = {960, 540};  // two screen pixels per canvas unit
  GameObject& box = make_box(canvas, "Label", {100, 100, 100, 60});
  auto& text = box.add_component<Text>();
  text.text = "ab cd";
  text.font_size = 20;
  struct Case {
    TextAnchor anchor;
    std::vector<Vec2> top_left;  // screen pixels, per line
  };
  // Lines of 40 units; the box is 100 wide, so "ab cd" (100 with the space) fits in one, 23 units per line.
  const Case cases[] = {{TextAnchor::UpperLeft, {{200, 320}}},
                        {TextAnchor::MiddleCenter, {{200, 2 * (130 + 11.5f)}}},
                        {TextAnchor::LowerRight, {{200, 2 * (100 + 23)}}}};
  for (const auto& c : cases) {
    text.alignment = c.anchor;
    DrawList list = build();
    ASSERT_EQ(list.texts.size(), c.top_left.size());
    EXPECT_TRUE(near(list.texts[0].top_left, c.top_left[0])) << list.texts[0].top_left.x << "," << list.texts[0].top_left.y;
    EXPECT_FLOAT_EQ(list.texts[0].size, 40);
    EXPECT_FLOAT_EQ(list.texts[0].width, 200);
  }
  // Wider glyphs break the line: the measurer decides, not a character count.
  text.text = "abc de";
  text.alignment = TextAnchor::UpperCenter;
  DrawList list = build();
  ASSERT_EQ(list.texts.size(), 2u);
  EXPECT_EQ(list.texts[0].text, "abc");
  EXPECT_EQ(list.texts[1].text, "de");
  EXPECT_TRUE(near(list.texts[1].top_left, {2 * (100 + 30), 2 * (160 - 23)}));
  set_text_measurer(nullptr);
}

// Rich text reaches the front-end as styled runs side by side, never as its tags; a tag left open on one line
// styles the next.
TEST_F(CanvasDrawing, RichTextIsDrawnAsStyledRunsWithoutItsTags) {
  GameObject& box = make_box(canvas, "Line", {0, 0, 400, 100});
  auto& text = box.add_component<Text>();
  text.font_size = 20;
  text.wrap = false;
  text.color = {1, 1, 1, 0.5f};
  // An escaped backslash (two in the text) shows as one, and the <i> after it still opens.
  text.text = "<b>Mina</b>: <color=#ff0000>hot</color> \\\\<i>x\n<size=30>two</size>";
  DrawList list = build();
  struct Want {
    std::string text;
    bool bold, italic;
    Color color;
    float size;
  };
  std::vector<Want> want = {{"Mina", true, false, {1, 1, 1, 0.5f}, 20},
                            {": ", false, false, {1, 1, 1, 0.5f}, 20},
                            {"hot", false, false, {1, 0, 0, 0.5f}, 20},
                            {" \\", false, false, {1, 1, 1, 0.5f}, 20},
                            {"x", false, true, {1, 1, 1, 0.5f}, 20},
                            {"two", false, true, {1, 1, 1, 0.5f}, 30}};
  ASSERT_EQ(list.texts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(list.texts[i].text, want[i].text);
    EXPECT_EQ(list.texts[i].bold, want[i].bold);
    EXPECT_EQ(list.texts[i].italic, want[i].italic);
    EXPECT_EQ(list.texts[i].color, want[i].color);
    EXPECT_FLOAT_EQ(list.texts[i].size, want[i].size);
  }
  // Side by side: each run starts where the one before it ends.
  for (size_t i = 1; i < 5; ++i)
    EXPECT_NEAR(list.texts[i].top_left.x, list.texts[i - 1].top_left.x + list.texts[i - 1].width, 1e-3);
}

// A measurer whose bold letters are twice as wide: line breaks and the runs' places follow the styled widths,
// also where the bold tag was opened on an earlier word or line.
struct BoldMeasurer : SquareMeasurer {
  float styled_width(const Font* f, int size, std::string_view text, bool bold, bool italic) const override {
    return width(f, size, text) * (bold ? 2.f : 1.f);
  }
};

TEST_F(CanvasDrawing, BoldRunsAreMeasuredAsTheyAreDrawn) {
  set_text_measurer(std::make_shared<BoldMeasurer>());
  GameObject& box = make_box(canvas, "Line", {0, 0, 100, 200});
  auto& text = box.add_component<Text>();
  text.font_size = 10;
  // Plain, "aa bb cc dd" is 110 wide: it breaks once. Bold from "bb" on, every word is 40 and the space 20.
  text.text = "aa bb cc dd";
  EXPECT_EQ(text.lines(10, 100).size(), 2u);
  text.text = "aa <b>bb cc dd</b>";
  auto lines = text.lines(10, 100);
  EXPECT_EQ(lines, (std::vector<std::string>{"aa <b>bb", "cc dd</b>"}));
  DrawList list = build();
  ASSERT_EQ(list.texts.size(), 3u);
  EXPECT_EQ(list.texts[1].text, "bb");
  EXPECT_FLOAT_EQ(list.texts[1].width, 40);
  // The second line starts bold, carried over from the first: 40 + 20 + 40 wide, it fills the box.
  EXPECT_EQ(list.texts[2].text, "cc dd");
  EXPECT_TRUE(list.texts[2].bold);
  EXPECT_FLOAT_EQ(list.texts[2].width, 100);
  text.alignment = TextAnchor::UpperRight;
  list = build();
  EXPECT_FLOAT_EQ(list.texts[0].top_left.x, 100 - 70);  // "aa " is 30, "bb" bold 40
  EXPECT_FLOAT_EQ(list.texts[2].top_left.x, 0);
  set_text_measurer(nullptr);
}

}  // namespace

namespace {

// Hinted glyphs: a size's advance is not the larger size's scaled down (here a letter is its size plus 3).
struct HintedMeasurer : TextMeasurer {
  float width(const Font*, int size, std::string_view text) const override {
    return static_cast<float>(formats::utf8::length(text)) * static_cast<float>(size + 3);
  }
};

// On a canvas drawn at half size, each styled run is as wide as its letters are at the size it is drawn at, so
// the runs of a line meet end to end (no gap before a coloured word) and the line is centred by those widths.
TEST_F(CanvasDrawing, RichRunsMeetEndToEndAtTheSizeTheyAreDrawn) {
  set_text_measurer(std::make_shared<HintedMeasurer>());
  canvas.get_component<Canvas>()->reference_resolution = {3840, 2160};  // half a screen pixel per canvas unit
  GameObject& box = make_box(canvas, "Line", {0, 0, 1000, 100});
  auto& text = box.add_component<Text>();
  text.font_size = 20;  // drawn at 10 pixels: 13 a letter, where 20 scaled would give 11.5
  text.wrap = false;
  text.alignment = TextAnchor::MiddleCenter;
  text.text = "abcd <color=#ff0000>ef</color> gh";
  DrawList list = build();
  ASSERT_EQ(list.texts.size(), 3u);
  const float widths[] = {5 * 13, 2 * 13, 3 * 13};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(list.texts[i].text);
    EXPECT_FLOAT_EQ(list.texts[i].size, 10);
    EXPECT_FLOAT_EQ(list.texts[i].width, widths[i]);
    if (i > 0) {
      EXPECT_FLOAT_EQ(list.texts[i].top_left.x, list.texts[i - 1].top_left.x + list.texts[i - 1].width);
    }
  }
  // Centred in the 500-pixel box by the width drawn: 130 pixels.
  EXPECT_FLOAT_EQ(list.texts[0].top_left.x, (500 - 130) / 2.f);
  set_text_measurer(nullptr);
}

}  // namespace
