// The story language: its default and the stored setting that keeps it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "story/localization_manager.h"
#include "test_engine.h"

namespace cadence {
using namespace cadence::story;
namespace {

// Follows one language change from the English default into the static field, the log and the
// settings file on disk.
TEST(LocalizationManager, SetLanguageLogsStoresAndSaves) {
  testing::TestEngine engine;
  EXPECT_EQ(LocalizationManager::Supported_Languages, (std::vector<std::string>{"English", "French", "Spanish"}));
  EXPECT_EQ(engine->settings().get_string("Language"), "English");

  LocalizationManager::Set_Language("French");
  EXPECT_EQ(LocalizationManager::Language, "French");
  EXPECT_TRUE(engine.log().contains("Setting language: French", LogLevel::Info));
  EXPECT_FALSE(engine->settings().dirty());
  // A separate Settings object on the same file shows what reached disk, not the engine's
  // in-memory value.
  Settings reread(engine->settings().file(), {}, nullptr);
  EXPECT_EQ(reread.get_string("Language"), "French");
  // Language is static, so it is put back before the engine goes.
  LocalizationManager::Set_Language("English");
}

}  // namespace
}  // namespace cadence
