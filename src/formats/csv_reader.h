// The story's comma-separated text tables (user-interface texts and dialogue): rows split into
// fields, the grid of cells, and the per-language dictionaries read under a header of languages.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cadence::formats {

// A table's cells, column by row; rows may be ragged and missing cells read as empty.
class CsvGrid {
 public:
  // Number of columns: the length of the widest row.
  std::size_t width() const { return width_; }
  // Number of rows: one per line feed, plus one.
  std::size_t height() const { return rows_.size(); }
  // The cell at (column, row); empty when the row is shorter or the place is out of range.
  const std::string& cell(std::size_t column, std::size_t row) const;

 private:
  friend class CSVReader;
  std::vector<std::vector<std::string>> rows_;
  std::size_t width_ = 0;
};

// Language name -> (key -> text).
using LocalizedDictionary = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

// Something a table's author should fix; the table still loads, and the later entry wins.
struct TableIssue {
  enum class Kind { DuplicateKey, DuplicateLanguage };
  Kind kind;
  std::string language;  // the repeated language (DuplicateLanguage only)
  std::string key;       // the repeated key (DuplicateKey only)
  std::size_t row = 0;   // zero-based grid row of the repeat (0, the header, for a language)
};

// Hears about table issues (the caller logs them); may be empty.
using TableIssueSink = std::function<void(const TableIssue&)>;

// Receives one line of diagnostic text.
using LineSink = std::function<void(std::string_view)>;

// Reads the tables. Fields are what the pattern
//   (((?<x>(?=[,\r\n]+))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?)
// captures as x when matched repeatedly along a row: an empty field between two commas, a quoted
// field that keeps its commas, a plain run of other characters; a trailing comma adds no field
// and a carriage return gives an empty field of its own. Doubled quotes then become one.
class CSVReader {
 public:
  // Header row: cell 0 ignored, cells 1, 2, ... name the languages up to the first empty cell.
  // Later rows: column 0 is the key, each language column its text. Rows whose key and text are
  // both empty are skipped; an empty key with a text is the key "". A table narrower than two
  // columns gives an empty map.
  static LocalizedDictionary Generate_Localized_Dictionary(std::string_view text,
                                                           const TableIssueSink& on_issue = {});

  // Splits the text into rows at every line feed and each row into fields.
  static CsvGrid SplitCsvGrid(std::string_view text);

  // Splits one row into its fields.
  static std::vector<std::string> SplitCsvLine(std::string_view line);

  // Logs the grid as one text: each cell followed by "|", each row ended by a line feed.
  static void DebugOutputGrid(const CsvGrid& grid, const LineSink& log);

 private:
  static void split_line_into(std::string_view line, std::vector<std::string>& fields);
};

}  // namespace cadence::formats
