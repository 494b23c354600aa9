// The front end's screens as shipped, on screens of other shapes than the canvas's: each backdrop still covers the
// whole screen in its picture's own shape (4:3 once left black bands above and below), and every button stays on
// the screen (a long phone once lost the back button and the heading over the top edge).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "test_engine.h"

namespace cadence {
namespace {

bool in_scroll_view(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->get_component<ScrollRect>()) return true;
  return false;
}

TEST(FrontScreens, BackdropsCoverTheScreenInTheirShapeAndButtonsStayOnIt) {
  const char* scenes[] = {"Logo", "Title", "FirstChoice", "03_CharaSelect", "Hub", "06_ModeSelect", "SongSelect",
                          "Options"};
  const int shapes[][2] = {{1024, 768}, {1280, 720}, {2340, 1080}};
  for (const auto& shape : shapes)
    for (const char* scene : scenes) {
      SCOPED_TRACE(::testing::Message() << scene << " at " << shape[0] << "x" << shape[1]);
      testing::TestEngine engine;
      engine->app().screen_width = shape[0];
      engine->app().screen_height = shape[1];
      const auto file = std::filesystem::path(CADENCE_CONTENT_DIR) / "scenes" / (std::string(scene) + ".json");
      std::string error;
      ASSERT_NE(engine->scenes().open(file, LoadMode::Single, &error), nullptr) << error;
      engine.run(2);
      const float w = static_cast<float>(shape[0]), h = static_cast<float>(shape[1]);
      GameObject* back = engine->find("Canvas/Backdrop");
      ASSERT_NE(back, nullptr);
      const Rect r = back->get_component<RectTransform>()->world_rect();
      EXPECT_LE(r.x, 0.5f);
      EXPECT_LE(r.y, 0.5f);
      EXPECT_GE(r.x + r.width, w - 0.5f);
      EXPECT_GE(r.y + r.height, h - 0.5f);
      EXPECT_NEAR(r.width / r.height, 16.f / 9.f, 1e-3);
      int buttons = 0;
      for (Button* b : engine->find_objects_of_type<Button>()) {
        const Rect br = b->rect_transform().world_rect();
        if (br.width >= w && br.height >= h) continue;  // the title's whole screen is its start button
        if (in_scroll_view(b->game_object())) continue;  // the pages beside the one on show wait off the screen
        SCOPED_TRACE(b->game_object().name);
        ++buttons;
        EXPECT_GE(br.x, -0.5f);
        EXPECT_GE(br.y, -0.5f);
        EXPECT_LE(br.x + br.width, w + 0.5f);
        EXPECT_LE(br.y + br.height, h + 0.5f);
      }
      const std::string name = scene;
      if (name != "Logo" && name != "03_CharaSelect" && name != "Title") {
        EXPECT_GT(buttons, 0);
      }
    }
}

}  // namespace
}  // namespace cadence
