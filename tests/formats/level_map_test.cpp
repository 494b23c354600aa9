// Level map files: the compact layout written in field order, tolerant reading, clear errors.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "formats/format_error.h"
#include "formats/level_map.h"

namespace cadence::formats {
namespace {

TEST(LevelMap, WritesCompactJsonInFieldOrder) {
  LevelModel level;
  EXPECT_EQ(write_level(level), R"({"blockList":[]})");
  level.blockList = {{BlockModel::Type::MStart, {}}, {BlockModel::Type::Empty, {}}};
  EXPECT_EQ(write_level(level), R"({"blockList":[{"type":14,"enemys":[]},{"type":15,"enemys":[]}]})");

  // Whole floats are written without a fraction, so -2 stays "-2" while 1.5 keeps its digits.
  level.blockList[1].enemys.push_back({{1.5f, -2, 0}, {0, 90, 0}, {1, 1, 1}});
  EXPECT_EQ(write_level(level),
            R"({"blockList":[{"type":14,"enemys":[]},{"type":15,"enemys":[{"position":{"x":1.5,"y":-2,"z":0},)"
            R"("rotation":{"x":0,"y":90,"z":0},"scale":{"x":1,"y":1,"z":1}}]}]})");
}

TEST(LevelMap, ReadsBackWhatItWritesAndToleratesWhitespace) {
  LevelModel level;
  // The comparison is exact, so the text needs enough digits to restore 0.1f and 1e-7f to the same
  // floats. -3e20f is a whole number too large for a 64-bit integer.
  level.blockList = {{BlockModel::Type::DK, {}}, {BlockModel::Type::SN1, {{{0.1f, 1e-7f, -3e20f}, {}, {2, 2, 2}}}}};
  EXPECT_EQ(read_level(write_level(level), "map"), level);

  const LevelModel spaced = read_level("{ \"blockList\" : [\n  { \"type\" : 16 ,\t\"enemys\" : [ ] }\r\n] }\n", "map");
  ASSERT_EQ(spaced.blockList.size(), 1u);
  EXPECT_EQ(spaced.blockList[0].type, BlockModel::Type::End);

  // Missing members keep their defaults; members the format does not know are ignored.
  const LevelModel sparse = read_level(R"({"blockList":[{"type":3},{"enemys":[{"scale":{"y":2}}]}],"author":"x"})", "map");
  ASSERT_EQ(sparse.blockList.size(), 2u);
  EXPECT_EQ(sparse.blockList[0].type, BlockModel::Type::DSK);
  // The second block has no type and falls back to DK.
  EXPECT_EQ(sparse.blockList[1].type, BlockModel::Type::DK);
  // Only y was given; x and z default to 0, not to a scale of 1.
  EXPECT_EQ(sparse.blockList[1].enemys.at(0).scale, (MapVector3{0, 2, 0}));
}

TEST(LevelMap, DamagedOrUnknownContentIsAnErrorThatSaysWhere) {
  struct Case {
    const char* json;
    const char* where;
  };
  // Several numbers would pass if converted carelessly: 18446744073709551615 wraps to -1 as a
  // signed 64-bit value, and 14.5 truncates to the valid type 14. 1e39 fits a double but not a
  // float, so the error names the member. 1e400 does not even fit a double, so the JSON parser
  // refuses it before any member is looked at.
  const Case cases[] = {
      {R"({"blockList":[{"type":18,"enemys":[]}]})", "blockList[0].type"},
      {R"({"blockList":[{"type":-1}]})", "blockList[0].type"},
      {R"({"blockList":[{"type":18446744073709551615}]})", "blockList[0].type"},
      {R"({"blockList":[{"type":14.5}]})", "blockList[0].type"},
      {R"({"blockList":[{"type":"MStart"}]})", "blockList[0].type"},
      {R"({"blockList":{}})", "blockList"},
      {R"({"blockList":[{"type":1},7]})", "blockList[1]"},
      {R"({"blockList":[{"enemys":[{"position":{"x":"1"}}]}]})", "blockList[0].enemys[0].position.x"},
      {R"({"blockList":[{"enemys":[{"position":{"x":1e39}}]}]})", "blockList[0].enemys[0].position.x"},
      {R"({"blockList":[{"enemys":{}}]})", "blockList[0].enemys"},
      {R"([])", "(top)"},
      {R"({"blockList":[)", "not valid JSON"},
      {R"({"blockList":[{"type":1e400}]})", "not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      read_level(c.json, "Map/Stage1");
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const FormatError& e) {
      // The message must carry the caller's name for the map as well as the place inside it.
      EXPECT_NE(std::string(e.what()).find("Map/Stage1"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }

  // Writing refuses bad values as well: a type outside the known ones, and infinity, which JSON
  // has no number for.
  LevelModel bad;
  bad.blockList = {{static_cast<BlockModel::Type>(40), {}}};
  EXPECT_THROW(write_level(bad), FormatError);
  bad.blockList = {{BlockModel::Type::DK, {{{std::numeric_limits<float>::infinity(), 0, 0}, {}, {}}}}};
  EXPECT_THROW(write_level(bad), FormatError);
}

}  // namespace
}  // namespace cadence::formats
