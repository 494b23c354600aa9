// The content folder as the content tests see it, and the hash their manifests record for a file.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backend/crypto.h"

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

}  // namespace cadence::content_test
