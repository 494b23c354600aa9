// Sprites with pictures: a PNG read through SDL2_image, the sprite's atlas rectangle counted from the image's
// lower-left corner (so the picture is the right way up), tinted by its colour; a missing picture draws flat and is
// reported once.
#include <SDL.h>
#include <SDL_image.h>

#include <fstream>

#include "desktop_fixture.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

using namespace cadence;
using namespace cadence::testing;

namespace {

class SpriteImages : public DesktopTest {
 protected:
  std::filesystem::path dir = e.data_dir() / "art";

  // A 4 × 2 picture: the top row red then green, the bottom row blue then white (two pixels each).
  void write_atlas() {
    std::filesystem::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    const Uint32 red = SDL_MapRGBA(s->format, 255, 0, 0, 255), green = SDL_MapRGBA(s->format, 0, 255, 0, 255),
                 blue = SDL_MapRGBA(s->format, 0, 0, 255, 255), white = SDL_MapRGBA(s->format, 255, 255, 255, 255);
    const Uint32 rows[2][4] = {{red, red, green, green}, {blue, blue, white, white}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = rows[y][x];
    ASSERT_EQ(IMG_SavePNG(s, (dir / "atlas.png").string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  Resource<Sprite> sprite(std::string image, Vec4 rect, Color color = {}) {
    auto s = std::make_shared<Sprite>();
    s->size = {200, 200};
    s->image = image.empty() ? "" : (dir / image).string();
    s->rect = rect;
    s->color = color;
    return Resource<Sprite>(s, "Test/" + image);
  }
  SpriteRenderer& show(Resource<Sprite> s, Vec3 at) {
    GameObject& o = e->create_object("Shown");
    o.transform().set_position(at);
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = std::move(s);
    return r;
  }
};

TEST_F(SpriteImages, TheAtlasRectanglePicksItsPartTheRightWayUp) {
  write_atlas();
  open(800, 400);
  auto& cam = e->create_object("Camera").add_component<Camera>();
  cam.game_object().transform().set_position({0, 0, -10});
  cam.orthographic = true;
  cam.orthographic_size = 2;  // 100 pixels per world unit on 400 rows
  struct Case {
    Vec4 rect;  // [x, y, w, h] from the lower-left corner of the picture
    Rgb expected;
  };
  const Case cases[] = {{{0, 0, 2, 1}, {0, 0, 255}},     // bottom left: blue
                        {{2, 0, 2, 1}, {255, 255, 255}},  // bottom right: white
                        {{0, 1, 2, 1}, {255, 0, 0}},      // top left: red
                        {{2, 1, 2, 1}, {0, 255, 0}}};     // top right: green
  std::vector<SpriteRenderer*> shown;
  for (size_t i = 0; i < std::size(cases); ++i)
    shown.push_back(&show(sprite("atlas.png", cases[i].rect), {-3 + 2 * static_cast<float>(i), 0, 0}));
  Picture pic = draw();
  for (size_t i = 0; i < std::size(cases); ++i) {
    Vec3 centre = cam.world_to_screen(shown[i]->game_object().transform().position());
    EXPECT_TRUE(close_to(pic.at({centre.x, centre.y}), cases[i].expected, 2)) << "case " << i;
  }
  // The whole picture, mirrored: its top-left red now shows at the top right.
  auto& whole = *shown[0];
  whole.sprite = sprite("atlas.png", {});
  whole.flip_x = true;
  pic = draw();
  Vec3 c = cam.world_to_screen(whole.game_object().transform().position());
  EXPECT_TRUE(close_to(pic.at({c.x + 60, c.y + 60}), {255, 0, 0}, 2));
  EXPECT_TRUE(close_to(pic.at({c.x - 60, c.y - 60}), {255, 255, 255}, 2));
}

// A picture drawn at an eighth of its size reads from its mipmaps: a fine black-and-white check becomes an even
// grey, where sampling the full-size picture alone lands on whole black or white squares (the picture sits a
// quarter pixel off the grid so that each screen pixel samples inside one square).
TEST_F(SpriteImages, APictureDrawnMuchSmallerAveragesItsDetailInsteadOfPickingPixels) {
  constexpr float quarter_pixel = 0.0025f;  // in world units
  std::filesystem::create_directories(dir);
  const int side = 256;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const Uint8 v = ((x / 4 + y / 4) % 2) ? 255 : 0;  // squares of 4 x 4 pixels
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, v, v, v, 255);
    }
  ASSERT_EQ(IMG_SavePNG(s, (dir / "check.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  open(400, 400);
  auto& cam = e->create_object("Camera").add_component<Camera>();
  cam.game_object().transform().set_position({0, 0, -10});
  cam.orthographic = true;
  cam.orthographic_size = 2;  // 100 screen pixels per world unit
  auto check = sprite("check.png", {});
  auto bigger = std::make_shared<Sprite>(*check);
  bigger->size = {side, side};
  bigger->pixels_per_unit = 800;  // 256 picture pixels over 0.32 units: 32 screen pixels, an eighth
  show(Resource<Sprite>(bigger, "Test/check"), {quarter_pixel, quarter_pixel, 0});
  Picture pic = draw();
  int far_from_grey = 0;
  for (int y = 190; y < 210; ++y)
    for (int x = 190; x < 210; ++x)
      if (std::abs(pic.at({static_cast<float>(x), static_cast<float>(y)}).r - 128) > 48) ++far_from_grey;
  EXPECT_EQ(far_from_grey, 0);
}

TEST_F(SpriteImages, AMissingPictureDrawsFlatInTheSpritesColourAndIsReportedOnce) {
  open(400, 400);
  auto& cam = e->create_object("Camera").add_component<Camera>();
  cam.game_object().transform().set_position({0, 0, -10});
  cam.orthographic = true;
  show(sprite("nowhere.png", {}, {1, 0.5f, 0, 1}), {0, 0, 0});
  Picture pic = draw();
  pic = draw();
  EXPECT_TRUE(close_to(pic.at({200, 200}), {255, 128, 0}, 2));
  EXPECT_EQ(e.log().count(LogLevel::Warning), 1);
}

}  // namespace
