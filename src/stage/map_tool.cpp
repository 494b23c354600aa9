/*
 * Edits a level as a list of block kinds and mirrors it with a row of live block objects. The
 * model in _level is what gets saved, _blockList holds the objects in the scene, and _nextPoint
 * says where the next one goes. Placing a block extends all three, clearing resets them, and
 * loading checks the file before it clears and rebuilds them. The panel turns keys and buttons
 * into those operations and then rewrites its text from the tool's state.
 */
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

// save() and load() take the empty path as a refusal and stop before touching the disk; `action`
// just completes the log line. The name "Stage0" gives maps/Stage0.json under the data folder.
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

// Creates the live object but leaves _level alone, so load() can use it on a model that is already
// complete. The caller must have checked that the kind has a template, because the lookup here is
// unguarded. After a clear, three calls put blocks at x 0, 9 and 18.
void MapTool::place(formats::BlockModel::Type type) {
  const auto& t = _blockPrefabs[static_cast<size_t>(type)];
  GameObject* block = engine().instantiate(*t, {_nextPoint.x, _nextPoint.y, 0}, Quat{}, &game_object());
  _blockList.push_back(block);
  _nextPoint.x += GAP;
}

void MapTool::ButtonCreateBlock(int blockType) {
  auto type = formats::block_type_from_value(static_cast<std::int64_t>(blockType));
  // A negative kind turns into a huge size_t, so the size test stops it before it can index the
  // list.
  if (!type || static_cast<size_t>(blockType) >= _blockPrefabs.size() || !_blockPrefabs[blockType]) {
    engine().log().error(fmt::format("MapTool: there is no block kind {} (kinds 0 to {} with a template, {} "
                                     "templates)",
                                     blockType, formats::block_type_count - 1, _blockPrefabs.size()),
                         game_object());
    return;
  }
  place(*type);
  // MapToolPanel::Place takes growth of this list as the sign of success, so a refused kind must
  // return before this push.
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
  // Written from the model, so how far the row has slid has no effect on the file.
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
  // Parsed into a local so that a throw halfway leaves _level untouched.
  formats::LevelModel loaded;
  try {
    loaded = formats::read_level(*text, file.string());
  } catch (const std::runtime_error& e) {  // the format's errors name the file and member
    engine().log().error(e.what(), game_object());
    return false;
  }
  // Every kind is checked before anything is cleared, since place() would dereference a missing
  // template when the old layout was already gone.
  for (size_t i = 0; i < loaded.blockList.size(); ++i) {
    const auto kind = static_cast<size_t>(loaded.blockList[i].type);
    if (kind >= _blockPrefabs.size() || !_blockPrefabs[kind]) {
      engine().log().error(fmt::format("{}: blockList[{}].type: kind {} has no block template", file.string(), i, kind),
                           game_object());
      return false;
    }
  }
  // This also empties _level.blockList, so it has to come before the move or the loaded blocks
  // would be lost.
  ButtonClear();
  _level = std::move(loaded);
  // ButtonCreateBlock() would append to the very list this loop walks; place() does not.
  for (const auto& b : _level.blockList) place(b.type);  // the enemies of a loaded block are not placed
  return true;
}

void MapTool::fixed_update() {
  // Speed 10 with a fixed step of 0.02 s moves a block 0.2 units left.
  const float step = _speed * engine().time().fixed_delta();
  for (auto& b : _blockList)
    if (GameObject* o = b.get()) {
      Vec3 p = o->transform().position();
      p.x -= step;
      o->transform().set_position(p);
    }
}

}  // namespace cadence::stage

namespace cadence::stage {

void MapToolPanel::reflect(Reflect<MapToolPanel>& r) {
  r.name("MapToolPanel")
      .field("tool", &MapToolPanel::tool)
      .field("kindKeys", &MapToolPanel::kindKeys)
      .field("clearKey", &MapToolPanel::clearKey)
      .field("saveKey", &MapToolPanel::saveKey)
      .field("loadKey", &MapToolPanel::loadKey)
      .field("layoutText", &MapToolPanel::layoutText)
      .operation("Place", &MapToolPanel::Place)
      .operation("Clear", &MapToolPanel::Clear)
      .operation("Save", &MapToolPanel::Save)
      .operation("Load", &MapToolPanel::Load);
}

void MapToolPanel::start() {
  auto key = [this](const std::string& name, const std::string& field) -> std::optional<Key> {
    if (name.empty()) return std::nullopt;
    auto k = key_from_name(name);
    if (!k)
      engine().log().warning(fmt::format("MapToolPanel.{}: \"{}\" is no key name; that key does nothing", field,
                                         name),
                             game_object());
    return k;
  };
  // Blank or unknown names still push an empty entry, which keeps the index equal to the block
  // kind: with the second of three names blank, the third key still places kind 2.
  kind_keys_.clear();
  for (size_t i = 0; i < kindKeys.size(); ++i) kind_keys_.push_back(key(kindKeys[i], fmt::format("kindKeys[{}]", i)));
  clear_key_ = key(clearKey, "clearKey");
  save_key_ = key(saveKey, "saveKey");
  load_key_ = key(loadKey, "loadKey");
  show("");
}

void MapToolPanel::update() {
  const Input& in = engine().input();
  for (size_t kind = 0; kind < kind_keys_.size(); ++kind)
    if (kind_keys_[kind] && in.key_down(*kind_keys_[kind])) Place(static_cast<int>(kind));
  // Clearing comes before saving, so both keys pressed in the same frame write an empty layout.
  if (clear_key_ && in.key_down(*clear_key_)) Clear();
  if (save_key_ && in.key_down(*save_key_)) Save();
  if (load_key_ && in.key_down(*load_key_)) Load();
}

void MapToolPanel::Place(int kind) {
  if (MapTool* t = tool.get()) {
    const size_t before = t->_level.blockList.size();
    t->ButtonCreateBlock(kind);
    show(t->_level.blockList.size() == before ? fmt::format("no block kind {}", kind) : "");
  }
}

void MapToolPanel::Clear() {
  if (MapTool* t = tool.get()) {
    t->ButtonClear();
    show("cleared");
  }
}

void MapToolPanel::Save() {
  if (MapTool* t = tool.get()) show(t->save() ? "saved" : "not saved: see the log");
}

void MapToolPanel::Load() {
  if (MapTool* t = tool.get()) show(t->load() ? "loaded" : "not loaded: see the log; the layout is as it was");
}

void MapToolPanel::show(const std::string& outcome) {
  Text* text = layoutText.get();
  MapTool* t = tool.get();
  if (!text || !t) return;
  // Joined here without the tool's name check, which would log an error each time a refused name
  // is shown.
  const std::string file = (t->maps_folder() / (t->_fileName + ".json")).string();
  std::string out = fmt::format("{} ({}): {} blocks", t->_fileName, file, t->_level.blockList.size());
  if (!outcome.empty()) out += ", " + outcome;
  // The last blocks placed, as `cadence map NAME show` lists them: x and kind.
  constexpr size_t shown = 12;
  const auto& blocks = t->_level.blockList;
  // The size test keeps the unsigned subtraction from wrapping on short layouts. With 15 blocks
  // the list starts at index 3 and shows x 27 to 126, which are places in the layout, not the slid
  // positions.
  for (size_t i = blocks.size() > shown ? blocks.size() - shown : 0; i < blocks.size(); ++i)
    out += fmt::format("\n{} {}", 9 * i, formats::block_type_name(blocks[i].type));
  text->text = out;
}

}  // namespace cadence::stage
