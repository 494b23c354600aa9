// JSON read with repeated keys refused: each object keeps its own keys, and the error names the object.
#include <gtest/gtest.h>

#include "formats/json_unique.h"

namespace {

using cadence::formats::DuplicateKeyError;
using cadence::formats::parse_json_unique_keys;
using nlohmann::json;

// The place is written as a path: dots between member names, zero-based indexes in brackets.
// "list[1][1]" is the second element of the second element of list. In the last case the repeat
// comes after a nested array and object, so the outer object's keys must outlast them.
TEST(JsonUniqueKeys, RefusesARepeatedKeyAndSaysWhichObjectHoldsIt) {
  const struct {
    const char* text;
    const char* where;
    const char* key;
  } cases[] = {
      {R"({"Value": 5, "Value": 99999})", "(top)", "Value"},
      {R"({"a": {"b": {"c": 1, "c": 2}}})", "a.b", "c"},
      {R"([1, [2, 3], {"x": 0}, {"y": 1, "y": 1}])", "[3]", "y"},
      {R"({"list": [[], [{"k": null}, {"k": 1, "k": 2}]]})", "list[1][1]", "k"},
      {R"({"a": 1, "b": [1, 2], "c": {}, "a": 2})", "(top)", "a"},
  };
  for (const auto& c : cases) {
    try {
      parse_json_unique_keys<json>(c.text);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const DuplicateKeyError& e) {
      EXPECT_EQ(e.where, c.where) << c.text;
      EXPECT_EQ(e.key, c.key) << c.text;
    }
  }
}

TEST(JsonUniqueKeys, ReadsEverythingElseAsTheLibraryDoes) {
  // The same key in sibling or nested objects is no repeat.
  const char* fine[] = {R"({"a": {"a": 1}, "b": {"a": 2}})", R"([{"k": 1}, {"k": 2}])", R"({"k": [{"k": {"k": 0}}]})",
                        "[]", "7", R"("text")"};
  for (const char* text : fine) EXPECT_EQ(parse_json_unique_keys<json>(text), json::parse(text)) << text;
  // ordered_json keeps z before a, where plain json would sort the keys.
  EXPECT_EQ(parse_json_unique_keys<nlohmann::ordered_json>(R"({"z": 1, "a": 2})").dump(), R"({"z":1,"a":2})");
  // Passing false turns exceptions off for bad syntax, which then gives a discarded value.
  EXPECT_TRUE(parse_json_unique_keys<json>("{oops", false).is_discarded());
  EXPECT_THROW(parse_json_unique_keys<json>("{oops"), json::parse_error);
}

}  // namespace
