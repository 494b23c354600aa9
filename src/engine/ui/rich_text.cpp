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
    if (c == '<' || c == escape_char) out += escape_char;
    out += c;
  }
  return out;
}

}  // namespace cadence::rich_text
