// The game's pictures against their sources: the manifest that tools/content/build_art.py writes still matches
// every source and output, every sprite a scene, template, animator or reskin names is there and loads with its
// atlas rect inside its picture, reskins name their animator's states, every song has its own record label, and
// a stage run shows the chosen character's chosen palette, and an animated object's drawings share one cell.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/game_types.h"
#include "content_files.h"
#include "engine/animation/animator_controller.h"
#include "engine/render/draw_list.h"
#include "engine/resources.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"
#include "stage/player_control.h"
#include "test_engine.h"

using namespace cadence;
namespace fs = std::filesystem;

namespace {

using content_test::content_dir;
using content_test::file_hash;
using content_test::repo_dir;
const fs::path resources_dir = content_dir / "resources";

nlohmann::json manifest() {
  std::ifstream in(content_dir / "art" / "manifest.json");
  return nlohmann::json::parse(in);
}

// Width and height from a PNG's header, or nothing when the file is no PNG.
std::optional<std::array<uint32_t, 2>> png_size(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(signature, signature + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
    return std::nullopt;
  auto be = [&](int at) { return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3]; };
  return std::array<uint32_t, 2>{be(16), be(20)};
}

// Every sprite path a description names: "sprite" fields of components and reskin keyframes, a keyframe's
// "sprites" and an animator state's "frames".
void collect_sprites(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      if (key == "sprite" && value.is_string() && !value.get<std::string>().empty()) out.insert(value.get<std::string>());
      if ((key == "sprites" || key == "frames") && value.is_array())
        for (const auto& s : value)
          if (s.is_string()) out.insert(s.get<std::string>());
      collect_sprites(value, out);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) collect_sprites(v, out);
  }
}

class ArtContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::register_game_types(); }
  cadence::testing::TestEngine e;
};

}  // namespace

// Editing a drawing's source or the build script without rebuilding, or touching an output by hand, leaves a hash
// behind; a picture the build never made (a stale or pasted one) is not in the manifest at all.
TEST(ArtManifest, EverySourceAndOutputMatchesItsHash) {
  auto m = manifest();
  ASSERT_TRUE(m.contains("groups") && !m["groups"].empty());
  std::set<fs::path> outputs;
  for (const auto& [group, entry] : m["groups"].items()) {
    SCOPED_TRACE(group);
    ASSERT_FALSE(entry["sources"].empty());
    ASSERT_FALSE(entry["outputs"].empty());
    for (const auto& [file, hash] : entry["sources"].items())
      EXPECT_EQ(file_hash(repo_dir / file), hash) << file << " changed: rebuild with tools/content/build_art.py";
    for (const auto& [file, hash] : entry["outputs"].items()) {
      EXPECT_EQ(file_hash(repo_dir / file), hash) << file << ": rebuild with tools/content/build_art.py";
      outputs.insert(fs::weakly_canonical(repo_dir / file));
    }
  }
  for (const auto& f : fs::recursive_directory_iterator(resources_dir)) {
    if (!f.is_regular_file() || f.path().extension() != ".png") continue;
    EXPECT_TRUE(outputs.count(fs::weakly_canonical(f.path()))) << f.path() << " was made by no art group";
  }
}

// A sprite with a picture must find the picture and show a part of it; one named by the content must load.
TEST_F(ArtContent, EverySpriteTheContentNamesLoadsAndLiesInsideItsPicture) {
  std::set<std::string> named;
  auto read = [&](const fs::path& file) {
    nlohmann::json j;
    std::string error;
    ASSERT_TRUE(read_json_file(file, j, error)) << error;
    collect_sprites(j, named);
  };
  for (const auto& f : fs::directory_iterator(content_dir / "scenes"))
    if (f.path().extension() == ".json") read(f.path());
  int described = 0;
  for (const auto& f : fs::recursive_directory_iterator(resources_dir)) {
    const std::string name = f.path().filename().string();
    if (!f.is_regular_file() || !name.ends_with(".json") || name == "LocalizeMonkey.json") continue;
    if (!name.ends_with(".sprite.json")) {
      read(f.path());  // templates, animators, reskin assets
      continue;
    }
    // Every described sprite, named or not: its picture is there and its rect inside it.
    std::string error;
    auto sprite = Sprite::from_file(f.path(), error);
    ASSERT_TRUE(sprite) << error;
    ++described;
    if (sprite->image.empty()) continue;
    SCOPED_TRACE(f.path().string());
    auto size = png_size(sprite->image);
    ASSERT_TRUE(size) << sprite->image << " is missing or no PNG";
    const Vec4& r = sprite->rect;
    EXPECT_LE(r.x + r.z, static_cast<float>((*size)[0]));
    EXPECT_LE(r.y + r.w, static_cast<float>((*size)[1]));
    if (r.z > 0) {
      // The drawn size is the rect's, so the picture is neither stretched nor squeezed.
      EXPECT_FLOAT_EQ(sprite->size.x, r.z);
      EXPECT_FLOAT_EQ(sprite->size.y, r.w);
    }
  }
  EXPECT_GT(described, 0);
  ASSERT_FALSE(named.empty());
  for (const std::string& path : named) {
    std::string error;
    EXPECT_TRUE(e->resources().load<Sprite>(path, &error)) << error;
  }
  // A reskin asset's states are states of the animator it names, each with keyframes.
  for (const auto& f : fs::recursive_directory_iterator(resources_dir)) {
    if (!f.path().filename().string().ends_with(".reskin.json")) continue;
    SCOPED_TRACE(f.path().string());
    nlohmann::json asset;
    std::string error;
    ASSERT_TRUE(read_json_file(f.path(), asset, error)) << error;
    auto controller = e->resources().load<AnimatorController>(asset.value("animatorController", ""), &error);
    ASSERT_TRUE(controller) << error;
    for (const auto& s : asset["states"]) {
      EXPECT_GE(controller->layers.at(0).find(s["name"].get<std::string>()), 0) << "no state " << s["name"];
      EXPECT_FALSE(s["keyframes"].empty()) << s["name"];
    }
  }
}

// The stage shows the palette the player chose: for each of the nine characters and five palettes, the sprite
// drawn for the character comes from that palette's sheet, and changes as it runs.
TEST(ArtStage, TheStageDrawsTheChosenCharacterInTheChosenPalette) {
  for (int chara = 0; chara < 9; ++chara) {
    for (int skin = 0; skin < 5; ++skin) {
      cadence::testing::TestEngine run;
      const std::string sheet = "Characters/Chara_" + std::to_string(chara + 1) + "_" + char('A' + skin) + "/Sheet.png";
      SCOPED_TRACE(sheet);
      auto& chosen = run->create_object("CharaMgr").add_component<player::CharaMgr>();
      chosen.ChooseStage = 0;
      player::UserData& record = player::UserDataManager::Instance().User();
      record.CurrentCharacter = static_cast<player::Character>(chara);
      record.CurrentSkin = static_cast<player::Skin>(skin);
      ASSERT_TRUE(run->scenes().load("Stage"));
      std::set<std::string> shown;
      for (int frame = 0; frame < 40; ++frame) {
        run.run(1);
        DrawList list;
        build_draw_list(list);
        auto* player = run->find_object_of_type<stage::PlayerControl>();
        if (!player) continue;
        for (const DrawQuad& q : list.quads)
          for (const GameObject* o = q.source; o; o = o->parent())
            if (o == &player->game_object()) {
              ASSERT_NE(q.sprite, nullptr);
              EXPECT_TRUE(q.sprite->image.ends_with(sheet)) << q.sprite->image;
              shown.insert(std::to_string(q.sprite->rect.x) + "," + std::to_string(q.sprite->rect.y));
              break;
            }
      }
      EXPECT_GE(shown.size(), 4u) << "the run cycle shows its frames";
    }
  }
}

// Every song's clear screen shows its own record label: each stage of the stage scene names a drawn
// "SongImage/Disk_N" label that loads, and no two songs share one (a level without a picture falls back to Disk_0).
TEST_F(ArtContent, EachSongShowsItsOwnRecordLabel) {
  std::string error;
  const std::vector<std::string> stages = content_test::stage_prefabs(error);
  ASSERT_FALSE(stages.empty()) << error;
  const std::regex label("SongImage/Disk_[0-9]+");
  std::set<std::string> labels;
  for (const std::string& stage : stages) {
    SCOPED_TRACE(stage);
    auto level = e->resources().load<Template>(stage, &error);
    ASSERT_TRUE(level) << error;
    std::vector<std::string> pictures;
    std::function<void(const nlohmann::json&)> songinfo = [&](const nlohmann::json& j) {
      if (j.is_object() && j.value("type", "") == "Songinfo") pictures.push_back(j.value("imagelocation", ""));
      if (j.is_structured())
        for (const auto& child : j) songinfo(child);
    };
    songinfo(*level->object);
    ASSERT_EQ(pictures.size(), 1u) << "one song info per stage";
    const std::string& picture = pictures[0];
    EXPECT_TRUE(std::regex_match(picture, label)) << "\"" << picture << "\" is no record label";
    auto disk = e->resources().load<Template>(picture, &error);
    ASSERT_TRUE(disk) << error;
    std::set<std::string> sprites;
    collect_sprites(*disk->object, sprites);
    // The record with the song's own label on it, both drawn.
    EXPECT_TRUE(sprites.count("Sprites/HUD/Record")) << picture << " shows no record";
    EXPECT_TRUE(sprites.count(picture)) << picture << " shows another label";
    for (const std::string& sprite : sprites) EXPECT_TRUE(e->resources().load<Sprite>(sprite, &error)) << error;
    EXPECT_TRUE(labels.insert(picture).second) << picture << " is another song's label too";
  }
}

// The drawings one animated object flips through share one cell: the same size, pivot and pixels per unit, so its
// feet stay on the pivot and nothing jumps when a state or a drawing changes. That holds for every character's
// reskin (all its states) and for every animator that flips sprites itself (obstacles, pop-ups, the fan).
TEST_F(ArtContent, TheDrawingsOfOneAnimatedObjectShareOneCell) {
  int checked = 0;
  auto same_cell = [&](const std::string& owner, const std::vector<std::string>& sprites) {
    SCOPED_TRACE(owner);
    ASSERT_FALSE(sprites.empty());
    std::string error;
    auto first = e->resources().load<Sprite>(sprites.front(), &error);
    ASSERT_TRUE(first) << error;
    for (const std::string& path : sprites) {
      auto s = e->resources().load<Sprite>(path, &error);
      ASSERT_TRUE(s) << error;
      EXPECT_EQ(s->size, first->size) << path;
      EXPECT_NEAR(s->pivot.x, first->pivot.x, 1e-4) << path;
      EXPECT_NEAR(s->pivot.y, first->pivot.y, 1e-4) << path;
      EXPECT_EQ(s->pixels_per_unit, first->pixels_per_unit) << path;
      ++checked;
    }
  };
  for (const auto& f : fs::recursive_directory_iterator(resources_dir)) {
    const std::string name = f.path().filename().string();
    if (name.ends_with(".reskin.json")) {
      nlohmann::json asset;
      std::string error;
      ASSERT_TRUE(read_json_file(f.path(), asset, error)) << error;
      std::vector<std::string> sprites;
      for (const auto& s : asset["states"])
        for (const auto& k : s["keyframes"])
          if (k.contains("sprite")) sprites.push_back(k["sprite"].get<std::string>());
      same_cell(f.path().string(), sprites);
    } else if (name.ends_with(".controller.json")) {
      std::string error;
      auto controller = AnimatorController::from_file(f.path(), error);
      ASSERT_TRUE(controller) << error;
      std::vector<std::string> sprites;
      for (const auto& layer : controller->layers)
        for (const auto& s : layer.states) sprites.insert(sprites.end(), s.frames.begin(), s.frames.end());
      if (!sprites.empty()) same_cell(f.path().string(), sprites);
    }
  }
  EXPECT_GT(checked, 45 * 40);  // the nine characters' five palettes, every state
}
