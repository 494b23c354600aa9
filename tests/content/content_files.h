// The content folder as the content tests see it, and the hash their manifests record for a file.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/crypto.h"
#include "engine/resources.h"

namespace cadence::content_test {

inline const std::filesystem::path content_dir = CADENCE_CONTENT_DIR;
inline const std::filesystem::path repo_dir = content_dir.parent_path();

// The file's SHA-256 in hex, as the art and audio builds write it into their manifests.
inline std::string file_hash(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return in ? backend::to_hex(backend::sha256(bytes.str())) : "(unreadable)";
}

// The stage templates of the stage scene's "stagePrefabs", in stage order; empty (with the reason in `error`) when the
// scene cannot be read.
inline std::vector<std::string> stage_prefabs(std::string& error) {
  nlohmann::json scene;
  if (!read_json_file(content_dir / "scenes" / "Stage.json", scene, error)) return {};
  std::vector<std::string> prefabs;
  std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
    if (j.is_object() && j.contains("stagePrefabs")) prefabs = j["stagePrefabs"].get<std::vector<std::string>>();
    if (j.is_structured())
      for (const auto& child : j) find(child);
  };
  find(scene);
  return prefabs;
}

}  // namespace cadence::content_test
