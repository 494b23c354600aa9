// The front end's screens as shipped, on screens of other shapes than the canvas's: each backdrop still covers the
// whole screen in its picture's own shape (4:3 once left black bands above and below).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/ui/ui.h"
#include "test_engine.h"

namespace cadence {
namespace {

TEST(FrontScreens, EveryBackdropCoversTheScreenInItsOwnShape) {
  struct Case {
    const char* scene;
    const char* backdrop;
  };
  const Case scenes[] = {{"Logo", "Canvas/Back"},          {"Title", "Canvas/Back"},
                         {"FirstChoice", "Canvas/Back"},   {"03_CharaSelect", "Canvas/Back"},
                         {"Hub", "Canvas/Back"},           {"06_ModeSelect", "Canvas/Back"},
                         {"SongSelect", "Canvas/Backdrop"}, {"Options", "Canvas/Back"}};
  const int shapes[][2] = {{1024, 768}, {1280, 720}, {2340, 1080}};
  for (const auto& shape : shapes)
    for (const Case& c : scenes) {
      SCOPED_TRACE(::testing::Message() << c.scene << " at " << shape[0] << "x" << shape[1]);
      testing::TestEngine engine;
      engine->app().screen_width = shape[0];
      engine->app().screen_height = shape[1];
      const auto file = std::filesystem::path(CADENCE_CONTENT_DIR) / "scenes" / (std::string(c.scene) + ".json");
      std::string error;
      ASSERT_NE(engine->scenes().open(file, LoadMode::Single, &error), nullptr) << error;
      engine.run(2);
      GameObject* back = engine->find(c.backdrop);
      ASSERT_NE(back, nullptr);
      const Rect r = back->get_component<RectTransform>()->world_rect();
      EXPECT_LE(r.x, 0.5f);
      EXPECT_LE(r.y, 0.5f);
      EXPECT_GE(r.x + r.width, shape[0] - 0.5f);
      EXPECT_GE(r.y + r.height, shape[1] - 0.5f);
      EXPECT_NEAR(r.width / r.height, 16.f / 9.f, 1e-3);
    }
}

}  // namespace
}  // namespace cadence
