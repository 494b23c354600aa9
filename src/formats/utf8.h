// UTF-8 text as code points, for everything that measures, cuts, checks or re-encodes text: one
// decoder (a bad sequence is one U+FFFD over its maximal ill-formed part, as the .NET runtime and
// the web platform decode), counting and cutting by code point, and what counts as printable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cadence::formats::utf8 {

inline constexpr char32_t replacement_character = 0xFFFD;

// One code point of a text: where it starts, how many bytes it takes and what it is. A bad sequence
// reads as U+FFFD over its maximal ill-formed part (at least one byte) with `valid` false.
struct CodePoint {
  std::size_t offset = 0;
  std::size_t size = 0;
  char32_t value = 0;
  bool valid = true;
};

// The code point starting at byte `offset` (which must be inside the text).
CodePoint decode(std::string_view text, std::size_t offset);

// The code points of a text in order: `for (CodePoint c : CodePoints(text))`.
class CodePoints {
 public:
  explicit CodePoints(std::string_view text) : text_(text) {}

  class iterator {
   public:
    iterator(std::string_view text, std::size_t offset) : text_(text), current_{offset, 0, 0, true} { load(); }
    const CodePoint& operator*() const { return current_; }
    iterator& operator++() {
      current_.offset += current_.size;
      load();
      return *this;
    }
    bool operator==(const iterator& other) const { return current_.offset == other.current_.offset; }

   private:
    void load() {
      if (current_.offset < text_.size()) current_ = decode(text_, current_.offset);
    }
    std::string_view text_;
    CodePoint current_;
  };

  iterator begin() const { return {text_, 0}; }
  iterator end() const { return {text_, text_.size()}; }

 private:
  std::string_view text_;
};

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid(std::string_view text);

// The text with each ill-formed part replaced by U+FFFD; the text itself when it is well formed.
std::string sanitized(std::string_view text);

// Code points in the text, an ill-formed part counting as the one U+FFFD it shows as.
std::size_t length(std::string_view text);

// The text cut to at most `count` code points, never inside one.
std::string truncated(std::string_view text, std::size_t count);

// Where the last code point of the text starts (0 for an empty text): what a backspace removes.
std::size_t last_start(std::string_view text);

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value past U+10FFFF).
void append(std::string& out, char32_t code_point);

// Printable: a code point a player can see or that spaces text, which is every Unicode scalar value
// but the controls (Cc), format characters (Cf: zero-width space, bidirectional overrides, the byte
// order mark...), line and paragraph separators, private-use code points and noncharacters.
// Unassigned code points count as printable: they may be assigned by the time a font draws them.
bool is_printable(char32_t code_point);

// Well-formed UTF-8 whose every code point is printable.
bool is_printable(std::string_view text);

}  // namespace cadence::formats::utf8
