// The game's data against the game's types: every scene of the build list and every template under
// content/resources/ builds with every module registered (no unknown component type, field or reference), and
// every registered type is known to scene files by a name they can write.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST_F(GameContent, EveryTypeBelongsToAModuleUnderANameSceneFilesCanWrite) {
  // Registering again must be harmless; one qualified name for two types throws here, naming it.
  EXPECT_NO_THROW(app::register_game_types());
  const std::vector<std::string> names = TypeRegistry::global().names();
  for (const std::string& name : names) std::cout << name << "\n";  // the list CI keeps in its log
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a qualified name is listed twice";
  const std::regex qualified("[a-z]+\\.[A-Za-z_][A-Za-z0-9_]*");
  std::set<std::string> modules;
  for (const TypeInfo* type : TypeRegistry::global().all()) {
    // A type no module registered would be known to scene files only by chance (the first add_component).
    EXPECT_FALSE(type->module.empty()) << type->name << " belongs to no module";
    // A type with no name of its own would be known by its C++ name, which moves with its namespace.
    EXPECT_TRUE(std::regex_match(type->qualified_name(), qualified)) << type->qualified_name();
    EXPECT_EQ(TypeRegistry::global().find(type->qualified_name()), type) << type->qualified_name();
    modules.insert(type->module);
  }
  // Every module with components is in the game's registration.
  for (const char* module : {"engine", "player", "stage", "online", "options", "demo"})
    EXPECT_TRUE(modules.count(module)) << "no type of module " << module << " is registered";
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
    EXPECT_NE(builder.build_template(*t->object), nullptr) << builder.error();
    ++built;
  }
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace cadence::testing
