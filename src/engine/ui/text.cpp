/*
 * Loads fonts and works out how a text breaks into lines and how much room it takes. Widths and
 * line heights come from the installed text measurer; lines() wraps with them, and the best-fit
 * search and the preferred sizes build on its result. A rich-text style stack is handed on from
 * piece to piece and line to line, so pieces must be measured in reading order, once per stack.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/scene_builder.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_measure.h"

namespace cadence {

std::shared_ptr<Font> Font::from_file(const std::filesystem::path& file, std::string& error) {
  auto f = std::make_shared<Font>();
  std::string name = file.filename().string();
  // A plain font file is not opened here: only its path and name are kept, and the metrics stay at
  // Font's defaults.
  if (!name.ends_with(".font.json")) {
    f->file = file.string();
    f->name = file.stem().string();
    return f;
  }
  // Cuts the whole double ending, so "Title.font.json" gives "Title"; stem() would leave
  // "Title.font".
  f->name = name.substr(0, name.size() - std::string_view(".font.json").size());
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  if (!j.is_object()) {
    error = file.string() + ": a font is described by a JSON object";
    return nullptr;
  }
  // One unknown key, wrong type or number not above zero rejects the whole font, so a description
  // that loads has only positive metrics.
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

const Font* Text::font_or_default() const { return font ? font.get() : nullptr; }

// Only what a reader sees takes room: rich-text tags and escapes are measured as they show.
float Text::measure(int size, std::string_view line) const {
  rich_text::StyleStack none;
  return measure(size, line, none);
}

float Text::measure(int size, std::string_view line, rich_text::StyleStack& styles) const {
  rich_text::Style open = styles.current();
  // With no tag or escape in the line and no bold or italic open, one call measures it all and
  // `styles` stays as it is.
  if (line.find('<') == std::string_view::npos && line.find(rich_text::escape_char) == std::string_view::npos &&
      !open.bold && !open.italic)
    return text_measurer().width(font_or_default(), size, line);
  // Size tags are laid out at the text's own size, as they always have been; bold and italic take their width.
  float w = 0;
  for (const rich_text::Span& span : rich_text::spans(line, styles))
    w += text_measurer().styled_width(font_or_default(), size, span.text, span.style.bold, span.style.italic);
  return w;
}

std::vector<std::string> Text::lines(int size, float width) const {
  std::vector<std::string> out;
  // The styles open where the next piece starts: a bold word is measured bold though its tag came earlier.
  rich_text::StyleStack open;
  std::vector<size_t> breaks;
  std::string_view rest = text;
  while (true) {
    auto nl = rest.find('\n');
    std::string_view paragraph = rest.substr(0, nl);
    if (!wrap || width <= 0) {
      out.emplace_back(paragraph);
    } else {
      std::string line;
      float line_width = 0;
      // Adds one piece to the line, or starts the next line with it; a piece after a space needs the space too.
      auto place = [&](std::string_view piece, bool after_space) {
        // Measuring the piece moves `open` past its tags, so the space before it is measured with
        // the styles as they stood earlier.
        rich_text::StyleStack before = open;
        float w = measure(size, piece, open);
        float gap = after_space ? measure(size, " ", before) : 0;
        // The first piece goes in without a width check, so one wider than the box does not leave
        // an empty line above it.
        if (line.empty() && line_width == 0) {
          line = piece;
          line_width = w;
        } else if (line_width + gap + w <= width) {
          // In a width of 100, a line of 60, a space of 5 and a piece of 30 make 95 and fit;
          // another space and a piece of 10 make 110, so that piece starts a new line and its
          // space is dropped.
          if (after_space) line += ' ';
          line += piece;
          line_width += gap + w;
        } else {
          out.push_back(line);
          line = piece;
          line_width = w;
        }
      };
      size_t start = 0;
      // An empty paragraph still passes once, with an empty word, which keeps blank lines.
      while (start <= paragraph.size()) {
        auto space_at = paragraph.find(' ', start);
        std::string_view word =
            paragraph.substr(start, space_at == std::string_view::npos ? space_at : space_at - start);
        // A word too long for the line breaks where its script allows (Thai writes words without spaces).
        rich_text::StyleStack at_word = open;
        // Measured on a copy of the styles, because place() applies the word's tags to `open`
        // itself.
        if (measure(size, word, at_word) > width) text_measurer().break_points(word, breaks);
        else breaks.clear();
        size_t from = 0;
        for (size_t b : breaks) {
          if (b <= from || b >= word.size()) continue;
          place(word.substr(from, b - from), from == 0 && start > 0);
          from = b;
        }
        place(word.substr(from), from == 0 && start > 0);
        if (space_at == std::string_view::npos) break;
        start = space_at + 1;
      }
      out.push_back(line);
    }
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
  }
  return out;
}

float Text::line_advance(int size) const {
  return text_measurer().line_height(font_or_default(), size) * line_spacing;
}

bool Text::fits(int size, Vec2 box) const {
  auto ls = lines(size, box.x);
  // Three lines at size 20, with a line height of 1.15 and a spacing of 1, need a height of 69.
  float height = static_cast<float>(ls.size()) * line_advance(size);
  if (height > box.y) return false;
  rich_text::StyleStack open;
  for (const auto& l : ls)
    if (measure(size, l, open) > box.x) return false;
  return true;
}

int Text::shown_font_size() const {
  if (!best_fit) return font_size;
  Vec2 box = rect_transform().size();
  // min_size is returned untested, so text too big even at that size overflows the box.
  for (int s = max_size; s > min_size; --s)
    if (fits(s, box)) return s;
  return min_size;
}

float Text::preferred_width() const {
  float widest = 0;
  rich_text::StyleStack open;
  for (const auto& l : lines(font_size, 0)) widest = std::max(widest, measure(font_size, l, open));
  return widest;
}

float Text::preferred_height() const {
  // Wrapping depends on the rectangle's width, so a change of width can change this height.
  auto ls = lines(font_size, rect_transform().size().x);
  return static_cast<float>(ls.size()) * line_advance(font_size);
}

}  // namespace cadence
