// The story tables' field pattern run by PCRE2, as the reference the CSV splitter is held to
// (by the tests and by the CSV fuzz target).
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cadence::formats::testing {

// The table's field pattern as written, matched the way the tables were first read: repeatedly
// from the end of the last match, one character further after an empty match, named groups only.
class FieldPattern {
 public:
  FieldPattern() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                          PCRE2_DUPNAMES | PCRE2_NO_AUTO_CAPTURE, &error, &offset, nullptr);
    if (code_ == nullptr) throw std::runtime_error("field pattern does not compile");
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~FieldPattern() {
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }

  // The fields of one row; nothing when PCRE2 gives up (its match limit on a huge line).
  std::optional<std::vector<std::string>> try_split(const std::string& line) const {
    std::vector<std::string> fields;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    std::size_t start = 0;
    while (start <= line.size()) {
      const int rc = pcre2_match(code_, subject, line.size(), start, 0, data_, nullptr);
      if (rc == PCRE2_ERROR_NOMATCH) break;
      if (rc < 0) return std::nullopt;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
      PCRE2_UCHAR* text = nullptr;
      PCRE2_SIZE length = 0;
      if (pcre2_substring_get_byname(data_, reinterpret_cast<PCRE2_SPTR>("x"), &text, &length) != 0)
        throw std::runtime_error("no x in a match");
      fields.push_back(undouble(std::string(reinterpret_cast<char*>(text), length)));
      pcre2_substring_free(text);
      start = ovector[1] == ovector[0] ? ovector[1] + 1 : ovector[1];
    }
    return fields;
  }

  std::vector<std::string> split(const std::string& line) const {
    auto fields = try_split(line);
    if (!fields) throw std::runtime_error("PCRE2 gave up on a line");
    return *fields;
  }

 private:
  static constexpr const char* pattern = R"re((((?<x>(?=[,\r\n]+))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?))re";

  static std::string undouble(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
      out += field[i];
      if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
    }
    return out;
  }

  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

}  // namespace cadence::formats::testing
