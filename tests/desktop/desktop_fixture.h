// Shared set-up of the desktop tests: a headless engine on the game's content with the stage chosen, an off-screen
// window of a given size drawing it (SDL's off-screen driver, the same OpenGL path as the game's window), and
// pixel reading in engine screen space.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/screen_space.h"
#include "desktop/window.h"
#include "engine/render/draw_list.h"
#include "player/user_data.h"
#include "player/chara_mgr.h"
#include "stage/assembly.h"
#include "test_engine.h"

namespace cadence::testing {

using player::Character;
using player::CharaMgr;
using player::Skin;
using player::UserData;
using player::UserDataManager;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int max_channel_gap() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// A picture read back from the window, addressed in engine screen space (lower-left origin).
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb at(Vec2 p) const {
    int x = std::clamp(static_cast<int>(p.x), 0, width - 1), y = std::clamp(static_cast<int>(p.y), 0, height - 1);
    const uint8_t* px = &rgb[(static_cast<size_t>(desktop::image_row(y, height)) * width + x) * 3];
    return {px[0], px[1], px[2]};
  }
  // The smallest rectangle holding every pixel in `area` that passes `ink`; empty when none does.
  template <class Ink>
  Rect ink_box(Rect area, Ink&& ink) const {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1, y1 = -1;
    for (int y = std::max(0, static_cast<int>(area.y)); y < std::min(height, static_cast<int>(area.y + area.height)); ++y)
      for (int x = std::max(0, static_cast<int>(area.x)); x < std::min(width, static_cast<int>(area.x + area.width)); ++x)
        if (ink(at({static_cast<float>(x), static_cast<float>(y)}))) {
          x0 = std::min(x0, static_cast<float>(x)), y0 = std::min(y0, static_cast<float>(y));
          x1 = std::max(x1, static_cast<float>(x)), y1 = std::max(y1, static_cast<float>(y));
        }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
};

inline bool close_to(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Loads the stage scene as the song selection would: stage 0, the first character, its first palette.
inline void load_stage(TestEngine& e) {
  auto& chosen = CharaMgr::instance ? *CharaMgr::instance : e->create_object("CharaMgr").add_component<CharaMgr>();
  chosen.ChooseStage = 0;
  UserData& record = UserDataManager::Instance().User();
  record.CurrentCharacter = Character::Chara_1;
  record.CurrentSkin = Skin::Color_A;
  ASSERT_TRUE(e->scenes().load("Stage"));
  e.run(2);
}

class DesktopTest : public ::testing::Test {
 protected:
  TestEngine e;
  std::unique_ptr<desktop::Window> window;
  DrawList list;

  // Opens the off-screen window at this size and makes it the engine's screen.
  void open(int width, int height) {
    window.reset();
    desktop::WindowOptions o;
    o.offscreen = true;
    o.width = width;
    o.height = height;
    std::string error;
    window = desktop::Window::open(o, &error);
    ASSERT_TRUE(window) << error;
    e->app().screen_width = window->width();
    e->app().screen_height = window->height();
  }
  void start_stage() { load_stage(e); }
  // Builds the frame's draw list, draws it and reads the picture back.
  Picture draw() {
    build_draw_list(list);
    window->render(list);
    Picture p;
    p.rgb = window->pixels(p.width, p.height);
    return p;
  }
};

}  // namespace cadence::testing
