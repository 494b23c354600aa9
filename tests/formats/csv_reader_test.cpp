// The story tables: the field splitter against the field pattern itself (run by PCRE2), the grid,
// and the per-language dictionaries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_pattern.h"
#include "formats/csv_reader.h"

namespace cadence::formats {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// One row of a table and the fields that both the pattern and the reader must give for it.
struct LineCase {
  std::string line;
  std::vector<std::string> fields;
};

// Pattern and reader are each held to the same written-out fields, so a mistake in this table
// shows up as a failing pattern line and not just as a reader fault.
TEST(CsvLine, TrickyLinesSplitAsThePatternDoes) {
  // Results that surprise follow from the pattern. A field takes its comma along, so "a," ends
  // after one field while ",a" starts with an empty one. A carriage return ends a field and adds
  // an empty one: "a\r" gives "a" and "". Quotes need content between them, so a bare pair is read
  // as plain text and undoubled to one quote. An unclosed quote is plain text too, and splits at
  // the next comma.
  const std::vector<LineCase> cases = {
      {"", {}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"k1,,x", {"k1", "", "x"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {",,", {"", ""}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"he said \"\"hi\"\"\",x", {"he said \"hi\"", "x"}},
      {"\"\"\"\"", {"\""}},
      {"\"\"", {"\""}},
      {"\"\",x", {"\"", "x"}},
      {"\"open, field", {"\"open", " field"}},
      {"\"a\"\"b", {"a", "\"b"}},
      {"\"\"\"", {"\"\""}},
      {"\"a\"b,c", {"a", "b", "c"}},
      {"a\"b,c", {"a\"b", "c"}},
      {"a\r", {"a", ""}},
      {"a,b\r", {"a", "b", ""}},
      {"a,\r", {"a", ""}},
      {"\r", {""}},
      {"\"x\ry\",z", {"x\ry", "z"}},
      {" a , b ", {" a ", " b "}},
      {"키,안녕,\"헬로, 월드\"", {"키", "안녕", "헬로, 월드"}},
  };
  const testing::FieldPattern pattern;
  for (const LineCase& c : cases) {
    EXPECT_EQ(pattern.split(c.line), c.fields) << "pattern on [" << c.line << "]";
    EXPECT_EQ(CSVReader::SplitCsvLine(c.line), c.fields) << "reader on [" << c.line << "]";
  }
}

// Every line of up to seven characters over the characters that matter to the pattern.
TEST(CsvLine, EveryShortLineSplitsAsThePatternDoes) {
  // A plain letter, the comma, the quote and the carriage return. The line feed is left out
  // because the grid cuts the text into rows there before any row is split.
  const std::string alphabet = "a,\"\r";
  const testing::FieldPattern pattern;
  std::string line;
  int checked = 0;
  // The lambda receives itself as an argument because it cannot name itself. All depths share one
  // line buffer, and each push is undone by a pop, so the caller finds its prefix unchanged.
  auto visit = [&](auto& self, std::size_t length) -> void {
    if (line.size() == length) {
      // A failed ASSERT returns from this one visit only; the search goes on and the final count
      // comes out short.
      ASSERT_EQ(CSVReader::SplitCsvLine(line), pattern.split(line)) << "line [" << line << "]";
      ++checked;
      return;
    }
    for (char c : alphabet) {
      line.push_back(c);
      self(self, length);
      line.pop_back();
    }
  };
  for (std::size_t length = 0; length <= 7; ++length) visit(visit, length);
  // The sum of 4^n for n from 0 to 7: (4^8 - 1) / 3 = 21845.
  EXPECT_EQ(checked, 21845);
}

TEST(CsvGrid, RowsAtLineFeedsAsWideAsTheWidestRow) {
  const CsvGrid grid = CSVReader::SplitCsvGrid("a,b\nc\n\"d\ne\",f,g\n");
  // The last line feed opens a fifth, empty row. Cells are addressed by column, then row.
  ASSERT_EQ(grid.height(), 5u);
  EXPECT_EQ(grid.width(), 3u);
  EXPECT_EQ(grid.cell(1, 0), "b");
  EXPECT_EQ(grid.cell(1, 1), "");  // missing cell
  EXPECT_EQ(grid.cell(0, 2), "\"d");  // a quote cannot span rows: the text is split first
  EXPECT_EQ(grid.cell(2, 3), "g");
  EXPECT_EQ(grid.cell(0, 4), "");
  EXPECT_EQ(grid.cell(7, 9), "");  // out of range

  std::vector<std::string> lines;
  CSVReader::DebugOutputGrid(CSVReader::SplitCsvGrid("a,b\nc"), [&](std::string_view t) { lines.emplace_back(t); });
  // The grid arrives as one string: a bar after each cell, including the missing one that pads the
  // second row, and a line feed after each row.
  EXPECT_THAT(lines, ElementsAre("a|b|\nc||\n"));
}

TEST(CsvDictionary, LanguagesKeysAndTexts) {
  const auto dictionary = CSVReader::Generate_Localized_Dictionary(
      "Key,English,French\n"
      "greeting,Hi,Bonjour\n"
      "k1,,x\n"
      ",\n"
      ",orphan,\n"
      "quoted,\"a, b\",\"\"\"q\"\"\"\n");
  // An entry is dropped only when key and text are both empty. So k1 keeps its empty English text,
  // and ",orphan," gives English an entry under the empty key but gives French none.
  EXPECT_THAT(dictionary,
              UnorderedElementsAre(Pair("English", UnorderedElementsAre(Pair("greeting", "Hi"), Pair("k1", ""),
                                                                          Pair("", "orphan"), Pair("quoted", "a, b"))),
                                   Pair("French", UnorderedElementsAre(Pair("greeting", "Bonjour"), Pair("k1", "x"),
                                                                         Pair("quoted", "\"q\"")))));
}

TEST(CsvDictionary, HeaderStopsAtTheFirstEmptyCellAndCarriageReturnsAreHarmless) {
  // The empty third header ends the language list, so French and its "bonjour" are not read.
  const auto gap = CSVReader::Generate_Localized_Dictionary("Key,English,,French\nk,hello,,bonjour\n");
  EXPECT_THAT(gap, UnorderedElementsAre(Pair("English", UnorderedElementsAre(Pair("k", "hello")))));

  // The carriage return splits off as an extra empty field: the header row becomes Key, English,
  // French and "", and the list of languages stops there. In "j,x,\r" the empty field before the
  // return is the French text.
  const auto crlf = CSVReader::Generate_Localized_Dictionary("Key,English,French\r\nk,hello,bonjour\r\nj,x,\r\n");
  EXPECT_THAT(crlf, UnorderedElementsAre(Pair("English", UnorderedElementsAre(Pair("k", "hello"), Pair("j", "x"))),
                                         Pair("French", UnorderedElementsAre(Pair("k", "bonjour"), Pair("j", "")))));

  EXPECT_THAT(CSVReader::Generate_Localized_Dictionary("Key\nk\n"), IsEmpty());
  EXPECT_THAT(CSVReader::Generate_Localized_Dictionary(""), IsEmpty());
}

TEST(CsvDictionary, RepeatsAreReportedOnceAndTheLaterEntryWins) {
  std::vector<TableIssue> issues;
  // English heads columns 1 and 3, and the later column wins within a row: "uno" replaces "one".
  // Row 2 then replaces that with "dos".
  const auto dictionary = CSVReader::Generate_Localized_Dictionary(
      "Key,English,French,English\nk,one,un,uno\nk,two,deux,dos\n", [&](const TableIssue& i) { issues.push_back(i); });
  EXPECT_THAT(dictionary, UnorderedElementsAre(Pair("English", UnorderedElementsAre(Pair("k", "dos"))),
                                               Pair("French", UnorderedElementsAre(Pair("k", "deux")))));
  // Key k repeats under three columns but is reported once, and the second English column filling
  // the same key in row 1 is no key repeat. Rows count from the header as 0.
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].kind, TableIssue::Kind::DuplicateLanguage);
  EXPECT_EQ(issues[0].language, "English");
  EXPECT_EQ(issues[1].kind, TableIssue::Kind::DuplicateKey);
  EXPECT_EQ(issues[1].key, "k");
  EXPECT_EQ(issues[1].row, 2u);
}

}  // namespace
}  // namespace cadence::formats
