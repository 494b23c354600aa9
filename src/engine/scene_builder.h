// Builds object trees from scene and template descriptions (JSON), without waking them.
// Any error rejects the whole file with one message: "<file>: <object path>: <Type>.<field>: <what is wrong>".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/game_object.h"
#include "engine/reflect.h"

namespace cadence {

class SceneBuilder : public LoadContext {
 public:
  SceneBuilder(Resources& resources, std::string file) : resources_(resources), file_(std::move(file)) {}

  // A scene file: {"objects": [object, ...]}.
  bool build_scene(const nlohmann::json& doc, std::vector<std::unique_ptr<GameObject>>& out);
  // A template's root object.
  std::unique_ptr<GameObject> build_template(const nlohmann::json& object);
  // Parses JSON text, with the file name and position in the message on failure.
  static bool parse(const std::string& text, const std::string& file, nlohmann::json& out, std::string& error);

  const std::string& error() const { return error_; }

  void resolve_later(std::string path, std::function<std::string(GameObject&)> bind) override;
  Resources& resources() override { return resources_; }

 private:
  struct Pending {
    std::string path;
    std::function<std::string(GameObject&)> bind;
    std::string where;  // object path and field, for the message
  };

  std::unique_ptr<GameObject> build_object(const nlohmann::json& j, const std::string& parent_path);
  bool apply_components(GameObject& o, const nlohmann::json& list, const std::string& where, bool overriding);
  bool apply_fields(Component& c, const TypeInfo& type, const nlohmann::json& j, const std::string& where);
  bool resolve_all(const std::vector<GameObject*>& top);
  bool fail(const std::string& where, const std::string& what);

  Resources& resources_;
  std::string file_;
  std::string error_;
  std::string where_;  // where the value being read sits, while fields are read
  std::vector<Pending> pending_;
  int depth_ = 0;
};

}  // namespace cadence
