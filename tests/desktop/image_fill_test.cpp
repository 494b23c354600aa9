// Filled and tiled images on screen: a radial fill shows only the part of the dial it has swept, and a tiled image
// repeats its picture across its rectangle at the sprite's size.
#include <SDL.h>
#include <SDL_image.h>

#include "desktop_fixture.h"
#include "engine/ui/image.h"
#include "ui_helpers.h"

using namespace cadence;
using namespace cadence::testing;

namespace {

using ImageFills = DesktopTest;

TEST_F(ImageFills, RadialFillShowsTheSweptQuartersOnly) {
  open(400, 400);
  GameObject& canvas = make_canvas();
  auto& dial = make_box(canvas, "Dial", {100, 100, 200, 200}).add_component<Image>();
  dial.color = {1, 1, 1, 1};
  dial.type = ImageType::Filled;
  dial.fill_method = FillMethod::Radial360;
  dial.fill_origin = 2;  // from the top, clockwise
  const Vec2 upper_right{250, 250}, lower_right{250, 150}, lower_left{150, 150}, upper_left{150, 250};
  struct Case {
    float amount;
    std::vector<Vec2> lit, dark;
  };
  const Case cases[] = {{0.25f, {upper_right}, {lower_right, lower_left, upper_left}},
                        {0.5f, {upper_right, lower_right}, {lower_left, upper_left}},
                        {0.75f, {upper_right, lower_right, lower_left}, {upper_left}}};
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    dial.set_fill_amount(c.amount);
    Picture pic = draw();
    for (Vec2 p : c.lit) EXPECT_TRUE(close_to(pic.at(p), white, 2)) << p.x << "," << p.y;
    for (Vec2 p : c.dark) EXPECT_TRUE(close_to(pic.at(p), black, 2)) << p.x << "," << p.y;
    // Outside the dial nothing is drawn, whatever the amount.
    EXPECT_TRUE(close_to(pic.at({50, 350}), black, 2));
  }
  // Just short of a half the sweep stops 18 degrees before straight down: the corner is lit, the bottom middle not.
  dial.set_fill_amount(0.45f);
  Picture pic = draw();
  EXPECT_TRUE(close_to(pic.at({290, 110}), white, 2));
  EXPECT_TRUE(close_to(pic.at({210, 110}), black, 2));
}

TEST_F(ImageFills, TiledImageRepeatsItsPicture) {
  // A 2 × 1 picture, red then blue, shown 40 × 20 and tiled over a 200 × 60 rectangle.
  std::filesystem::path dir = e.data_dir() / "art";
  std::filesystem::create_directories(dir);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  static_cast<Uint32*>(s->pixels)[0] = SDL_MapRGBA(s->format, 255, 0, 0, 255);
  static_cast<Uint32*>(s->pixels)[1] = SDL_MapRGBA(s->format, 0, 0, 255, 255);
  ASSERT_EQ(IMG_SavePNG(s, (dir / "stripe.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  auto sprite = std::make_shared<Sprite>();
  sprite->size = {40, 20};
  sprite->image = (dir / "stripe.png").string();

  open(400, 200);
  GameObject& canvas = make_canvas();
  auto& floor = make_box(canvas, "Floor", {100, 50, 200, 60}).add_component<Image>();
  floor.color = {1, 1, 1, 1};
  floor.sprite = Resource<Sprite>(sprite, "Test/Stripe");
  floor.type = ImageType::Tiled;
  Picture pic = draw();
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  for (float y : {60.f, 80.f, 100.f})
    for (int tile = 0; tile < 5; ++tile) {
      SCOPED_TRACE(::testing::Message() << "tile " << tile << " row " << y);
      float left = 100 + 40 * static_cast<float>(tile);
      EXPECT_TRUE(close_to(pic.at({left + 10, y}), red, 8));
      EXPECT_TRUE(close_to(pic.at({left + 30, y}), blue, 8));
    }
  // Stretched instead, the same image would be one red half and one blue half.
  floor.type = ImageType::Simple;
  pic = draw();
  EXPECT_TRUE(close_to(pic.at({120, 80}), red, 8));
  EXPECT_TRUE(close_to(pic.at({280, 80}), blue, 8));
}

}  // namespace
