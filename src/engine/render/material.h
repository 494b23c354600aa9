// Shaders and materials for full-screen image filters. A shader is described by data ("Shaders/<name>" under the
// resources: the float properties it takes and their defaults); the desktop front-end knows how to draw each
// named shader, and headless runs keep the values for tests to read.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"

namespace cadence {

// A shader's description: .shader.json with {"properties": {"_Name": default, ...}}.
struct Shader {
  static constexpr const char* kind = "shader";
  static std::vector<std::string> extensions() { return {".shader.json"}; }
  static std::shared_ptr<Shader> from_file(const std::filesystem::path& file, std::string& error);
  std::map<std::string, float, std::less<>> properties;

  // The shader with this name ("Custom/Grayscale") from the running engine's resources; empty, with a logged
  // error, when there is none.
  static Resource<Shader> find(std::string_view name);
};

// A shader with values for its properties.
class Material {
 public:
  explicit Material(Resource<Shader> shader) : shader_(std::move(shader)) {}

  const Resource<Shader>& shader() const { return shader_; }
  // The shader's name, as the front-end looks it up.
  std::string shader_name() const;
  bool has_property(std::string_view name) const;
  // The value set, else the shader's default, else 0.
  float get_float(std::string_view name) const;
  void set_float(std::string_view name, float value);

 private:
  Resource<Shader> shader_;
  std::map<std::string, float, std::less<>> values_;
};

}  // namespace cadence
