/*
 * Reads inline markup in UTF-8 text. tag_at decides whether a "<" opens a tag, and char_length
 * steps over one plain or escaped character; visible_text and spans walk a string with these two,
 * trying the tag first. spans also feeds the tags to a StyleStack, which the caller passes from
 * line to line so that open styles carry on. Malformed markup is shown as ordinary characters.
 */
#include "engine/ui/rich_text.h"

#include "formats/utf8.h"

namespace cadence::rich_text {


std::optional<Tag> tag_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || text[pos] != '<') return std::nullopt;
  std::size_t end = text.find('>', pos);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view inside = text.substr(pos + 1, end - pos - 1);
  bool closing = !inside.empty() && inside.front() == '/';
  if (closing) inside.remove_prefix(1);
  std::size_t eq = inside.find('=');
  std::string_view name = inside.substr(0, eq);
  bool has_value = eq != std::string_view::npos && eq + 1 < inside.size();
  // The length counts both brackets: "<size=24>" has its ">" 8 bytes after pos and gives 9. The
  // kind is a placeholder until the name is matched below.
  Tag tag{TagKind::Bold, closing, end - pos + 1};
  if (name == "b" || name == "i") {
    if (eq != std::string_view::npos) return std::nullopt;
    tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
  } else if (name == "color" || name == "size") {
    // An opening colour or size needs its value; a closing one takes none.
    if (closing ? eq != std::string_view::npos : !has_value) return std::nullopt;
    tag.kind = name == "color" ? TagKind::Color : TagKind::Size;
  } else {
    return std::nullopt;
  }
  // A "<" in the value means the first one was plain text: in "<size=<b>" the outer one is
  // refused, so a later call at the inner one can still find the bold tag.
  if (inside.find('<') != std::string_view::npos) return std::nullopt;
  return tag;
}

std::string_view closing_tag(TagKind kind) {
  switch (kind) {
    case TagKind::Bold: return "</b>";
    case TagKind::Italic: return "</i>";
    case TagKind::Color: return "</color>";
    case TagKind::Size: return "</size>";
  }
  return {};
}

std::size_t char_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  // A backslash pairs up with just "<" or another backslash; before anything else, or at the end
  // of the text, it counts as a character of its own.
  if (text[pos] == escape_char && pos + 1 < text.size() && (text[pos + 1] == '<' || text[pos + 1] == escape_char))
    return 2;
  return formats::utf8::decode(text, pos).size;
}

std::string visible_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (auto tag = tag_at(text, i)) {
      i += tag->length;
      continue;
    }
    std::size_t n = char_length(text, i);
    // A length of 2 may also be a two-byte UTF-8 character such as "é", so the first byte has to
    // be checked too. Stepping over the whole pair keeps an escaped "<" from reaching tag_at.
    if (n == 2 && text[i] == escape_char)
      out += text[i + 1];
    else
      out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::size_t visible_length(std::string_view text) {
  // Most texts hold no markup: count them without building a copy.
  if (text.find('<') == std::string_view::npos && text.find(escape_char) == std::string_view::npos)
    return formats::utf8::length(text);
  return formats::utf8::length(visible_text(text));
}

std::string escape(std::string_view plain) {
  std::string out;
  out.reserve(plain.size());
  for (char c : plain) {
    // ">" needs no escape, since it means something only after an opening "<". Typed "<b>" becomes
    // "\<b>", which visible_text turns back into "<b>".
    if (c == '<' || c == escape_char) out += escape_char;
    out += c;
  }
  return out;
}

Style StyleStack::current() const {
  Style s;
  // Runs from the outermost tag to the innermost, so the inner colour or size overwrites the outer
  // one.
  for (const Open& o : open_) {
    switch (o.kind) {
      case TagKind::Bold: s.bold = true; break;
      case TagKind::Italic: s.italic = true; break;
      case TagKind::Color: s.color = o.value; break;
      case TagKind::Size: {
        int v = 0;
        for (char c : o.value) {
          if (c < '0' || c > '9') break;
          v = v * 10 + (c - '0');
        }
        // Leading digits count: "24px" gives 24. A value without any gives 0 and leaves the outer
        // size in force.
        if (v > 0) s.size = v;
        break;
      }
    }
  }
  return s;
}

void StyleStack::apply(std::string_view tag_text, const Tag& tag) {
  if (!tag.closing) {
    std::string_view inside = tag_text.substr(1, tag_text.size() - 2);
    auto eq = inside.find('=');
    open_.push_back({tag.kind, eq == std::string_view::npos ? std::string() : std::string(inside.substr(eq + 1))});
    return;
  }
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (it->kind == tag.kind) {
      // A reverse iterator's base() points one element past it, so stepping on first gives the
      // forward iterator to this very entry. Tags opened later stay open, and a closing tag with
      // no match changes nothing.
      open_.erase(std::next(it).base());
      return;
    }
}

std::vector<Span> spans(std::string_view line, StyleStack& styles) {
  std::vector<Span> out;
  std::string piece;
  auto flush = [&] {
    if (!piece.empty()) out.push_back({std::move(piece), styles.current()});
    piece.clear();
  };
  for (std::size_t i = 0; i < line.size();) {
    if (auto tag = tag_at(line, i)) {
      // The text so far belongs to the styles before this tag, so it goes out before apply changes
      // them: "a<b>b</b>" gives a plain "a" and a bold "b".
      flush();
      styles.apply(line.substr(i, tag->length), *tag);
      i += tag->length;
      continue;
    }
    std::size_t n = char_length(line, i);
    if (n == 2 && line[i] == escape_char)
      piece += line[i + 1];
    else
      piece.append(line.substr(i, n));
    i += n;
  }
  flush();
  return out;
}

bool parse_color(std::string_view value, float rgba[4]) {
  struct Named {
    std::string_view name;
    float r, g, b;
  };
  static const Named names[] = {{"black", 0, 0, 0},   {"white", 1, 1, 1},   {"red", 1, 0, 0},
                                {"green", 0, 1, 0},   {"blue", 0, 0, 1},    {"yellow", 1, 0.92f, 0.016f},
                                {"cyan", 0, 1, 1},    {"magenta", 1, 0, 1}, {"grey", 0.5f, 0.5f, 0.5f}};
  for (const Named& n : names)
    if (value == n.name) {
      rgba[0] = n.r, rgba[1] = n.g, rgba[2] = n.b, rgba[3] = 1;
      return true;
    }
  if (value.size() != 7 && value.size() != 9) return false;
  if (value[0] != '#') return false;
  float parts[4] = {0, 0, 0, 1};
  // Each pair of digits is one channel. Seven characters give three rounds and leave alpha at 1;
  // nine give a fourth for alpha. "80" reads as 128, about 0.5.
  for (std::size_t k = 0; k * 2 + 1 < value.size(); ++k) {
    int v = 0;
    for (std::size_t j = 1 + k * 2; j < 3 + k * 2; ++j) {
      char c = value[j];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    parts[k] = static_cast<float>(v) / 255.0f;
  }
  // Copied at the end, so a bad digit halfway leaves the caller's colour untouched.
  for (int k = 0; k < 4; ++k) rgba[k] = parts[k];
  return true;
}

}  // namespace cadence::rich_text
