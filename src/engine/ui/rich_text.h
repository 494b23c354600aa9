// Rich text in text elements: <b>, <i>, <color=…> and <size=…> with their closing tags, and an escape form for
// text the player typed. Measuring, wrapping and best fit count only what is visible.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The style rich text is drawn in at some point: what the tags opened so far say.
struct Style {
  bool bold = false;
  bool italic = false;
  std::optional<std::string> color;  // the tag's value, "#RRGGBB", "#RRGGBBAA" or a colour name
  std::optional<int> size;           // font size
};

// A piece of visible text in one style.
struct Span {
  std::string text;
  Style style;
};

// The styles open on a stack: a closing tag closes the innermost tag of its kind, and what is open at the end of
// one line goes on into the next.
class StyleStack {
 public:
  Style current() const;
  void apply(std::string_view tag_text, const Tag& tag);

 private:
  struct Open {
    TagKind kind;
    std::string value;
  };
  std::vector<Open> open_;
};

// Splits a line into its visible pieces and their styles, carrying `styles` along.
std::vector<Span> spans(std::string_view line, StyleStack& styles);

// "#RRGGBB", "#RRGGBBAA" or one of black, white, red, green, blue, yellow, cyan, magenta, grey: red, green, blue,
// alpha in 0..1. False for anything else.
bool parse_color(std::string_view value, float rgba[4]);

}  // namespace cadence::rich_text
