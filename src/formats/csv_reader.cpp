#include "formats/csv_reader.h"

namespace cadence::formats {

namespace {

bool ends_field(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Appends text with every doubled double quote made single.
void append_unquoted(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
}

// The quoted alternative "(([^"]|"")+)" tried at `start` (a double quote). A greedy loop of
// tokens (one non-quote character, or a doubled quote) followed by a closing quote; when the
// line ends inside the loop the pattern backs off to the last doubled quote and closes on its
// first half. Returns false when the alternative cannot match (the unquoted one is tried next).
bool match_quoted(std::string_view line, std::size_t start, std::size_t& content_end, std::size_t& match_end) {
  const std::size_t n = line.size();
  std::size_t i = start + 1;
  std::size_t last_pair = std::string_view::npos;
  while (i < n) {
    if (line[i] != '"') {
      ++i;
    } else if (i + 1 < n && line[i + 1] == '"') {
      last_pair = i;
      i += 2;
    } else {
      break;
    }
  }
  if (i < n) {  // stopped on a lone quote: it closes the field if at least one token came before
    if (i == start + 1) return false;
    content_end = i;
    match_end = i + 1;
    return true;
  }
  // Ran off the end: back off token by token; only a doubled quote leaves a quote to close on,
  // and at least one token must remain in front of it.
  if (last_pair == std::string_view::npos || last_pair == start + 1) return false;
  content_end = last_pair;
  match_end = last_pair + 1;
  return true;
}

}  // namespace

void CSVReader::split_line_into(std::string_view line, std::vector<std::string>& fields) {
  const std::size_t n = line.size();
  std::size_t pos = 0;
  while (pos < n) {
    const char c = line[pos];
    if (c == ',') {  // empty field; the optional comma takes the separator
      fields.emplace_back();
      ++pos;
      continue;
    }
    if (c == '\r' || c == '\n') {  // empty match before a line end; the scan then steps over it
      fields.emplace_back();
      ++pos;
      continue;
    }
    std::size_t content_begin = pos;
    std::size_t content_end = 0;
    std::size_t match_end = 0;
    if (c == '"' && match_quoted(line, pos, content_end, match_end)) {
      content_begin = pos + 1;
    } else {
      match_end = pos;
      while (match_end < n && !ends_field(line[match_end])) ++match_end;
      content_end = match_end;
    }
    std::string& field = fields.emplace_back();
    append_unquoted(field, line.substr(content_begin, content_end - content_begin));
    pos = match_end;
    if (pos < n && line[pos] == ',') ++pos;
  }
}

std::vector<std::string> CSVReader::SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields;
  split_line_into(line, fields);
  return fields;
}

const std::string& CsvGrid::cell(std::size_t column, std::size_t row) const {
  static const std::string empty;
  if (row >= rows_.size() || column >= rows_[row].size()) return empty;
  return rows_[row][column];
}

CsvGrid CSVReader::SplitCsvGrid(std::string_view text) {
  CsvGrid grid;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find('\n', begin);
    const std::string_view line = text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    auto& row = grid.rows_.emplace_back();
    split_line_into(line, row);
    if (row.size() > grid.width_) grid.width_ = row.size();
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return grid;
}

void CSVReader::DebugOutputGrid(const CsvGrid& grid, const LineSink& log) {
  std::string out;
  for (std::size_t row = 0; row < grid.height(); ++row) {
    for (std::size_t column = 0; column < grid.width(); ++column) {
      out += grid.cell(column, row);
      out += '|';
    }
    out += '\n';
  }
  if (log) log(out);
}

LocalizedDictionary CSVReader::Generate_Localized_Dictionary(std::string_view text, const TableIssueSink& on_issue) {
  const CsvGrid grid = SplitCsvGrid(text);
  LocalizedDictionary result;
  if (grid.width() < 2) return result;
  std::size_t languages = 0;
  while (languages + 1 < grid.width() && !grid.cell(languages + 1, 0).empty()) ++languages;

  for (std::size_t column = 1; column <= languages; ++column) {
    const std::string& language = grid.cell(column, 0);
    auto [it, fresh] = result.try_emplace(language);
    if (!fresh) {  // a repeated language column replaces the earlier one
      if (on_issue) on_issue({TableIssue::Kind::DuplicateLanguage, language, {}, 0});
      it->second.clear();
    }
    auto& texts = it->second;
    for (std::size_t row = 1; row < grid.height(); ++row) {
      const std::string& key = grid.cell(0, row);
      const std::string& value = grid.cell(column, row);
      if (key.empty() && value.empty()) continue;
      texts.insert_or_assign(key, value);
    }
  }

  if (on_issue) {  // one report per repeated key, whatever the number of languages
    std::map<std::string_view, std::size_t, std::less<>> first_row;
    for (std::size_t row = 1; row < grid.height(); ++row) {
      const std::string& key = grid.cell(0, row);
      bool has_text = false;
      for (std::size_t column = 1; column <= languages && !has_text; ++column) has_text = !grid.cell(column, row).empty();
      if (key.empty() && !has_text) continue;
      if (!first_row.try_emplace(key, row).second) on_issue({TableIssue::Kind::DuplicateKey, {}, key, row});
    }
  }
  return result;
}

}  // namespace cadence::formats
