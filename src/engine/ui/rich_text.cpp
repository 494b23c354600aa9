#include "engine/ui/rich_text.h"

#include "engine/ui/text.h"

namespace cadence::rich_text {

namespace {

std::size_t utf8_char_bytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray continuation byte counts on its own rather than swallowing what follows
}

}  // namespace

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
  if (text[pos] == escape_char && pos + 1 < text.size() && (text[pos + 1] == '<' || text[pos + 1] == escape_char))
    return 2;
  return std::min(utf8_char_bytes(static_cast<unsigned char>(text[pos])), text.size() - pos);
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
    return utf8_length(text);
  return utf8_length(visible_text(text));
}

std::string escape(std::string_view plain) {
  std::string out;
  out.reserve(plain.size());
  for (char c : plain) {
    if (c == '<' || c == escape_char) out += escape_char;
    out += c;
  }
  return out;
}

}  // namespace cadence::rich_text
