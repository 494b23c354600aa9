// The one UTF-8 decoder: bad sequences read the way the runtimes read them, counting and cutting by
// code point, and which code points count as printable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/utf8.h"

namespace utf8 = cadence::formats::utf8;

namespace {

// Checks decoding through the functions built on it: walking, counting, cleaning, cutting,
// stepping back and the test for printable text. An ill-formed part gives one U+FFFD and the walk
// goes on after it, so the steps together cover the whole string. Expected length and validity
// follow from the table's code points and cleaned text, so a new case states only those two.
TEST(Utf8, DecodesAndReplacesEachMaximalIllFormedPartOnce) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<char32_t> code_points;
    std::string sanitized;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // A part is as long as the bytes could still begin a valid sequence. E2 82 could, so it is
  // replaced once. E0 must be followed by A0 to BF, so in E0 80 AF each byte stands alone and
  // gives three. The literal with FF is split because "a" would otherwise be read as another hex
  // digit.
  const Case cases[] = {
      {"ASCII", "Hi!", {'H', 'i', '!'}, "Hi!"},
      {"two, three and four bytes", "\xC3\xA9\xED\x95\x9C\xF0\x9F\x8E\xB5", {0xE9, 0xD55C, 0x1F3B5},
       "\xC3\xA9\xED\x95\x9C\xF0\x9F\x8E\xB5"},
      {"NUL inside", std::string("a\0b", 3), {'a', 0, 'b'}, std::string("a\0b", 3)},
      {"lone continuation byte", "a\x80z", {'a', 0xFFFD, 'z'}, "a" + fffd + "z"},
      {"cut three-byte sequence, one part", "\xE2\x82z", {0xFFFD, 'z'}, fffd + "z"},
      {"cut at the end", "ok\xF0\x9F\x8E", {'o', 'k', 0xFFFD}, "ok" + fffd},
      {"overlong slash, two parts", "\xC0\xAF", {0xFFFD, 0xFFFD}, fffd + fffd},
      {"overlong three-byte form", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}, fffd + fffd + fffd},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, fffd + fffd + fffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, fffd + fffd + fffd + fffd},
      {"byte that is never UTF-8", "\xFF" "a", {0xFFFD, 'a'}, fffd + "a"},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> seen;
    std::size_t bytes = 0;
    for (const utf8::CodePoint cp : utf8::CodePoints(c.text)) {
      EXPECT_EQ(cp.offset, bytes) << c.what;
      bytes += cp.size;
      seen.push_back(cp.value);
    }
    EXPECT_EQ(bytes, c.text.size()) << c.what;
    EXPECT_EQ(seen, c.code_points) << c.what;
    EXPECT_EQ(utf8::length(c.text), c.code_points.size()) << c.what;
    EXPECT_EQ(utf8::sanitized(c.text), c.sanitized) << c.what;
    EXPECT_EQ(utf8::is_valid(c.text), c.sanitized == c.text) << c.what;
  }
}

TEST(Utf8, AppendIsTheInverseOfDecode) {
  // Both sides of each change in length: one byte up to 7F, two up to 7FF, three up to FFFF, four
  // up to 10FFFF.
  for (char32_t c : {char32_t{0}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFF},
                     char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string text;
    utf8::append(text, c);
    const utf8::CodePoint back = utf8::decode(text, 0);
    EXPECT_TRUE(back.valid) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(back.value, c);
    EXPECT_EQ(back.size, text.size());
  }
  std::string surrogate;
  // Surrogates have no UTF-8 form, so append writes U+FFFD, and the round trip does not hold for
  // them.
  utf8::append(surrogate, 0xD800);
  EXPECT_EQ(surrogate, "\xEF\xBF\xBD");
}

TEST(Utf8, CutsAndBacksUpByWholeCodePoints) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x8E\xB5z";  // a é 🎵 z
  // Counts are code points, not bytes: 2 keeps three bytes and 3 keeps seven. A count past the end
  // gives the whole text.
  const std::pair<std::size_t, std::string> cuts[] = {
      {0, ""}, {1, "a"}, {2, "a\xC3\xA9"}, {3, "a\xC3\xA9\xF0\x9F\x8E\xB5"}, {4, text}, {9, text}};
  for (const auto& [count, expected] : cuts) EXPECT_EQ(utf8::truncated(text, count), expected) << count;
  // The result is a byte offset: "z" is the last of eight bytes, so 7.
  EXPECT_EQ(utf8::last_start(text), text.size() - 1);
  EXPECT_EQ(utf8::last_start("a\xC3\xA9"), 1u);
  EXPECT_EQ(utf8::last_start("ab\xF0\x9F\x8E\xB5"), 2u);
  EXPECT_EQ(utf8::last_start("a\xE2\x82"), 1u);  // a cut sequence goes as one
  // Empty text also gives 0, the same as a text of one code point, so callers must tell the two
  // apart themselves.
  EXPECT_EQ(utf8::last_start(""), 0u);
}

TEST(Utf8, PrintableExcludesControlsFormatCharactersAndPrivateUse) {
  // Unassigned code points count as printable, but the permanent noncharacters (FDD0, FFFE,
  // 1FFFF), surrogates and values past 10FFFF do not.
  const std::pair<char32_t, bool> cases[] = {
      {'A', true},      {' ', true},       {0xA0, true},     {0xE9, true},      {0xD55C, true},  {0x1F3B5, true},
      {0xFFFD, true},   {0x0378, true},  // unassigned today
      {0x00, false},    {'\n', false},     {0x7F, false},    {0x85, false},     {0x9F, false},
      {0xAD, false},    {0x061C, false},   {0x180E, false},  {0x200B, false},   {0x200D, false}, {0x202E, false},
      {0x2066, false},  {0x2069, false},   {0xFEFF, false},  {0xFFF9, false},   {0x110BD, false}, {0xE0001, false},
      {0xE007F, false}, {0x2028, false},   {0x2029, false},  {0xD800, false},   {0xE000, false}, {0xF8FF, false},
      {0xF0000, false}, {0x10FFFD, false}, {0xFDD0, false},  {0xFFFE, false},   {0x1FFFF, false}, {0x110000, false},
  };
  for (auto [c, printable] : cases) EXPECT_EQ(utf8::is_printable(c), printable) << std::hex << static_cast<unsigned>(c);
  EXPECT_TRUE(utf8::is_printable("Beat Keeper \xED\x95\x9C"));
  EXPECT_FALSE(utf8::is_printable("Beat\xE2\x80\x8BKeeper"));  // U+200B inside
  // U+FFFD itself is printable in the table above, so the string form must also check that each
  // sequence is valid; judging the replaced value alone would let this pass.
  EXPECT_FALSE(utf8::is_printable("Beat\xC3"));                // cut sequence
}

}  // namespace
