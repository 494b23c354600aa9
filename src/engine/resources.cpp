/*
 * Turns resource paths into files and files into typed objects. Resources::load passes a path
 * through normalize, then locate, and hands the file found to the from_file of the wanted kind.
 * Sprites and templates both read their file through read_json_file. A step that fails returns an
 * empty result and puts its reason in `error`.
 */
#include "engine/resources.h"

#include <fstream>
#include <sstream>

#include "engine/reflect.h"
#include "engine/scene_builder.h"

namespace cadence {

namespace {
bool read_all(const std::filesystem::path& file, std::string& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}
}  // namespace

// Turns "ui\icons/" into "ui/icons", so both spellings share one cache key. An empty path is
// accepted, and load_all then lists the root folder itself.
std::optional<std::string> Resources::normalize(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  while (!p.empty() && p.back() == '/') p.pop_back();
  // Joining a path with a leading slash to `root_` would replace the root instead of extending it.
  if (!p.empty() && p.front() == '/') return std::nullopt;
  std::string_view rest = p;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    // Whole segments are compared, so a name such as "a..b" passes.
    if (seg == ".." || seg == ".") return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return p;
}

std::filesystem::path Resources::locate(std::string_view path, const std::vector<std::string>& extensions,
                                        std::string& error) const {
  std::error_code ec;
  for (const auto& ext : extensions) {
    // The ending is appended, not substituted, so "v1.2" becomes "v1.2.txt". The first ending that
    // matches a file wins.
    std::filesystem::path f = root_ / (std::string(path) + ext);
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  std::string exts;
  for (const auto& e : extensions) exts += (exts.empty() ? "" : ", ") + e;
  error = "no resource '" + std::string(path) + "' (looked for " + exts + " in " + root_.string() + ")";
  return {};
}

bool read_json_file(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
  std::string text;
  // Parsing is skipped after a failed read, which keeps the read error as the message.
  return read_all(file, text, error) && SceneBuilder::parse(text, file.string(), out, error);
}

std::shared_ptr<TextAsset> TextAsset::from_file(const std::filesystem::path& file, std::string& error) {
  auto t = std::make_shared<TextAsset>();
  if (!read_all(file, t->text, error)) return nullptr;
  return t;
}

// Starts from the defaults in Sprite and overwrites just the keys present; the first bad or
// unknown key rejects the whole sprite.
std::shared_ptr<Sprite> Sprite::from_file(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  if (!j.is_object()) {
    error = file.string() + ": a sprite is described by a JSON object";
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  // The field codecs require a context, though a sprite's plain values need nothing looked up
  // through it.
  struct Null : LoadContext {
    void resolve_later(std::string, std::function<std::string(GameObject&)>) override {}
    Resources& resources() override { throw std::logic_error("sprites name no resources"); }
  } ctx;
  for (const auto& [key, value] : j.items()) {
    std::string err;
    if (key == "size") err = FieldCodec<Vec2>::read(s->size, value, ctx);
    else if (key == "pivot") err = FieldCodec<Vec2>::read(s->pivot, value, ctx);
    else if (key == "border") err = FieldCodec<Vec4>::read(s->border, value, ctx);
    else if (key == "color") err = FieldCodec<Color>::read(s->color, value, ctx);
    else if (key == "image") {
      err = FieldCodec<std::string>::read(s->image, value, ctx);
      // Relative to the description's folder: "a.png" beside ui/x.sprite.json becomes ui/a.png. An
      // empty name stays empty, since that means a flat shape.
      if (err.empty() && !s->image.empty()) s->image = (file.parent_path() / s->image).string();
    } else if (key == "pixels_per_unit") {
      err = FieldCodec<float>::read(s->pixels_per_unit, value, ctx);
      // Written as a negated test so that NaN is refused too.
      if (err.empty() && !(s->pixels_per_unit > 0)) err = "must be above 0";
    } else if (key == "rect") {
      err = FieldCodec<Vec4>::read(s->rect, value, ctx);
      if (err.empty() && (s->rect.x < 0 || s->rect.y < 0 || s->rect.z < 0 || s->rect.w < 0)) err = "must not be negative";
    } else err = "unknown key (a sprite has size, pivot, border, color, image, pixels_per_unit, rect)";
    if (!err.empty()) {
      error = file.string() + ": " + key + ": " + err;
      return nullptr;
    }
  }
  return s;
}

std::shared_ptr<Template> Template::from_file(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  // Checks just the outer shape: exactly one key, "object", with nothing beside it.
  if (!j.is_object() || !j.contains("object") || j.size() != 1) {
    error = file.string() + ": a template holds one \"object\"";
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->object = std::make_shared<const nlohmann::json>(std::move(j["object"]));
  t->file = file.string();
  return t;
}

}  // namespace cadence
