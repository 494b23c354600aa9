// The front end's, the shop's and the story's pictures under the names the scenes are written against: each one
// is drawn art (not a flat placeholder), full-screen pictures cover the 1920 × 1080 canvas, and nine-sliced ones
// keep their corners inside the picture so they stretch without tearing, and the scenes draw them sliced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources.h"

using namespace cadence;

namespace {

// Checks the picture resources on disk by loading them as sprites through Resources, in three
// independent tests. The first builds one list of names, pins its length, then loads each entry
// and measures the full-screen ones. The second checks the border numbers of a fixed list of
// stretchable pictures. The third starts from the other end: it walks the JSON of the scenes and
// resources, and looks up the border of the sprites that Image objects refer to there. Each test
// makes its own Resources, so they can run in any order.
const std::filesystem::path resources_dir = std::filesystem::path(CADENCE_CONTENT_DIR) / "resources";

// Names are relative to the resources folder and carry no extension, as Resources::load takes
// them. The story backgrounds are not in this list; the first test appends them itself. The total
// is pinned there too, so adding or dropping a name here means changing that sum.
std::vector<std::string> agreed_names() {
  std::vector<std::string> names;
  for (const char* ui : {"Logo", "TitleBack", "TitleLogo", "Panel", "Button", "ButtonPressed", "BackButton",
                         "PopupPanel", "LoadingBack", "LoadingBarFrame", "LoadingBarFill", "HubBack", "ModeStage",
                         "ModeStory", "SongPageFrame", "ArrowLeft", "ArrowRight", "PageDot", "PageDotOn", "Toggle",
                         "ToggleOn", "SliderBack", "SliderFill", "SliderHandle", "Dropdown", "ResultBack",
                         "RecordDisk", "OptionsBack", "SongSelectBack", "Tab", "TabOn", "IconSound", "IconControls",
                         "IconLanguage", "Chip", "ChipOn", "KeyCap", "Banner", "TipPanel", "ChosenFrame", "LevelEasy",
                         "LevelNormal", "LevelHard", "DropdownList", "DropdownItem", "DropdownItemOn", "SongCard"})
    names.push_back(std::string("UI/") + ui);
  for (int c = 1; c <= 9; ++c) names.push_back("UI/CharaCard_" + std::to_string(c));
  for (int song = 0; song <= 4; ++song) names.push_back("SongImage/Disk_" + std::to_string(song));
  for (const char* shop : {"Tab", "TabOn", "GaugeBack", "GaugeFill", "CardBack", "Back", "ViewTab", "ViewTabOn",
                           "Stamp", "Gift", "TakeButton", "NameButton", "WideButton", "OwnedPlate", "NamePlate",
                           "Sign", "Lock", "Socket", "Selected", "Complete"})
    names.push_back(std::string("Shop/") + shop);
  // Nine characters by five skins by two pictures gives the 90 in the expected total.
  for (int c = 1; c <= 9; ++c)
    for (char skin : std::string("ABCDE")) {
      // The zero is literal, so this gives two-digit numbers only while c stays below 10: c = 1
      // with skin A makes "Shop/Palette_Chara01_A" and "Shop/Card_Chara01_A".
      const std::string who = "Chara0" + std::to_string(c) + "_" + skin;
      names.push_back("Shop/Palette_" + who);
      names.push_back("Shop/Card_" + who);
    }
  for (const char* actor : {"Mina", "Jun", "Sora", "Owner"})
    for (const char* face : {"Normal", "Happy", "Angry", "Sad", "Surprised"})
      names.push_back(std::string("Story/Actors/") + actor + "_" + face);
  for (const char* image : {"Rain", "Vignette", "Key", "Photo", "Flash"}) names.push_back(std::string("Story/Images/") + image);
  // The talk box's portraits: each character's own (the player's box shows the one running) and the guide's.
  for (int c = 0; c <= 9; ++c)
    for (const char* face : {"Calm", "Happy", "Surprised"})
      names.push_back("Portraits/" + (c == 0 ? std::string("Guide") : "Chara_" + std::to_string(c)) + "/" + face);
  for (const char* widget : {"DialogueBox", "NamePlate", "MenuLog", "MenuItems", "MenuAuto", "MenuAutoOn", "MenuSkip",
                             "MenuMenu", "NextArrow", "Choice", "Banner", "Taken", "SaveEntry", "ItemFrame", "ItemSlot",
                             "Spinner", "Button", "ButtonClose", "ButtonDelete"})
    names.push_back(std::string("Story/UI/") + widget);
  for (const char* mouth : {"Mu", "Hi", "No", "Ae", "Lak", "Tuk", "Huk", "Chu", "Chutwo"})
    names.push_back(std::string("Portraits/Mouth_") + mouth);
  return names;
}

}  // namespace

TEST(FrontArt, EveryAgreedNameIsDrawnArtAndFullScreenOnesCoverTheCanvas) {
  Resources res(resources_dir);
  std::vector<std::string> names = agreed_names();
  // These are already in agreed_names(), so they are kept apart and not added to names, which
  // would count them twice.
  const std::vector<std::string> full_screen = {"UI/TitleBack",       "UI/HubBack",           "UI/LoadingBack",
                                                "UI/ResultBack",      "UI/OptionsBack",       "UI/SongSelectBack",
                                                "Story/Images/Rain",  "Story/Images/Vignette", "Story/Images/Flash",
                                                "Shop/Back"};
  std::vector<std::string> backgrounds;
  for (const char* place : {"Cafe", "CafeNight", "Street", "Rooftop", "Studio"})
    backgrounds.push_back(std::string("Story/Backgrounds/") + place);
  names.insert(names.end(), backgrounds.begin(), backgrounds.end());
  // One term per group in the order the names were added, except that 27 + 20 together are the 47
  // of the first UI list; the last 5 are the backgrounds. The sum is 259. Without this check, a
  // name lost from the list would simply go untested.
  ASSERT_EQ(names.size(), 27u + 20 + 9 + 5 + 20 + 90 + 20 + 5 + 30 + 19 + 9 + 5);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    std::string error;
    auto sprite = res.load<Sprite>(name, &error);
    // A name that does not load ends the whole test here, because the lines below dereference the
    // sprite. The EXPECT checks let the loop go on to the next name.
    ASSERT_TRUE(sprite) << error;
    EXPECT_FALSE(sprite->image.empty()) << "still a flat placeholder";
    EXPECT_TRUE(std::filesystem::exists(sprite->image));
    // The product is zero if either the width or the height of the shown part is zero, so one
    // check covers both.
    EXPECT_GT(sprite->rect.z * sprite->rect.w, 0) << "shows no part of its picture";
  }
  // names already holds its own copy of the five backgrounds, so growing this vector only affects
  // the size check: 5 + 10 = 15 pictures.
  for (const auto& name : full_screen) backgrounds.push_back(name);
  for (const auto& name : backgrounds) {
    SCOPED_TRACE(name);
    auto sprite = res.load<Sprite>(name);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->size.x, 1920);
    EXPECT_EQ(sprite->size.y, 1080);
  }
}

TEST(FrontArt, NineSlicedPicturesKeepTheirCornersInside) {
  Resources res(resources_dir);
  for (const char* name : {"UI/Panel", "UI/PopupPanel", "UI/Button", "UI/ButtonPressed", "UI/SliderBack",
                           "UI/SliderFill", "UI/Dropdown", "UI/LoadingBarFrame", "UI/SongPageFrame", "UI/SongCard",
                           "UI/Chip", "UI/ChipOn", "UI/Banner", "UI/TipPanel", "UI/DropdownList", "UI/DropdownItem",
                           "UI/DropdownItemOn", "Shop/Tab", "Shop/TabOn", "Shop/GaugeBack", "Shop/NamePlate",
                           "Shop/Socket", "Story/UI/DialogueBox", "Story/UI/NamePlate", "Story/UI/Choice",
                           "Story/UI/Banner", "Story/UI/SaveEntry", "Story/UI/ItemFrame", "Story/UI/ItemSlot",
                           "Story/UI/Button", "Story/UI/ButtonClose", "Story/UI/ButtonDelete"}) {
    SCOPED_TRACE(name);
    auto s = res.load<Sprite>(name);
    ASSERT_TRUE(s);
    const Vec4& b = s->border;  // left, bottom, right, top
    EXPECT_GT(b.x, 0);
    EXPECT_GT(b.z, 0);
    // Left and right must each have a border, but one of bottom and top is enough.
    EXPECT_GT(b.y + b.w, 0);
    // Some middle must be left to stretch, or the slices overlap and the drawing shrinks the corners.
    EXPECT_LT(b.x + b.z, s->size.x);
    EXPECT_LT(b.y + b.w, s->size.y);
  }
}

// A picture drawn with a border is meant to stretch by its slices; drawn simple, its corners squash with the
// rectangle (the hub's tip panel once drew flat that way). Every Image in the scenes and prefabs that shows one
// draws it sliced or tiled.
TEST(FrontArt, BorderedPicturesAreNeverStretchedWhole) {
  Resources res(resources_dir);
  std::map<std::string, bool> bordered;  // by sprite name
  auto has_border = [&](const std::string& name) {
    // Each name is loaded once, however many Images use it. The entry starts as false and stays so
    // if the sprite does not load, so such a name counts as having no border and is not checked
    // here.
    auto [at, fresh] = bordered.try_emplace(name, false);
    if (fresh)
      if (auto s = res.load<Sprite>(name)) at->second = s->border.x + s->border.y + s->border.z + s->border.w > 0;
    return at->second;
  };
  int checked = 0;
  // A std::function rather than auto, because the lambda calls itself through the captured
  // reference.
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& v,
                                                                          const std::string& file) {
    if (v.is_object()) {
      // The order matters: the sprite must be present and a string before get is called, and
      // has_border comes last so that only sprites used by Image objects are loaded.
      if (v.value("type", "") == "Image" && v.contains("sprite") && v["sprite"].is_string() &&
          has_border(v["sprite"].get<std::string>())) {
        ++checked;
        // A missing image_type reads as 0, which is simple, so a bordered picture fails unless its
        // Image states another type.
        EXPECT_NE(v.value("image_type", 0), 0) << file << ": " << v["sprite"].get<std::string>() << " drawn simple";
      }
      // Goes into every member, also after a match, so Images are found at whatever depth they are
      // nested.
      for (const auto& [key, x] : v.items()) walk(x, file);
    } else if (v.is_array()) {
      for (const auto& x : v) walk(x, file);
    }
  };
  const std::filesystem::path content = CADENCE_CONTENT_DIR;
  for (const auto& dir : {content / "scenes", resources_dir})
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
      const std::string name = f.path().filename().string();
      // Files ending in .sprite.json also have the extension .json, so they need the separate test
      // on the full name.
      if (f.path().extension() != ".json" || name.ends_with(".sprite.json")) continue;
      std::ifstream in(f.path());
      // With exceptions turned off, text that does not parse gives a discarded value, which is
      // neither object nor array, so walk does nothing with it.
      walk(nlohmann::json::parse(in, nullptr, false), f.path().string());
    }
  // The only other check sits inside walk, so without this floor the test would pass having
  // compared nothing. It counts uses, not distinct pictures.
  EXPECT_GT(checked, 100) << "the scenes' panels and buttons were not found";
}
