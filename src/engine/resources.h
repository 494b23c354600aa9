// Game data loaded by path from content/resources: texts, object templates, described sprites.
// Paths have no extension and use "/" (a "\" is read as "/"); each kind knows which file endings it reads.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"

namespace cadence {

// A loaded resource of kind T, shared and immutable, with the path it was loaded from.
template <class T>
class Resource {
 public:
  Resource() = default;
  Resource(std::shared_ptr<const T> p, std::string path) : ptr_(std::move(p)), path_(std::move(path)) {}
  const T* get() const { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  const T& operator*() const { return *ptr_; }
  explicit operator bool() const { return static_cast<bool>(ptr_); }
  const std::string& path() const { return path_; }
  // The last path segment, which is how the game names resources.
  std::string name() const { return path_.substr(path_.find_last_of('/') + 1); }
  friend bool operator==(const Resource& a, const Resource& b) { return a.ptr_ == b.ptr_; }

 private:
  std::shared_ptr<const T> ptr_;
  std::string path_;
};

// A text file: .txt, .json, .csv or .bytes.
struct TextAsset {
  static constexpr const char* kind = "text";
  static std::vector<std::string> extensions() { return {".txt", ".json", ".csv", ".bytes"}; }
  static std::shared_ptr<TextAsset> from_file(const std::filesystem::path& file, std::string& error);
  std::string text;
};

// A picture described by data (its size in pixels, pivot and tint, optionally a part of an image file); the
// desktop front-end draws it. Without an image it draws as a flat shape of its size and colour.
struct Sprite {
  static constexpr const char* kind = "sprite";
  static std::vector<std::string> extensions() { return {".sprite.json"}; }
  static std::shared_ptr<Sprite> from_file(const std::filesystem::path& file, std::string& error);
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  Vec4 border{};  // left, bottom, right, top, for sliced drawing
  Color color{};
  std::string image;  // optional picture file, named beside the description and held as its full path
  // Pixels of the sprite per world unit, when a sprite renderer places it in the world.
  float pixels_per_unit = 100;
  // The part of the image the sprite shows, in image pixels from its lower-left corner ([x, y, w, h]); all zero
  // means the whole image (atlases hold many sprites in one file).
  Vec4 rect{};
  // The size in world units (size over pixels per unit).
  Vec2 world_size() const { return size * (pixels_per_unit > 0 ? 1 / pixels_per_unit : 0.f); }
};

// An object template: the description of an object tree that `instantiate` builds copies of.
struct Template {
  static constexpr const char* kind = "template";
  static std::vector<std::string> extensions() { return {".json"}; }
  // Reads the file; the object description is checked when a copy is built.
  static std::shared_ptr<Template> from_file(const std::filesystem::path& file, std::string& error);
  std::shared_ptr<const nlohmann::json> object;  // the root object's description (never null once loaded)
  std::string file;       // for messages
};

// Reads a resource file holding JSON; false, with a message naming the file (and where the JSON breaks), if not.
bool read_json_file(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

class Resources {
 public:
  explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }

  // Loads (or takes from the cache) the resource of kind T at `path`. On failure returns empty and says why.
  template <class T>
  Resource<T> load(std::string_view path, std::string* error = nullptr);
  // Every resource of kind T directly in `folder`, by file name order.
  template <class T>
  std::vector<Resource<T>> load_all(std::string_view folder);
  // Forgets cached resources (tests that rewrite files).
  void clear() { cache_.clear(); }

  // The file a resource path names for the given endings, or empty with a reason.
  std::filesystem::path locate(std::string_view path, const std::vector<std::string>& extensions,
                               std::string& error) const;
  // A path with "\" turned to "/", refused if it climbs out of the resources folder.
  static std::optional<std::string> normalize(std::string_view path);

 private:
  std::filesystem::path root_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
};

template <class T>
Resource<T> Resources::load(std::string_view path, std::string* error) {
  std::string why;
  auto norm = normalize(path);
  if (!norm) {
    if (error) *error = "resource path '" + std::string(path) + "' leaves the resources folder";
    return {};
  }
  auto key = std::make_pair(std::type_index(typeid(T)), *norm);
  if (auto it = cache_.find(key); it != cache_.end())
    return Resource<T>(std::static_pointer_cast<const T>(it->second), *norm);
  std::filesystem::path file = locate(*norm, T::extensions(), why);
  std::shared_ptr<T> loaded;
  if (!file.empty()) loaded = T::from_file(file, why);
  if (!loaded) {
    if (error) *error = why;
    return {};
  }
  cache_[key] = loaded;
  return Resource<T>(std::move(loaded), *norm);
}

template <class T>
std::vector<Resource<T>> Resources::load_all(std::string_view folder) {
  std::vector<Resource<T>> out;
  auto norm = normalize(folder);
  if (!norm) return out;
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / *norm, ec)) {
    std::string file = entry.path().filename().string();
    for (const auto& ext : T::extensions())
      if (file.size() > ext.size() && file.ends_with(ext)) {
        names.push_back(file.substr(0, file.size() - ext.size()));
        break;
      }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const auto& n : names)
    if (auto r = load<T>(norm->empty() ? n : *norm + "/" + n)) out.push_back(r);
  return out;
}

}  // namespace cadence
