// The stage drawn headless: the character, an obstacle and the HUD texts where the camera and the canvas put them,
// the touch buttons scaled with the canvas on three screen shapes (and clicked through the window's own events),
// a key press reaching the player on the next frame, and the grey filter of the game-over screen.
#include <SDL.h>
#include <SDL_image.h>

#include <array>

#include "desktop_fixture.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui.h"
#include "stage/main_sys.h"
#include "stage/player_control.h"

using namespace cadence;
using namespace cadence::testing;

namespace {

Rgb rgb_of(Color c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

bool white_ink(Rgb c) { return c.r > 160 && c.g > 160 && c.b > 160; }

// A point of a sprite renderer's picture on screen, and the colour it must show there: the middle of a flat
// sprite; for one with a picture, an opaque pixel of its atlas rect near the middle whose neighbours share its
// colour (so filtering cannot change it), which lands where it does only if the rect is sampled the right way up.
struct Shown {
  Vec2 centre;
  Rgb colour;
};
Shown shown(const SpriteRenderer& r) {
  Vec3 corners[4];
  EXPECT_TRUE(r.world_corners(corners));
  Color c = r.color;
  Vec2 uv{0.5f, 0.5f};
  if (!r.sprite->image.empty()) {
    SDL_Surface* loaded = IMG_Load(r.sprite->image.c_str());
    EXPECT_NE(loaded, nullptr) << r.sprite->image;
    if (!loaded) return {};
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto texel = [&](int x, int y) {  // x, y from the picture's lower left
      const uint8_t* p = static_cast<uint8_t*>(img->pixels) + (img->h - 1 - y) * img->pitch + x * 4;
      return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const Vec4 rect = r.sprite->rect;
    const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y), w = static_cast<int>(rect.z),
              h = static_cast<int>(rect.w);
    bool found = false;
    for (int ring = 0; ring < w / 2 && !found; ++ring)
      for (int dy = -ring; dy <= ring && !found; ++dy)
        for (int dx = -ring; dx <= ring && !found; ++dx) {
          const int x = x0 + w / 2 + dx, y = y0 + h / 2 + dy;
          if (x < x0 + 3 || y < y0 + 3 || x >= x0 + w - 3 || y >= y0 + h - 3) continue;
          const auto t = texel(x, y);
          bool flat = t[3] == 255;
          for (int ny = -3; ny <= 3 && flat; ++ny)
            for (int nx = -3; nx <= 3 && flat; ++nx) flat = texel(x + nx, y + ny) == t;
          if (!flat) continue;
          found = true;
          uv = {(static_cast<float>(x - x0) + 0.5f) / static_cast<float>(w),
                (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(h)};
          c.r *= t[0] / 255.f, c.g *= t[1] / 255.f, c.b *= t[2] / 255.f;
        }
    SDL_FreeSurface(img);
    EXPECT_TRUE(found) << r.sprite->image << " has no flat patch to look at";
  } else {
    c.r *= r.sprite->color.r, c.g *= r.sprite->color.g, c.b *= r.sprite->color.b;
  }
  Vec3 at = corners[0] + (corners[1] - corners[0]) * uv.x + (corners[3] - corners[0]) * uv.y;
  Vec3 s = Camera::main()->world_to_screen(at);
  return {{s.x, s.y}, rgb_of(c)};
}

using StageShot = DesktopTest;

TEST_F(StageShot, TheCharacterAnObstacleAndTheHudTextsAreWhereTheCameraAndCanvasPutThem) {
  open(1920, 1080);
  start_stage();
  e.run(460);  // the first enemy has come into view
  Picture pic = draw();

  auto* player = e->find_object_of_type<stage::PlayerControl>();
  ASSERT_NE(player, nullptr);
  SpriteRenderer* body = nullptr;
  for (auto* r : player->game_object().get_components_in_children<SpriteRenderer>())
    if (r->is_active_and_enabled()) body = r;
  ASSERT_NE(body, nullptr) << "the character's palette shows no picture";
  Shown p = shown(*body);
  EXPECT_TRUE(close_to(pic.at(p.centre), p.colour, 3));

  SpriteRenderer* enemy = nullptr;
  for (auto* r : SpriteRenderer::enabled_renderers())
    if (r->game_object().name == "Enemy" && r->is_active_and_enabled()) {
      Vec3 s = Camera::main()->world_to_screen(r->game_object().transform().position());
      if (s.x > 0 && s.x < 1920) enemy = r;
    }
  ASSERT_NE(enemy, nullptr) << "no enemy on screen at this frame";
  Shown o = shown(*enemy);
  EXPECT_TRUE(close_to(pic.at(o.centre), o.colour, 3));
  EXPECT_GT(o.centre.x, p.centre.x + 200) << "the enemy comes from the right";

  // Each HUD text's ink lies in the top line of its rectangle, from its left edge (the texts are aligned upper
  // left), as wide as the draw list measured it.
  for (const char* name : {"Canvas/Score", "Canvas/Timer"}) {
    SCOPED_TRACE(name);
    GameObject* o = e->find(name);
    ASSERT_NE(o, nullptr);
    Rect box = o->get_component<RectTransform>()->world_rect();
    const TextRun* run = nullptr;
    for (const auto& t : list.texts)
      if (t.source == o) run = &t;
    ASSERT_NE(run, nullptr);
    EXPECT_NEAR(run->top_left.y, box.y + box.height, 0.5f);
    Rect line{box.x - 3, box.y + box.height - run->line_height, box.width + 6, run->line_height + 3};
    Rect ink = pic.ink_box(line, white_ink);
    ASSERT_GT(ink.width, 0);
    EXPECT_NEAR(ink.x, box.x, 8);
    EXPECT_NEAR(ink.width, run->width, 8);
    EXPECT_GT(ink.height, run->size * 0.5f);
  }
}

struct Screen {
  int width, height;
};

class ScreenShapes : public DesktopTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(ScreenShapes, TheButtonsScaleWithTheCanvasAndAClickLandsOnTheOneUnderIt) {
  const Screen s = GetParam();
  open(s.width, s.height);
  start_stage();
  e.run(10);
  Picture pic = draw();
  Canvas* canvas = e->find("Canvas")->get_component<Canvas>();
  const float scale = canvas->scale_factor();
  EXPECT_FLOAT_EQ(scale, static_cast<float>(s.width) / 1920);  // the canvas follows the width
  GameObject* attack = e->find("Canvas/AttackButton");
  Rect r = attack->get_component<RectTransform>()->world_rect();
  EXPECT_NEAR(r.width, 240 * scale, 0.01f);
  // Inside the button (its face, left of the icon) it is green; just to its left it is not.
  Rgb inside = pic.at({r.x + r.width * 0.2f, r.y + r.height * 0.5f});
  Rgb outside = pic.at({r.x - 6, r.y + r.height * 0.5f});
  EXPECT_GT(inside.g, inside.r + 40);
  EXPECT_GT(inside.g, inside.b + 40);
  EXPECT_LT(outside.g, outside.r + 20);
  // Where the camera's viewport is narrowed the bars stay black.
  Rect view = Camera::main()->pixel_rect();
  if (view.y > 1) {
    EXPECT_TRUE(close_to(pic.at({static_cast<float>(s.width) / 2, view.y / 2}), {0, 0, 0}, 1));
  }
  if (view.x > 1) {
    EXPECT_TRUE(close_to(pic.at({view.x / 2, static_cast<float>(s.height) / 2}), {0, 0, 0}, 1));
  }

  // A click made of the window's own mouse events, in SDL's top-down coordinates.
  int clicks = 0;
  attack->get_component<Button>()->on_click.add_listener([&clicks] { ++clicks; });
  e->find("Canvas/JumpButton")->get_component<Button>()->on_click.add_listener([&clicks] { clicks += 100; });
  Vec2 at = desktop::engine_to_sdl(r.center(), window->height());
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = static_cast<int>(at.x);
  down.button.y = static_cast<int>(at.y);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  window->handle(*e, down);
  e.run(1);
  window->handle(*e, up);
  e.run(1);
  EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ScreenShapes,
                         ::testing::Values(Screen{1920, 1080}, Screen{2400, 1080}, Screen{1024, 768}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(StageShot, AKeyFromTheWindowReachesThePlayerOnTheNextFrame) {
  open(1280, 720);
  start_stage();
  e.run(30);
  auto* player = e->find_object_of_type<stage::PlayerControl>();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->canAttacking);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_c;
  window->handle(*e, key);
  EXPECT_TRUE(player->canAttacking) << "nothing happens before the frame";
  e.run(1);
  EXPECT_FALSE(player->canAttacking) << "the attack did not start on the frame after the key went down";
}

TEST_F(StageShot, LosingFocusPausesARunningStageAsItsPauseButtonDoes) {
  open(640, 360);
  start_stage();
  e.run(30);
  desktop::pause_on_focus_loss(*window, *e, "Canvas/PauseButton");
  int pressed = 0;
  e->find("Canvas/PauseButton")->get_component<Button>()->on_click.add_listener([&pressed] { ++pressed; });
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_GT(e->time().time_scale(), 0);
  window->handle(*e, lost);
  e.run(1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(e->time().time_scale(), 0) << "the stage kept running";
  // Coming back does not resume by itself, and losing the focus again while paused presses nothing.
  lost.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  window->handle(*e, lost);
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  window->handle(*e, lost);
  e.run(1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(e->time().time_scale(), 0);
}

TEST_F(StageShot, TheGameOverFrameIsGreyAndTheFilterAtZeroLeavesItInColour) {
  open(960, 540);
  start_stage();
  auto* main = e->find_object_of_type<stage::MainSys>();
  ASSERT_NE(main, nullptr);
  Ref<GameObject> over = main->Gameover;
  int frames = 0;
  for (; frames < 60 * 60 && !(over && over->active_in_hierarchy()); ++frames) e.run(1);
  ASSERT_TRUE(over && over->active_in_hierarchy()) << "no game over without input";
  // The game-over screen's grey button starts the fade, which takes half a second.
  e->input().click_object("Canvas/Gameover/Gray");
  e.run(60);
  Picture grey = draw();
  ASSERT_FALSE(list.filters.empty());
  int worst = 0, lit = 0;
  for (int y = 0; y < grey.height; y += 3)
    for (int x = 0; x < grey.width; x += 3) {
      Rgb c = grey.at({static_cast<float>(x), static_cast<float>(y)});
      worst = std::max(worst, c.max_channel_gap());
      lit += c.r + c.g + c.b > 60;
    }
  EXPECT_LE(worst, 2) << "a pixel kept its colour";
  EXPECT_GT(lit, 100) << "the frame is not simply black";

  for (const auto& f : list.filters) f->set_float("_Grayscale", 0);
  Picture colour = draw();
  int coloured = 0;
  for (int y = 0; y < colour.height; y += 3)
    for (int x = 0; x < colour.width; x += 3)
      coloured += colour.at({static_cast<float>(x), static_cast<float>(y)}).max_channel_gap() > 12;
  EXPECT_GT(coloured, 100);
}

}  // namespace
