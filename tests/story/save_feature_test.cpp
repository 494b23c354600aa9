// The staging records staged objects carry for a save: one per node type, re-pointed by later nodes, removed
// at once for the purposes of a save even though the engine drops the component at the end of the frame.
#include <gtest/gtest.h>

#include "story/save/feature_to_save.h"
#include "story/save/save_manager.h"
#include "story/stats.h"
#include "story_fixture.h"

namespace cadence::story {
namespace {

using SaveFeature = testing::StoryFixture;

std::vector<std::string> records(const GameObject& o) {
  std::vector<std::string> out;
  for (FeatureToSave* f : SaveManager::features_of(o)) out.push_back(f->StringInfoToSave(";;;;"));
  return out;
}

TEST_F(SaveFeature, OneRecordPerNodeTypeNamingTheLastNodeOfThatType) {
  ConversationManager& c = conversation("Intro");
  AlterStatNode& first = set_number(c, "First", "a", 1);
  ItemNode& item = node<ItemNode>(c, "Item");
  AlterStatNode& second = set_number(c, "Second", "a", 2);
  GameObject& staged = engine->create_object("Background", grid);

  SaveManager::SetSaveFeature(&first, &staged);
  SaveManager::SetSaveFeature(&item, &staged);
  SaveManager::SetSaveFeature(&second, &staged);

  EXPECT_EQ(records(staged), (std::vector<std::string>{"story.AlterStatNode;;;;Intro/Second;;;;2",
                                                       "story.ItemNode;;;;Intro/Item;;;;1"}));
  EXPECT_EQ(SaveManager::features_of(staged).front()->Type_of_Node_to_Execute.get(), &second);
  EXPECT_EQ(SaveManager::GetObjectPath(staged), "DialogueCanvas/ItemGrid/Background");
}

TEST_F(SaveFeature, AnObjectWithoutAParentKeepsNoSiblingIndex) {
  ConversationManager& c = conversation("Intro");
  set_number(c, "Zero", "a", 0);
  AlterStatNode& n = set_number(c, "One", "a", 1);
  GameObject& staged = engine->create_object("Music");
  SaveManager::SetSaveFeature(&n, &staged);
  EXPECT_EQ(records(staged), std::vector<std::string>{"story.AlterStatNode;;;;Intro/One;;;;-1"});
}

TEST_F(SaveFeature, RemovedRecordsStopCountingAtOnceAndAreGoneAfterTheFrame) {
  ConversationManager& c = conversation("Intro");
  AlterStatNode& stat = set_number(c, "Stat", "a", 1);
  ItemNode& item = node<ItemNode>(c, "Item");
  GameObject& staged = engine->create_object("Actor", grid);
  SaveManager::SetSaveFeature(&stat, &staged);
  SaveManager::SetSaveFeature(&item, &staged);

  SaveManager::RemoveSaveFeature(&staged);
  EXPECT_EQ(records(staged), std::vector<std::string>{"story.ItemNode;;;;Intro/Item;;;;1"});
  // The removed record is not re-pointed: the same node type gets a fresh one.
  SaveManager::SetSaveFeature(&stat, &staged);
  EXPECT_EQ(records(staged).size(), 2u);

  SaveManager::DeleteSaveFeatures(&staged);
  EXPECT_TRUE(records(staged).empty());
  frames(1);
  EXPECT_TRUE(staged.get_components<FeatureToSave>().empty());
  SaveManager::RemoveSaveFeature(&staged);  // nothing left to remove: harmless
  SaveManager::SetSaveFeature(&item, &staged);
  EXPECT_EQ(records(staged), std::vector<std::string>{"story.ItemNode;;;;Intro/Item;;;;1"});
}

}  // namespace
}  // namespace cadence::story
