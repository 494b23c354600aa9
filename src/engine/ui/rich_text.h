// Rich text in text elements: <b>, <i>, <color=…> and <size=…> with their closing tags, and an escape form for
// text the player typed. Measuring, wrapping and best fit count only what is visible.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cadence::rich_text {

enum class TagKind { Bold, Italic, Color, Size };

// A tag found in a text: which one, whether it closes, and how many bytes it spans ("<" to ">").
struct Tag {
  TagKind kind;
  bool closing = false;
  std::size_t length = 0;
};

// The tag that starts at `pos`, classified by its name (so "<color=#4a90eb>" is a colour, never a bold).
// Nothing for a "<" without a ">" after it, for an unknown name, or for an opening colour or size without a
// value: those are plain characters.
std::optional<Tag> tag_at(std::string_view text, std::size_t pos);

// "</b>", "</i>", "</color>", "</size>".
std::string_view closing_tag(TagKind kind);

// The escape character: "\<" shows a "<" that opens no tag, "\\" shows one backslash.
inline constexpr char escape_char = '\\';

// Bytes the character at `pos` spans, counting an escape pair as one character.
std::size_t char_length(std::string_view text, std::size_t pos);

// What a reader sees: the tags dropped, the escapes resolved.
std::string visible_text(std::string_view text);
// Characters (code points) a reader sees.
std::size_t visible_length(std::string_view text);

// Makes typed text safe to show inside rich text: it shows exactly as typed and opens no tag.
std::string escape(std::string_view plain);

}  // namespace cadence::rich_text
