// The game's data against the game's types: every scene of the build list and every template under
// content/resources/ builds with every module registered (no unknown component type, field or reference), and
// every registered type is known to scene files by a name they can write.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "engine/reflect.h"
#include "engine/scene_builder.h"
#include "test_engine.h"

namespace cadence::testing {
namespace {

namespace fs = std::filesystem;

class GameContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::register_game_types(); }

  TestEngine engine;  // the game's own content folder
};

TEST_F(GameContent, EveryTypeIsRegisteredOnceUnderANameSceneFilesCanWrite) {
  // Registering again must be harmless; a second type under a taken name throws here, naming it.
  EXPECT_NO_THROW(app::register_game_types());
  auto all = TypeRegistry::global().all();
  std::set<std::string> names;
  const std::regex plain("[A-Za-z_][A-Za-z0-9_]*");
  for (const TypeInfo* type : all) {
    std::cout << type->name << "\n";  // the list CI keeps in its log
    EXPECT_TRUE(names.insert(type->name).second) << type->name << " is registered twice";
    // A type with no name of its own would be known by its C++ name, which moves with its namespace.
    EXPECT_TRUE(std::regex_match(type->name, plain)) << type->name << " has no name of its own";
    EXPECT_EQ(TypeRegistry::global().find(type->name), type) << type->name;
    EXPECT_EQ(TypeRegistry::global().find(type->type), type) << type->name;
  }
  // One type of every module that has components, so a module left out of the game's registration shows.
  for (const char* name : {"Camera", "Judgement", "UserDataManager", "CharaMgr", "ServerManager", "Network",
                           "LocalizingManager", "Metronome"})
    EXPECT_TRUE(names.count(name)) << name << " is not registered";
}

TEST_F(GameContent, EverySceneOfTheBuildListBuilds) {
  const fs::path content = engine->config().content_dir;
  nlohmann::json build;
  std::string error;
  ASSERT_TRUE(read_json_file(content / "build.json", build, error)) << error;
  ASSERT_TRUE(build.contains("scenes") && build["scenes"].is_array() && !build["scenes"].empty());
  for (const auto& entry : build["scenes"]) {
    ASSERT_TRUE(entry.is_string()) << entry.dump();
    const fs::path file = content / entry.get<std::string>();
    nlohmann::json doc;
    ASSERT_TRUE(read_json_file(file, doc, error)) << error;
    SceneBuilder builder(engine->resources(), file.string());
    std::vector<std::unique_ptr<GameObject>> objects;
    EXPECT_TRUE(builder.build_scene(doc, objects)) << builder.error();
    EXPECT_FALSE(objects.empty()) << file;
  }
}

TEST_F(GameContent, EveryTemplateUnderResourcesBuilds) {
  const fs::path root = engine->config().content_dir / "resources";
  // The one plain-JSON resource that is not an object template: the game's text table.
  const std::set<std::string> not_templates = {"LocalizeText/LocalizeMonkey.json"};
  int built = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& file = entry.path();
    // Other kinds say what they are before ".json" (".sprite.json", ".controller.json", ...).
    if (!entry.is_regular_file() || file.extension() != ".json" || file.stem().has_extension()) continue;
    const std::string relative = fs::relative(file, root).generic_string();
    if (not_templates.count(relative)) continue;
    std::string error;
    auto t = Template::from_file(file, error);
    if (!t) {
      ADD_FAILURE() << error;
      continue;
    }
    SceneBuilder builder(engine->resources(), t->file);
    EXPECT_NE(builder.build_template(t->object), nullptr) << builder.error();
    ++built;
  }
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace cadence::testing
