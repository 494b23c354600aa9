// The map tool: lays out a level as a row of block kinds, one block per beat (9 units apart), sliding left while
// it runs, and keeps such layouts as compact map files in the data folder's "maps" folder; and the controls of its
// design scene.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/text.h"
#include "formats/level_map.h"

namespace cadence::stage {

// The design-time map tool. Its operations are bound to the buttons of the design scene and to `cadence map`.
class MapTool : public Component {
 public:
  static constexpr float GAP = 9;  // one beat of scrolling
  Vec2 _nextPoint;                 // where the next block goes
  std::string _fileName;           // the map's name: maps/<name>.json
  float _speed = 10;               // slide speed, units per second
  std::vector<Resource<Template>> _blockPrefabs;  // one template per block kind, by the kind's value
  formats::LevelModel _level;
  std::vector<Ref<GameObject>> _blockList;

  static void reflect(Reflect<MapTool>& r);
  void fixed_update() override;

  // Adds a block of this kind at the next point. A kind outside the list or without a template is refused.
  void ButtonCreateBlock(int blockType);
  void ButtonClear();
  // Writes the map atomically to maps/<_fileName>.json; false (logged) when the name or the write fails.
  bool save();
  // Reads maps/<_fileName>.json and replaces the layout with it. The file is read and checked first: a missing
  // or damaged file, or a kind without a template, is logged and leaves the unsaved layout as it was.
  bool load();
  void ButtonSave() { save(); }
  void ButtonLoad() { load(); }

  // Where maps are kept.
  std::filesystem::path maps_folder() const;

 private:
  // The map file of `_fileName`, or empty (logged) for a name that is empty or would leave the maps folder.
  std::filesystem::path map_file(const char* action) const;
  void place(formats::BlockModel::Type type);
};

// The design scene's controls: a key for each block kind, keys to clear, save and load, the same operations for
// the scene's buttons, and a text that shows the layout (as `cadence map ... show` prints it) and what the last
// save or load did.
class MapToolPanel : public Component {
 public:
  Ref<MapTool> tool;
  std::vector<std::string> kindKeys;  // key names (as in input files), by block kind; "" for none
  std::string clearKey, saveKey, loadKey;
  Ref<Text> layoutText;

  static void reflect(Reflect<MapToolPanel>& r);
  void start() override;
  void update() override;
  void Place(int kind);
  void Clear();
  void Save();
  void Load();

 private:
  void show(const std::string& outcome);
  std::vector<std::optional<Key>> kind_keys_;
  std::optional<Key> clear_key_, save_key_, load_key_;
};

}  // namespace cadence::stage
