/*
 * Decodes, checks, repairs, measures and encodes UTF-8 text. decode() is the core: it reads one
 * code point at an offset and, on bad input, reports a piece of at least one byte, so the loops
 * here that step by its size move on. Malformed input thus does not throw; a bad piece counts as
 * one unit, and sanitized() turns it into the replacement character.
 */
#include "formats/utf8.h"

#include <algorithm>
#include <iterator>

namespace cadence::formats::utf8 {

namespace {

// Both ends are included.
struct Range {
  char32_t first, last;
};

// Format characters (general category Cf), in order.
constexpr Range format_characters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool is_format_character(char32_t c) {
  // Finds the first range that starts after c, so only the one before it can hold c; this needs
  // the table sorted and free of overlaps. For U+200D that next range starts at 202A, and the one
  // before, 200B to 200F, holds it.
  auto it = std::upper_bound(std::begin(format_characters), std::end(format_characters), c,
                             [](char32_t value, const Range& r) { return value < r.first; });
  return it != std::begin(format_characters) && c <= std::prev(it)->last;
}

}  // namespace

CodePoint decode(std::string_view text, std::size_t offset) {
  // The offset must lie inside the text, as the lead byte is read without a check; the bytes after
  // it are checked.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(offset);
  if (lead < 0x80) return {offset, 1, lead, true};
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte; later ones are always 80..BF
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    // 80 to C1 and F5 to FF can't start a sequence, so one byte is given up.
    return {offset, 1, replacement_character, false};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const std::size_t at = offset + k;
    const bool fits = at < text.size() && byte(at) >= (k == 1 ? low : 0x80) && byte(at) <= (k == 1 ? high : 0xBF);
    // Gives up the k bytes accepted so far, not the one that failed, which may start a character.
    // E2 82 41 yields a bad piece of 2 bytes, then "A".
    if (!fits) return {offset, k, replacement_character, false};
    // Each later byte adds six bits: E2 82 AC goes from 2 to 82 to 20AC.
    value = (value << 6) | (byte(at) & 0x3F);
  }
  return {offset, need + 1, value, true};
}

bool is_valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const CodePoint c = decode(text, i);
    if (!c.valid) return false;
    i += c.size;
  }
  return true;
}

std::string sanitized(std::string_view text) {
  // Most text is well formed: copy it whole unless a bad part turns up.
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const CodePoint c = decode(text, i);
    if (!c.valid) break;
    i += c.size;
  }
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  // The walk starts at the first bad piece, so its offsets count from i, and i is added to reach
  // the original bytes.
  for (const CodePoint c : CodePoints(text.substr(i))) {
    if (c.valid) out.append(text.substr(i + c.offset, c.size));
    else append(out, replacement_character);
  }
  return out;
}

std::size_t length(std::string_view text) {
  std::size_t n = 0;
  // ASCII bytes skip the decoder; a bad piece counts as one.
  for (std::size_t i = 0; i < text.size(); ++n)
    i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : decode(text, i).size;
  return n;
}

std::string truncated(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  // Steps by whole code points, so the cut can't split one; a count past the end keeps the whole
  // text.
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) i += decode(text, i).size;
  return std::string(text.substr(0, i));
}

std::size_t last_start(std::string_view text) {
  std::size_t start = 0;
  // Ends on the offset of the last piece; an empty text gives 0.
  for (const CodePoint c : CodePoints(text)) start = c.offset;
  return start;
}

void append(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF have no UTF-8 form, so they are written as EF BF BD.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = replacement_character;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // The lead byte carries the top bits and each later byte six more: U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;               // controls
  if (c == 0x2028 || c == 0x2029) return false;                          // line and paragraph separators
  if (c >= 0xD800 && c <= 0xDFFF) return false;                          // surrogates
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;        // private use, and past the planes
  // The mask ignores the plane, so the last two code points of each plane match, such as U+FFFE
  // and U+1FFFF.
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;  // noncharacters
  return !is_format_character(c);
}

bool is_printable(std::string_view text) {
  // An empty text passes, while a line break or a malformed byte fails the whole text.
  for (const CodePoint c : CodePoints(text))
    if (!c.valid || !is_printable(c.value)) return false;
  return true;
}

}  // namespace cadence::formats::utf8
