// The song selection scene as shipped: one page per song of the music manifest, each previewing its own song from
// the manifest's preview start, through the mixer's "Music" group.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/resources.h"
#include "frontend/scroll_snap_rect.h"
#include "frontend/song_preview.h"
#include "test_engine.h"

namespace cadence {
using namespace cadence::frontend;
namespace {

TEST(SongSelectScene, EveryPagePreviewsItsSongFromTheManifestsStart) {
  testing::TestEngine engine;
  const std::filesystem::path content = CADENCE_CONTENT_DIR;
  nlohmann::json manifest;
  std::string error;
  ASSERT_TRUE(read_json_file(content / "music/manifest.json", manifest, error)) << error;
  const nlohmann::json& songs = manifest.at("songs");

  engine->settings().set_int("lastsong", 1);
  ASSERT_NE(engine->scenes().open(content / "scenes/SongSelect.json", LoadMode::Single, &error), nullptr) << error;
  // Passes the one second wait before previews may play, so the page changes in the loop start
  // their songs at once.
  engine.run_seconds(1.1);
  auto* view = engine->find("Canvas/Song image")->get_component<ScrollSnapRect>();
  ASSERT_NE(view, nullptr);
  // Stops the test here if pages and songs differ in number, since the loop uses song indices as
  // page indices.
  ASSERT_EQ(view->_pageCount, static_cast<int>(songs.size()));
  EXPECT_EQ(view->_currentPage, 1);

  // The test comes before the decrement, so the unsigned index runs from the last song down to 0
  // and ends without wrapping: three songs give 2, 1, 0.
  for (size_t i = songs.size(); i-- > 0;) {
    view->LerpToPage(static_cast<int>(i));
    engine.run(2);
    const std::string name = "Previews/Preview" + std::to_string(i);
    // The engine's find sees only active objects, so a result also proves that this page's preview
    // has been switched on.
    GameObject* preview = engine->find(name);
    ASSERT_NE(preview, nullptr) << name;
    auto* source = preview->get_component<AudioSource>();
    ASSERT_TRUE(source->is_playing()) << name;
    EXPECT_EQ(source->clip().path(), "Songs/Stage" + std::to_string(i)) << name;
    EXPECT_NEAR(source->time(), songs[i].at("preview").at("start").get<float>(), 0.1) << name;
    EXPECT_EQ(source->output.name, "Music") << name;
    // Exactly one source may sound, so the preview of the page just left must have stopped.
    int playing = 0;
    for (AudioSource* s : engine->find_objects_of_type<AudioSource>()) playing += s->is_playing();
    EXPECT_EQ(playing, 1) << name;
  }
  EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
  // Among other things, this holds the shipped scroll view to a single direction, as the paging
  // view warns otherwise.
  EXPECT_EQ(engine.log().count(LogLevel::Warning), 0);
}

// The object must be active, or find has nothing to return.
Vec2 centre_of(testing::TestEngine& engine, const char* path) {
  Rect r = engine->find(path)->get_component<RectTransform>()->world_rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST(SongSelectScene, HoldingTheNextButtonStepsOnAndItsClickStepsOnceMore) {
  testing::TestEngine engine;
  std::string error;
  ASSERT_NE(engine->scenes().open(std::filesystem::path(CADENCE_CONTENT_DIR) / "scenes/SongSelect.json",
                                  LoadMode::Single, &error),
            nullptr)
      << error;
  engine.run(1);
  auto* view = engine->find("Canvas/Song image")->get_component<ScrollSnapRect>();
  const Vec2 next = centre_of(engine, "Canvas/Next");
  engine->input().pointer_press(next);
  engine.run_seconds(0.5);  // two hold steps
  engine->input().pointer_release(next);
  engine.run_seconds(1);
  // From page 0, the hold gives two steps and the click on release a third. The scene therefore
  // needs at least four songs, or the last page would stop the count earlier.
  EXPECT_EQ(view->_currentPage, 3);
  // Still two after the release: the step made by the click does not log this line.
  EXPECT_EQ(engine.log().count("계속 눌리고 있어"), 2);
  EXPECT_EQ(view->_container->anchored_position, view->_pagePositions[3]);
}

}  // namespace
}  // namespace cadence
