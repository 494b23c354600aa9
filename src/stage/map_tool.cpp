#include "stage/map_tool.h"

#include <fmt/format.h>

#include "formats/atomic_file.h"

namespace cadence::stage {

void MapTool::reflect(Reflect<MapTool>& r) {
  r.name("MapTool")
      .field("_fileName", &MapTool::_fileName)
      .field("_speed", &MapTool::_speed)
      .field("_blockPrefabs", &MapTool::_blockPrefabs)
      .operation("ButtonCreateBlock", &MapTool::ButtonCreateBlock)
      .operation("ButtonClear", &MapTool::ButtonClear)
      .operation("ButtonSave", &MapTool::ButtonSave)
      .operation("ButtonLoad", &MapTool::ButtonLoad);
}

std::filesystem::path MapTool::maps_folder() const { return engine().config().data_dir / "maps"; }

std::filesystem::path MapTool::map_file(const char* action) const {
  // One folder for every map: a name is a plain file name, never a path.
  const bool bad = _fileName.empty() || _fileName == "." || _fileName == ".." ||
                   _fileName.find_first_of("/\\") != std::string::npos || _fileName.find('\0') != std::string::npos;
  if (bad) {
    engine().log().error(fmt::format("MapTool._fileName: \"{}\" is not a map name (no folders, not empty); "
                                     "nothing to {}",
                                     _fileName, action),
                         game_object());
    return {};
  }
  return maps_folder() / (_fileName + ".json");
}

void MapTool::place(formats::BlockModel::Type type) {
  const auto& t = _blockPrefabs[static_cast<size_t>(type)];
  GameObject* block = engine().instantiate(*t, {_nextPoint.x, _nextPoint.y, 0}, Quat{}, &game_object());
  _blockList.push_back(block);
  _nextPoint.x += GAP;
}

void MapTool::ButtonCreateBlock(int blockType) {
  auto type = formats::block_type_from_value(static_cast<std::int64_t>(blockType));
  if (!type || static_cast<size_t>(blockType) >= _blockPrefabs.size() || !_blockPrefabs[blockType]) {
    engine().log().error(fmt::format("MapTool: there is no block kind {} (kinds 0 to {} with a template, {} "
                                     "templates)",
                                     blockType, formats::block_type_count - 1, _blockPrefabs.size()),
                         game_object());
    return;
  }
  place(*type);
  _level.blockList.push_back({*type, {}});
}

void MapTool::ButtonClear() {
  _level.blockList.clear();
  for (auto& b : _blockList)
    if (GameObject* o = b.get()) engine().destroy_immediate(*o);
  _blockList.clear();
  _nextPoint = {0, 0};
}

bool MapTool::save() {
  auto file = map_file("save");
  if (file.empty()) return false;
  const std::string json = formats::write_level(_level);
  std::string error;
  if (!write_file_atomic(file, json, &error)) {
    engine().log().error(error, game_object());
    return false;
  }
  engine().log().info(fmt::format("FileSave \n Path : {} \n Data : {}", file.string(), json), game_object());
  return true;
}

bool MapTool::load() {
  auto file = map_file("load");
  if (file.empty()) return false;
  std::string error;
  auto text = read_file(file, &error);
  if (!text) {
    engine().log().error(error, game_object());
    return false;
  }
  formats::LevelModel loaded;
  try {
    loaded = formats::read_level(*text, file.string());
  } catch (const std::runtime_error& e) {  // the format's errors name the file and member
    engine().log().error(e.what(), game_object());
    return false;
  }
  for (size_t i = 0; i < loaded.blockList.size(); ++i) {
    const auto kind = static_cast<size_t>(loaded.blockList[i].type);
    if (kind >= _blockPrefabs.size() || !_blockPrefabs[kind]) {
      engine().log().error(fmt::format("{}: blockList[{}].type: kind {} has no block template", file.string(), i, kind),
                           game_object());
      return false;
    }
  }
  ButtonClear();
  _level = std::move(loaded);
  for (const auto& b : _level.blockList) place(b.type);  // the enemies of a loaded block are not placed
  return true;
}

void MapTool::fixed_update() {
  const float step = _speed * engine().time().fixed_delta();
  for (auto& b : _blockList)
    if (GameObject* o = b.get()) {
      Vec3 p = o->transform().position();
      p.x -= step;
      o->transform().set_position(p);
    }
}

}  // namespace cadence::stage
