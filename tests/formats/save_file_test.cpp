// The story save file: round trips, the JSON form the tools use, and damaged files that must give
// an error and never a crash or a huge allocation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/format_error.h"
#include "formats/save_file.h"
#include "formats/save_json.h"
#include "save_fixtures.h"

namespace cadence::formats {
namespace {

using namespace std::string_literals;

// Sends save records through the binary writer and reader, and through the JSON form, and compares
// what returns with what went in. Most cases start from the shared fixture records. The damage
// cases take bytes the writer has just made, change a few of them and require a FormatError, often
// with a given piece of its message. The byte patterns they search for depend on the writer's
// layout and on the order and values of the fixture records, so a change to either can leave
// replace_once without a match.
std::string read_data_file(const std::string& name) {
  std::ifstream in(std::string(CADENCE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  // Copies the whole file in binary, NUL bytes included. A file that did not open leaves the text
  // empty.
  text << in.rdbuf();
  return text.str();
}

TEST(SaveFile, RoundTripsUnicodeEmptyAndLargeRecords) {
  const std::vector<SaveFile> saves = testing::fixture_saves();
  // The writer's output must be a fixed point: reading it and writing it again gives the same
  // bytes. That is stricter than comparing records, since it also covers the order of entries and
  // how strings are stored.
  const std::string bytes = write_saves(saves);
  EXPECT_EQ(read_saves(bytes), saves);
  EXPECT_EQ(write_saves(read_saves(bytes)), bytes);  // nothing is lost or reordered
  // No records still make a proper file. Zero bytes are something else, and the damage cases
  // expect an error for them.
  EXPECT_TRUE(read_saves(write_saves({})).empty());

  SaveFile odd;
  // NaN is unequal to itself, so a record holding it cannot be compared with == as the fixtures
  // are; each member is looked at alone.
  odd.time_played = std::numeric_limits<float>::quiet_NaN();
  // Three kinds of bad UTF-8. C3 lacks its continuation byte, so it becomes one U+FFFD and the
  // 0x28 after it stays as "(". The surrogate ED A0 80 becomes three replacements, and the cut E2
  // 82 at the end becomes one.
  odd.log_text = "bad \xC3\x28 and \xED\xA0\x80 and cut \xE2\x82";
  const SaveFile back = read_saves(write_saves({odd})).at(0);
  EXPECT_TRUE(std::isnan(back.time_played));
  EXPECT_EQ(back.log_text, "bad \xEF\xBF\xBD( and \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD and cut \xEF\xBF\xBD");
}

TEST(SaveFile, WritesAFileAtomicallyAndReadsItBack) {
  // The process number in the name keeps test runs that share the temporary folder from writing to
  // the same file.
  const auto path =
      std::filesystem::path(::testing::TempDir()) / ("saved_games_" + std::to_string(::getpid()) + ".gd");
  write_saves_file(path, testing::fixture_saves());
  EXPECT_EQ(read_saves_file(path), testing::fixture_saves());
  std::filesystem::remove(path);
  // A missing file is an error of its own, not an empty list of saves. A caller that wants to
  // treat it as "no saves yet" must check for the file first.
  EXPECT_THROW(read_saves_file(path), FormatError);
  try {
    read_saves_file(::testing::TempDir());
    ADD_FAILURE() << "read a folder as saves";
  } catch (const FormatError& e) {
    // The message is checked too, so that a folder is named as the cause and not reported as an
    // empty or damaged file.
    EXPECT_NE(std::string(e.what()).find("is a directory"), std::string::npos) << e.what();
  }
}

TEST(SaveFile, RefusesWhatTheRuntimeCouldNotRebuild) {
  SaveFile twice;
  // Members of this type are lists of pairs, so they can hold a key twice, while a .NET dictionary
  // cannot. The writer has to check this before it gives out any bytes.
  twice.saved_string_stats = {{"name", "a"}, {"name", "b"}};
  EXPECT_THROW(write_saves({twice}), FormatError);
  SaveFile late;
  // One tick past the last allowed value. The large fixture record uses exactly
  // save_time_max_ticks and must be accepted, so the two together fix the limit.
  late.time_saved.ticks = save_time_max_ticks + 1;
  EXPECT_THROW(write_saves({late}), FormatError);
}

// A file the runtime's BinaryFormatter wrote (under Mono) from records it read from one of ours
// plus one it made itself: null strings and lists, a map with a removed key, shared strings.
TEST(SaveFile, ReadsAFileTheRuntimeWrote) {
  const std::vector<SaveFile> read = read_saves(read_data_file("mono_saves.gd"));
  const std::vector<SaveFile> expected = saves_from_json(read_data_file("mono_saves.json"), "mono_saves.json");
  // ASSERT, because the lines below index record 2 and must not run on a shorter list.
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read, expected);
  // A .NET Dictionary gives the slot of a removed key to the next key added. Entries are read in
  // slot order, so this later key comes first.
  EXPECT_EQ(read[2].log_categories.front().first, "reuses the free slot");
  EXPECT_EQ(read[2].saved_items.size(), 600u);
}

TEST(SaveJson, RoundTripsEveryMember) {
  const std::vector<SaveFile> saves = testing::fixture_saves();
  const std::string json = saves_to_json(saves);
  EXPECT_EQ(saves_from_json(json, "stdin"), saves);
  // Seven fraction digits are exactly one tick, 100 ns, so the text form loses nothing of the
  // time.
  EXPECT_NE(json.find("\"time_saved\": \"2024-02-29T21:45:03.1234567\""), std::string::npos);
  // Widened to double, 0.1f would print as 0.10000000149011612. The comma in the pattern makes
  // sure the number ends after 0.1.
  EXPECT_NE(json.find("\"affection\": 0.1,"), std::string::npos);  // the float's shortest text
  // JSON has no literal for infinity, so the value travels as a string.
  EXPECT_NE(json.find("\"inf\": \"Infinity\""), std::string::npos);

  // Members left out keep their defaults instead of being errors, and the default kind of
  // time_saved is Local.
  const std::vector<SaveFile> sparse = saves_from_json(R"([{"current_scene":"S"}])", "stdin");
  ASSERT_EQ(sparse.size(), 1u);
  EXPECT_EQ(sparse[0].current_scene, "S");
  EXPECT_EQ(sparse[0].time_saved.kind, DateTimeKind::Local);
}

TEST(SaveJson, MistakesAreErrorsThatSayWhere) {
  // Each pair is a text and a piece its error must contain, mostly the path to the bad value, with
  // list positions counted from 0. Several sit just past a limit: 2147483648 is one more than a
  // 32-bit int holds, 2023 has no 29 February, and 1e39 is a valid double but exceeds the largest
  // float, about 3.4e38. -1e400 does not even fit a double, so it is refused as JSON and has no
  // path. Repeated keys are errors both among a record's members and inside a map.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "(top)"},
      {R"([{"current_scene":1}])", "[0].current_scene"},
      {R"([{"curent_scene":"x"}])", "[0].curent_scene"},
      {R"([{"current_conv_node":2147483648}])", "[0].current_conv_node"},
      {R"([{"current_conv_node":1.5}])", "[0].current_conv_node"},
      {R"([{"time_saved":"2023-02-29T00:00:00"}])", "[0].time_saved"},
      {R"([{"time_saved":"2023-01-01 00:00:00"}])", "[0].time_saved"},
      {R"([{"time_saved_kind":"Mars"}])", "[0].time_saved_kind"},
      {R"([{"time_played":1e39}])", "[0].time_played"},
      {R"([{"saved_items":["a",2]}])", "[0].saved_items[1]"},
      {R"([{"saved_boolean_stats":{"a":1}}])", "[0].saved_boolean_stats.a"},
      {R"([{"log_categories":[]}])", "[0].log_categories"},
      {R"([{"current_scene":"a","current_scene":"b"}])", "[0]: the key \"current_scene\" appears twice"},
      {R"([{}, {"saved_numbered_stats":{"a":1,"b":2,"a":3}}])", "[1].saved_numbered_stats: the key \"a\""},
      {R"([{"saved_items":[]}, {"saved_string_stats":{"x":"1"}}, {"log_categories":{"y":"","y":""}}])",
       "[2].log_categories: the key \"y\""},
      {R"([{)", "not valid JSON"},
      {R"([{"time_played":-1e400}])", "not valid JSON"},
  };
  for (const auto& [json, where] : cases) {
    try {
      saves_from_json(json, "stdin");
      ADD_FAILURE() << "accepted " << json;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
    }
  }
}

TEST(SaveTicks, CalendarTextBothWays) {
  // Ticks count 100 ns steps from the start of year 1. The 719162 days up to 1970 times
  // 864000000000 ticks a day give 621355968000000000. The first and third cases are the two ends
  // of the range.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0001-01-01T00:00:00.0000000"},
      {621355968000000000, "1970-01-01T00:00:00.0000000"},
      {save_time_max_ticks, "9999-12-31T23:59:59.9999999"},
      {638448399031234567, "2024-02-29T21:45:03.1234567"},
  };
  for (const auto& [ticks, text] : cases) {
    EXPECT_EQ(format_save_ticks(ticks), text);
    // Starts at a value no case expects; with 0, a parser that returned true without storing
    // anything would pass the first case.
    std::int64_t back = -1;
    EXPECT_TRUE(parse_save_ticks(text, back));
    EXPECT_EQ(back, ticks);
  }
  std::int64_t ticks = 0;
  EXPECT_TRUE(parse_save_ticks("2024-02-29T21:45:03.5", ticks));
  // A short fraction is filled up with zeros on the right: ".5" is half a second, 5000000 of its
  // 10000000 ticks, not 5 ticks.
  EXPECT_EQ(ticks % 10000000, 5000000);
  // Days, months, years and hours out of range, then a point without digits, more digits than a
  // tick can hold, and a zone letter. The zone is kept apart as the kind, so the text may not
  // carry one.
  for (const char* bad : {"", "2024-02-30T00:00:00", "2024-13-01T00:00:00", "0000-01-01T00:00:00",
                          "2024-01-01T24:00:00", "2024-01-01T00:00:00.", "2024-01-01T00:00:00.12345678",
                          "2024-01-01T00:00:00Z"})
    EXPECT_FALSE(parse_save_ticks(bad, ticks)) << bad;
  const SaveTime now = save_time_local(std::chrono::system_clock::now());
  EXPECT_EQ(now.kind, DateTimeKind::Local);
  EXPECT_GT(now.ticks, 638000000000000000);  // after 2022
  // A given moment reads as that moment's local calendar time, to the tick.
  const auto moment = std::chrono::sys_days{std::chrono::year{2024} / 7 / 1} + std::chrono::hours{12} +
                      std::chrono::milliseconds{250};
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  char expected[32];
  // strftime knows no fractions, so the 250 ms are written into the format as seven digits. The
  // rest comes from localtime_r, which lets the test hold in whatever time zone the machine uses.
  std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S.2500000", &local);
  EXPECT_EQ(format_save_ticks(save_time_local(moment).ticks), expected);
}

// ---- Damaged files ----------------------------------------------------------------------------

std::string small_file() {
  std::vector<SaveFile> saves = testing::fixture_saves();
  // The tests below read the file again for each byte or each bit, which the large record would
  // make far too slow. Two records remain, and the patterns with le32(2) count on that.
  saves.pop_back();  // without the large record
  return write_saves(saves);
}

// Changes the first match only. It returns void because ASSERT_NE needs that; a missing pattern
// marks the test failed but leaves just this function, and the caller goes on with unchanged
// bytes.
void replace_once(std::string& bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, from.size(), to);
}

// Copies the int as it lies in memory, so the low byte comes first only on a little-endian host:
// there le32(2) is 02 00 00 00.
std::string le32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(SaveFileDamage, EveryTruncationIsAnError) {
  const std::string bytes = small_file();
  // Stops one byte short of the full size, so each proper prefix must be refused, the empty one
  // included.
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_THROW(read_saves(std::string_view(bytes).substr(0, n)), FormatError) << n << " bytes";
}

TEST(SaveFileDamage, EveryFlippedBitIsReadOrRefused) {
  const std::string bytes = small_file();
  int refused = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = bytes;
      // XOR turns over one bit of a fresh copy, so damage never adds up. Both outcomes are fine,
      // but an exception of another type is not caught here and fails the test.
      damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
      try {
        read_saves(damaged);
      } catch (const FormatError&) {
        ++refused;
      }
    }
  }
  // There are eight flips for each byte, so this asks for more than one in eight to be refused and
  // catches a reader that lets nearly everything through.
  EXPECT_GT(refused, static_cast<int>(bytes.size()));  // most flips hit structure, not text
}

TEST(SaveFileDamage, HandMadeDamageGivesAClearError) {
  const std::string good = small_file();
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", "", "empty"});
  cases.push_back({"not a graph", "PK\x03\x04 a zip file", "not a save file"});
  {
    std::string b = good;
    b[9] = 2;  // major version
    cases.push_back({"version", b, "version 2.0"});
  }
  cases.push_back({"stray bytes", good + "x", "stray bytes"});
  {
    std::string b = good;
    b.pop_back();
    cases.push_back({"no end", b, "truncated"});
  }
  {
    // The library's name claims 2 GiB.
    std::string b = good;
    // The length is stored seven bits a byte, low bits first, with the top bit set while more
    // follow, so the single byte 3E grows to five that read 2^31-1. The s suffix matters here and
    // below: without it the literal would end at its first NUL.
    replace_once(b, "\x0C\x02\x00\x00\x00\x3E"s, "\x0C\x02\x00\x00\x00\xFF\xFF\xFF\xFF\x07"s);
    cases.push_back({"huge string", b, "only"});
  }
  {
    std::string b = good;  // the record array claims 2^31-1 slots
    replace_once(b, "\x07\x03\x00\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00"s,
                 "\x07\x03\x00\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\x7F"s);
    // The expected message speaks of a record type, not of the size: the claim alone is not
    // refused, and the error comes from what the reader meets where further slots should be.
    cases.push_back({"huge array", b, "unexpected record type"});
  }
  {
    std::string b = good;  // a run of two billion nulls in an array of four
    // The short null run has a one-byte count, here 2, which with the two references fills the
    // four slots. A count of 2^31-1 needs the form with four bytes, so the leading byte changes as
    // well.
    replace_once(b, "\x09\x05\x00\x00\x00\x0D\x02"s, "\x09\x05\x00\x00\x00\x0E\xFF\xFF\xFF\x7F"s);
    cases.push_back({"huge null run", b, "past the end"});
  }
  {
    std::string b = good;  // the list of saves says it holds three of its four slots
    // The records sit in slots 0 and 1. With a size of 3 the reader also takes slot 2, which is
    // null, and the message counts from 0.
    replace_once(b, "\x09\x03\x00\x00\x00"s + le32(2) + le32(2), "\x09\x03\x00\x00\x00"s + le32(3) + le32(3));
    cases.push_back({"null record", b, "save 2: is null"});
  }
  {
    std::string b = good;
    replace_once(b, "\x09\x03\x00\x00\x00"s + le32(2), "\x09\x03\x00\x00\x00"s + le32(-1));
    cases.push_back({"negative size", b, "negative size"});
  }
  {
    std::string b = good;  // the first record refers to an object the file never holds
    // Setting the second byte turns reference 4 into 260 (0x0104), a number that no object in this
    // file has.
    replace_once(b, "\x09\x04\x00\x00\x00"s, "\x09\x04\x01\x00\x00"s);
    cases.push_back({"dangling reference", b, "does not hold"});
  }
  {
    std::string b = good;
    // The new name is as long as the old one, so the length stored before it stays right and only
    // the name is wrong. The byte after it keeps the match away from longer names that begin the
    // same way.
    replace_once(b, "Cadence.SaveFile\x11", "Cadence.SaveFilx\x11");
    cases.push_back({"foreign record", b, "is not a Cadence.SaveFile"});
  }
  {
    std::string b = good;
    replace_once(b, "\x08log_text", "\x08log_extr");
    cases.push_back({"unknown member", b, "has a member log_extr"});
  }
  {
    std::string b = good;  // two keys made the same
    // The key gets shorter, so its length byte goes from 8 to 4 with it; otherwise the reader
    // would lose its place before it could see the repeat.
    replace_once(b, "\x08met_mina", "\x04lost");
    cases.push_back({"repeated key", b, "the key \"lost\" twice"});
  }
  for (const Case& c : cases) {
    try {
      read_saves(c.bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// One large record referred to from many slots would make a small file expand into gigabytes.
TEST(SaveFileDamage, SharedReferencesCannotBlowUpMemory) {
  SaveFile big;
  // 1 MiB of text in one record, which each further reference repeats in memory at a cost of five
  // bytes in the file.
  big.log_text.assign(1 << 20, 'x');
  const std::string one = write_saves({big});
  // The list of saves made to hold `n` references to its one record.
  auto spread = [&](int n) {
    std::string bytes = one;
    std::string refs;
    for (int i = 0; i < n; ++i) refs += "\x09\x04\x00\x00\x00"s;
    // Three places must agree on n: the array's length, the slots themselves and the size the list
    // states. If one were missed, the reader would stop at the mismatch and never reach the limit
    // under test.
    replace_once(bytes, "\x07\x03\x00\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00"s,
                 "\x07\x03\x00\x00\x00\x00\x01\x00\x00\x00"s + le32(n));
    // The one reference and its run of three nulls filled the four slots; n references now take
    // their place.
    replace_once(bytes, "\x09\x04\x00\x00\x00\x0D\x03"s, refs);
    replace_once(bytes, "\x09\x03\x00\x00\x00"s + le32(1) + le32(1), "\x09\x03\x00\x00\x00"s + le32(n) + le32(n));
    return bytes;
  };
  // Sharing is legal: a few references read as copies of the record.
  const std::vector<SaveFile> four = read_saves(spread(4));
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[3], big);
  try {
    // 64 references add about 320 bytes to the file but would ask for 64 MiB of text. The message
    // is checked so that another error cannot pass for the limit.
    read_saves(spread(64));
    ADD_FAILURE() << "accepted";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("more data than a file of this size can hold"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace cadence::formats
