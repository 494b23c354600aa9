// Fuzzes the story-table reader: every row must split exactly as the field pattern itself does
// (run by PCRE2), and building the dictionaries must hold for any text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "field_pattern.h"
#include "formats/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const cadence::formats::testing::FieldPattern pattern;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto grid = cadence::formats::CSVReader::SplitCsvGrid(text);
  std::size_t begin = 0;
  for (std::size_t row = 0; row < grid.height(); ++row) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(begin, end - begin));
    begin = end + 1;
    const auto expected = pattern.try_split(line);
    if (!expected) continue;  // PCRE2 reached its match limit
    const auto fields = cadence::formats::CSVReader::SplitCsvLine(line);
    if (fields != *expected) std::abort();
    for (std::size_t column = 0; column < grid.width(); ++column)
      if (grid.cell(column, row) != (column < fields.size() ? fields[column] : std::string())) std::abort();
  }
  cadence::formats::CSVReader::Generate_Localized_Dictionary(text, [](const auto&) {});
  return 0;
}
