// Fuzzes the scene loader with every registered component type: a scene file ({"objects": [...]}) or a
// template file ({"object": {...}}) builds, or is refused whole with a message naming the file. What
// builds, builds the same again: the same objects, children and component types.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene_builder.h"
#include "app/game_types.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using namespace cadence;
using nlohmann::json;

namespace {

Engine& engine() {
  static const ScratchFolder data("scene");  // made first, so removed after the engine is gone
  static std::unique_ptr<Engine> e = [] {
    app::register_game_types();  // before the engine, as the game does
    auto made = std::make_unique<Engine>(EngineConfig{CADENCE_CONTENT_DIR, data.path(), 1});
    made->log().set_stderr_silenced(true);
    return made;
  }();
  return *e;
}

void describe(const GameObject& o, std::string& out) {
  out += o.name + "{";
  for (const auto& c : o.components()) out += c->type().name + ";";
  for (size_t i = 0; i < o.child_count(); ++i) describe(*o.child(i), out);
  out += "}";
}

// The built objects as one text; empty when the file is refused (after checking the message).
std::string build(const json& doc) {
  const std::string file = "fuzz.json";
  SceneBuilder builder(engine().resources(), file);
  std::string shape;
  bool built = false;
  if (doc.is_object() && doc.size() == 1 && doc.contains("object")) {
    if (auto root = builder.build_template(doc["object"])) {
      describe(*root, shape);
      built = true;
    }
  } else {
    std::vector<std::unique_ptr<GameObject>> roots;
    if (builder.build_scene(doc, roots)) {
      for (const auto& root : roots) describe(*root, shape);
      built = true;
    }
  }
  if (!built && !builder.error().starts_with(file)) std::abort();  // a refusal names the file
  return built ? "built:" + shape : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  json doc;
  std::string why;
  if (!SceneBuilder::parse(text, "fuzz.json", doc, why)) {
    if (!why.starts_with("fuzz.json")) std::abort();
    return 0;
  }
  const std::string first = build(doc);
  if (build(doc) != first) std::abort();
  return 0;
}
