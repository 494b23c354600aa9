// The map tool: blocks 9 units apart, the map file's exact bytes, loads that check before they clear, one maps
// folder and no other, and blocks that slide on the physics step.
#include <gtest/gtest.h>

#include "formats/atomic_file.h"
#include "stage/types.h"
#include "stage/map_tool.h"
#include "engine/ui/text.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::stage;

namespace {

// Gives each test its own engine and data folder view, with a MapTool made from its template,
// standing still and saving under the name "Map". The helpers read back what the tool placed and
// wrote.
class MapToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto t = e->resources().load<Template>("MapTool/Tool");
    ASSERT_TRUE(t);
    tool = e->instantiate(*t)->get_component<MapTool>();
    ASSERT_TRUE(tool);
    tool->_speed = 0;  // standing still unless a test slides them
    tool->_fileName = "Map";
  }
  // Blocks destroyed outside the tool leave an empty entry in _blockList; these are skipped, so
  // the result can be shorter than the list.
  std::vector<float> xs() {
    std::vector<float> out;
    for (auto& b : tool->_blockList)
      if (b) out.push_back(b->transform().position().x);
    return out;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& b : tool->_blockList)
      if (b) out.push_back(b->name);
    return out;
  }
  // A file that cannot be read comes back as "(none)", which makes the failed comparison readable.
  std::string saved(const std::string& name = "Map") {
    return read_file(e.data_dir() / "maps" / (name + ".json")).value_or("(none)");
  }
  void put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(write_file_atomic(e.data_dir() / "maps" / (name + ".json"), bytes));
  }

  cadence::testing::TestEngine e;
  // Borrowed from the instantiated object, which lives in the engine above.
  MapTool* tool = nullptr;
};

TEST_F(MapToolTest, BlocksGoNineApartAndSaveAsTheCompactFile) {
  for (int k : {14, 15, 16}) tool->ButtonCreateBlock(k);
  EXPECT_EQ(xs(), (std::vector<float>{0, 9, 18}));
  EXPECT_EQ(names(), (std::vector<std::string>{"MStart", "Empty", "End"}));
  ASSERT_TRUE(tool->save());
  // The whole text is compared, so key order and the lack of spaces are part of the format.
  EXPECT_EQ(saved(), R"({"blockList":[{"type":14,"enemys":[]},{"type":15,"enemys":[]},{"type":16,"enemys":[]}]})");
  const auto path = (e.data_dir() / "maps" / "Map.json").string();
  EXPECT_TRUE(e.log().contains("FileSave \n Path : " + path + " \n Data : " + saved()));

  tool->ButtonClear();
  EXPECT_TRUE(xs().empty());
  // Clearing must also reset the next point, or the next block would start at 27 instead of 0.
  EXPECT_EQ(tool->_nextPoint, (Vec2{0, 0}));
  ASSERT_TRUE(tool->save());
  EXPECT_EQ(saved(), R"({"blockList":[]})");
}

TEST_F(MapToolTest, TheExampleMapLoadsFromTheStartAndSavesBackByteForByte) {
  const std::string example = R"({"blockList":[{"type":14,"enemys":[]},{"type":15,"enemys":[]}]})";
  put("Example", example);
  for (int k : {0, 1, 2}) tool->ButtonCreateBlock(k);  // the next point is at 27 now
  tool->_fileName = "Example";
  ASSERT_TRUE(tool->load());
  // Loading starts again at 0, not at the 27 where the placed blocks ended.
  EXPECT_EQ(xs(), (std::vector<float>{0, 9}));
  EXPECT_EQ(names(), (std::vector<std::string>{"MStart", "Empty"}));
  tool->_fileName = "Again";
  ASSERT_TRUE(tool->save());
  EXPECT_EQ(saved("Again"), example);
  // Enemies on a loaded block are kept in the map, though the tool does not place them.
  const std::string with_enemy =
      R"({"blockList":[{"type":3,"enemys":[{"position":{"x":1,"y":2,"z":0},"rotation":{"x":0,"y":0,"z":0},)"
      R"("scale":{"x":1,"y":1,"z":1}}]}]})";
  put("Enemy", with_enemy);
  tool->_fileName = "Enemy";
  ASSERT_TRUE(tool->load());
  ASSERT_TRUE(tool->save());
  EXPECT_EQ(saved("Enemy"), with_enemy);
}

TEST_F(MapToolTest, AFailedLoadKeepsTheUnsavedLayout) {
  tool->_blockPrefabs.resize(16);  // a tool that has no template for End (16) or SN1 (17)
  put("Damaged", R"({"blockList":[{"type":14,"enemys":[]},)");
  put("Unknown", R"({"blockList":[{"type":18,"enemys":[]}]})");
  put("NoTemplate", R"({"blockList":[{"type":14,"enemys":[]},{"type":16,"enemys":[]}]})");
  // The block of kind 14 in NoTemplate could be built and only the 16 after it cannot, so a load
  // has to check the whole list before it clears anything.
  for (const char* name : {"Damaged", "Unknown", "NoTemplate", "Missing", "../maps/Damaged", "a\\b", ""}) {
    SCOPED_TRACE(name);
    tool->ButtonClear();
    tool->_fileName = "Map";
    // Rebuilds the same two-block layout for each name, so one pass cannot hide damage done by
    // another.
    for (int k : {4, 5}) tool->ButtonCreateBlock(k);
    // Cleared after placing, so the count below covers the load alone.
    e.log().clear();
    tool->_fileName = name;
    EXPECT_FALSE(tool->load());
    EXPECT_EQ(e.log().count(LogLevel::Error), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"GR", "KI"}));
    EXPECT_EQ(tool->_level.blockList.size(), 2u);
    // Two blocks of 9 units each; the next block would still follow the kept layout.
    EXPECT_EQ(tool->_nextPoint.x, 18);
  }
}

TEST_F(MapToolTest, KindsOutsideTheListAndNamesWithFoldersAreRefused) {
  tool->_blockPrefabs.resize(17);
  // With 17 templates the valid kinds are 0 to 16, so 17 is the first one past the end. Each
  // refusal logs one error, four in all.
  for (int k : {-1, 17, 18, 1000}) tool->ButtonCreateBlock(k);
  EXPECT_TRUE(tool->_level.blockList.empty());
  EXPECT_TRUE(tool->_blockList.empty());
  EXPECT_EQ(e.log().count(LogLevel::Error), 4);
  tool->ButtonCreateBlock(16);
  for (const char* name : {"up/Map", "..", "a\\b", ""}) {
    SCOPED_TRACE(name);
    tool->_fileName = name;
    EXPECT_FALSE(tool->save());
  }
  EXPECT_FALSE(std::filesystem::exists(e.data_dir() / "up"));
  // A refused save does not even create the maps folder, so the name has to be checked before the
  // disk is touched.
  EXPECT_FALSE(std::filesystem::exists(e.data_dir() / "maps"));
}

TEST_F(MapToolTest, BlocksSlideLeftEachPhysicsStepAndGoneOnesAreSkipped) {
  for (int k : {14, 15, 16}) tool->ButtonCreateBlock(k);
  // Destroyed behind the tool's back: its entry stays in the list, and the physics step must pass
  // over it.
  e->destroy_immediate(*tool->_blockList[1]);
  tool->_speed = 10;
  e.run(60);  // one second: 50 physics steps of 0.02 s
  EXPECT_EQ(xs().size(), 2u);
  // 50 steps of 10 * 0.02 = 0.2 units add up to 10. The tolerance allows for rounding, as 0.2 has
  // no exact binary form.
  EXPECT_NEAR(xs()[0], -10, 1e-3);
  EXPECT_NEAR(xs()[1], 18 - 10, 1e-3);
  tool->ButtonClear();
  EXPECT_TRUE(tool->_blockList.empty());
}


// The design scene played as a designer does, with clicks on its buttons and its keys.
TEST(MapToolScene, PlacesSavesClearsAndLoadsThroughItsButtonsAndKeys) {
  cadence::testing::TestEngine e;
  ASSERT_TRUE(e->scenes().load("MapTool"));
  e.run(2);
  auto* tool = e->find_object_of_type<MapTool>();
  ASSERT_TRUE(tool);
  auto click = [&](const std::string& path) {
    // A failed assertion leaves only this lambda, so the test goes on after a missing button.
    ASSERT_NE(e->find(path), nullptr) << path;
    e->input().click_object(path);
    e.run(1);
  };
  click("Canvas/Kinds/Kind14");
  click("Canvas/Kinds/Kind15");
  e->input().press(Key::U);  // kind 16's key
  // Press and release both come before the next frame, and the key must still count as pressed in
  // it.
  e->input().release(Key::U);
  e.run(1);
  click("Canvas/Controls/Save");
  const std::string three =
      R"({"blockList":[{"type":14,"enemys":[]},{"type":15,"enemys":[]},{"type":16,"enemys":[]}]})";
  // The test sets no file name, so "Design" is the one the scene brings.
  EXPECT_EQ(read_file(e.data_dir() / "maps" / "Design.json").value_or("(none)"), three);

  click("Canvas/Controls/Clear");
  EXPECT_TRUE(tool->_level.blockList.empty());
  EXPECT_TRUE(tool->_blockList.empty());
  // Leaves a block in the layout so that the load has something to replace; three blocks, not
  // four, must remain.
  click("Canvas/Kinds/Kind0");
  click("Canvas/Controls/Load");
  std::vector<float> xs;
  for (auto& b : tool->_blockList) xs.push_back(b->transform().position().x);
  EXPECT_EQ(xs, (std::vector<float>{0, 9, 18}));
  const std::string& shown = e->find("Canvas/Layout")->get_component<Text>()->text;
  // Each row gives a block's x and then its name. A search is used, so other text around these
  // rows does not matter.
  EXPECT_NE(shown.find("3 blocks, loaded\n0 MStart\n9 Empty\n18 End"), std::string::npos) << shown;

  // Saved again with a key, the file is the same bytes.
  e->input().press(Key::S);
  e->input().release(Key::S);
  e.run(1);
  EXPECT_EQ(read_file(e.data_dir() / "maps" / "Design.json").value_or("(none)"), three);
}

}  // namespace
