/*
 * Loads shader descriptions from JSON and answers a material's property reads, trying the
 * material's own values before the shader's defaults. Setting a float writes only to the material,
 * so the shader and other materials using it keep their values.
 */
#include "engine/render/material.h"

#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/scene_builder.h"

namespace cadence {

std::shared_ptr<Shader> Shader::from_file(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  // "properties" must be the only key, so a misspelt or extra one is reported instead of ignored.
  const auto* props = j.is_object() && j.size() == 1 && j.contains("properties") ? &j["properties"] : nullptr;
  if (!props || !props->is_object()) {
    error = file.string() + ": a shader is described as {\"properties\": {\"<name>\": <default>, ...}}";
    return nullptr;
  }
  auto shader = std::make_shared<Shader>();
  for (const auto& [name, value] : props->items()) {
    if (!value.is_number()) {
      error = file.string() + ": properties." + name + ": expected a number, got " + json_kind(value);
      return nullptr;
    }
    shader->properties[name] = value.get<float>();
  }
  return shader;
}

Resource<Shader> Shader::find(std::string_view name) {
  std::string why;
  auto shader = engine().resources().load<Shader>("Shaders/" + std::string(name), &why);
  if (!shader) engine().log().error("no shader '" + std::string(name) + "': " + why);
  return shader;
}

std::string Material::shader_name() const {
  // Undoes the prefix that Shader::find adds: "Shaders/Custom/Grayscale" gives "Custom/Grayscale",
  // and a path without it comes back whole.
  constexpr std::string_view prefix = "Shaders/";
  const std::string& p = shader_.path();
  return p.starts_with(prefix) ? p.substr(prefix.size()) : p;
}

bool Material::has_property(std::string_view name) const {
  return values_.contains(name) || (shader_ && shader_->properties.contains(name));
}

float Material::get_float(std::string_view name) const {
  if (auto it = values_.find(name); it != values_.end()) return it->second;
  if (shader_)
    if (auto it = shader_->properties.find(name); it != shader_->properties.end()) return it->second;
  return 0;
}

// The name isn't checked against the shader; has_property reports whatever was set here.
void Material::set_float(std::string_view name, float value) { values_[std::string(name)] = value; }

}  // namespace cadence
