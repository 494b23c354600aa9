#include "engine/ui/text.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/scene_builder.h"
#include "engine/ui/font_fallback.h"
#include "engine/ui/rich_text.h"
#include "formats/utf8.h"

namespace cadence {

std::shared_ptr<Font> Font::from_file(const std::filesystem::path& file, std::string& error) {
  auto f = std::make_shared<Font>();
  std::string name = file.filename().string();
  if (!name.ends_with(".font.json")) {
    f->file = file.string();
    return f;
  }
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  if (!j.is_object()) {
    error = file.string() + ": a font is described by a JSON object";
    return nullptr;
  }
  for (const auto& [key, value] : j.items()) {
    if ((key == "advance" || key == "line_height" || key == "wide_advance") && value.is_number() &&
        value.get<float>() > 0) {
      (key == "advance" ? f->advance : key == "wide_advance" ? f->wide_advance : f->line_height) = value.get<float>();
    } else if (key == "file" && value.is_string()) {
      f->file = (file.parent_path() / value.get<std::string>()).string();
    } else {
      error = file.string() + ": " + key +
              ": expected advance, wide_advance and line_height (positive numbers) and file (a file name beside it)";
      return nullptr;
    }
  }
  return f;
}

void Text::reflect(Reflect<Text>& r) {
  r.name("Text")
      .base<Graphic>()
      .field("text", &Text::text)
      .field("font", &Text::font)
      .field("font_size", &Text::font_size)
      .field("best_fit", &Text::best_fit)
      .field("min_size", &Text::min_size)
      .field("max_size", &Text::max_size)
      .field("alignment", &Text::alignment)
      .field("line_spacing", &Text::line_spacing)
      .field("wrap", &Text::wrap);
}

const Font& Text::metrics() const {
  static const Font fallback;
  return font ? *font : fallback;
}

std::vector<std::string> Text::lines(int size, float width) const {
  const float advance = metrics().advance * static_cast<float>(size);
  std::vector<std::string> out;
  std::string_view rest = text;
  while (true) {
    auto nl = rest.find('\n');
    std::string_view paragraph = rest.substr(0, nl);
    if (!wrap || width <= 0) {
      out.emplace_back(paragraph);
    } else {
      std::string line;
      float line_width = 0;
      std::vector<size_t> breaks;
      size_t start = 0;
      while (start <= paragraph.size()) {
        auto space = paragraph.find(' ', start);
        std::string_view word = paragraph.substr(start, space == std::string_view::npos ? space : space - start);
        // Chinese, Japanese and Korean text may break between its characters as well as at spaces.
        breaks.clear();
        wide_break_points(word, breaks);
        breaks.push_back(word.size());
        for (size_t piece = 0, from = 0; piece < breaks.size(); from = breaks[piece++]) {
          std::string_view part = word.substr(from, breaks[piece] - from);
          float w = text_width_em(part, metrics().advance, metrics().wide_advance) * static_cast<float>(size);
          float gap = piece == 0 ? advance : 0;
          if (line.empty() && line_width == 0) {
            line = part;
            line_width = w;
          } else if (line_width + gap + w <= width) {
            if (piece == 0) line += ' ';
            line += part;
            line_width += gap + w;
          } else {
            out.push_back(line);
            line = part;
            line_width = w;
          }
        }
        if (space == std::string_view::npos) break;
        start = space + 1;
      }
      out.push_back(line);
    }
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
  }
  return out;
}

bool Text::fits(int size, Vec2 box) const {
  auto ls = lines(size, box.x);
  float height = static_cast<float>(ls.size()) * metrics().line_height * static_cast<float>(size) * line_spacing;
  if (height > box.y) return false;
  for (const auto& l : ls)
    if (text_width_em(l, metrics().advance, metrics().wide_advance) * static_cast<float>(size) > box.x) return false;
  return true;
}

int Text::shown_font_size() const {
  if (!best_fit) return font_size;
  Vec2 box = rect_transform().size();
  for (int s = max_size; s > min_size; --s)
    if (fits(s, box)) return s;
  return min_size;
}

float Text::preferred_width() const {
  float widest = 0;
  for (const auto& l : lines(font_size, 0))
    widest = std::max(widest, text_width_em(l, metrics().advance, metrics().wide_advance) * static_cast<float>(font_size));
  return widest;
}

float Text::preferred_height() const {
  auto ls = lines(font_size, rect_transform().size().x);
  return static_cast<float>(ls.size()) * metrics().line_height * static_cast<float>(font_size) * line_spacing;
}

}  // namespace cadence
