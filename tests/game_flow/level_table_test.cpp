/*
 * Checks how a JSON level table becomes rows, how a row is found for a level, and which mistakes
 * are refused with what message. Most tests start from one valid document, change a single place
 * and compare the complete error text, so the wording and the path to the faulty field are both
 * fixed here. Gaps between rows are errors, while levels left uncovered above the last row only
 * give a warning. Further tests load real files, to see how errors name them and that warnings
 * reach the log, and the last ones hold the shipped table to limits that keep it playable.
 */
#include "game_flow/level_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/debug.h"
#include "support/level_rows.h"

namespace {

using nlohmann::json;

// A complete, valid row. Still rows leave the sliding speeds at zero and list no easing kinds, which
// is allowed as long as no obstacle slides.
json Row(int minLevel, json maxLevel, bool sliding) {
    // The library reads a brace list as an object when each element is a pair that starts with a
    // string, which is how the nested braces become keys and values. Lists are spelled json::array
    // so that they cannot be taken for objects. `maxLevel` is a json value so that null can stand
    // for an open-ended row.
    return {
        {"MinLevelNumber", minLevel},
        {"MaxLevelNumber", maxLevel},
        {"MinBallSpeed", 8.0},
        {"MaxBallSpeed", 9.5},
        {"BallTurnTime", 0.25},
        {"MinPlatformNumber", 20},
        {"MaxPlatformNumber", 30},
        {"CoinFrequency", 0.4},
        {"MagnetFrequency", 0.03},
        {"ObstacleData",
         {{"MinObstacleZScale", 0.8},
          {"MaxObstacleZScale", 1.2},
          {"ObstacleFrequency", 0.3},
          {"MinObstacleMovingSpeed", sliding ? 2.0 : 0.0},
          {"MaxObstacleMovingSpeed", sliding ? 3.5 : 0.0},
          {"MovingObstacleFrequency", sliding ? 0.25 : 0.0}}},
        {"PlatformSpaceData",
         {{"MinPlatformSpace", 2.0}, {"MaxPlatformSpace", 3.0}, {"SpacingPlatformFrequency", 0.2}}},
        {"GroundColors", json::array({"#FF8000", "#00000080"})},
        {"ObstacleColors", json::array({"#1a2B3c"})},
        {"ObstacleMovingTypes", sliding ? json::array({"EaseInOutQuad", "EaseOutElastic"}) : json::array()},
    };
}

// Four rows: 1..5 still, then 5..10, 10..20 and 20 on with sliding obstacles.
json ValidTable() {
    // The rows join without a gap and the last is open-ended, so this document gives neither error
    // nor warning. Tests refer to rows by index: row 0 is the still one, rows 1 to 3 slide.
    return {
        {"savedLevels", json::array({5, 10, 20})},
        {"levels",
         json::array({Row(1, 5, false), Row(5, 10, true), Row(10, 20, true), Row(20, nullptr, true)})},
    };
}

LevelTable Parse(const json& doc) {
    return ParseLevelTable(doc.dump(), "levels.json");
}

// Takes text instead of a json value so that malformed documents can be passed too. An accepted
// document returns a marker that matches no real message, so a missing refusal shows up as a plain
// text difference; any other exception type escapes and fails the test.
std::string ErrorOf(const std::string& text, int emptyPlatformNumber = 3) {
    try {
        ParseLevelTable(text, "levels.json", emptyPlatformNumber);
    } catch (const LevelTableError& error) {
        return error.what();
    }
    return "(no error)";
}

// Leaves everything but the bounds at its default, as the lookup cases below differ only in those.
LevelData Range(int minLevel, int maxLevel) {
    LevelData row;
    row.MinLevelNumber = minLevel;
    row.MaxLevelNumber = maxLevel;
    return row;
}

TEST(LevelTable, ParsesEveryField) {
    json doc = ValidTable();
    doc["levels"][1]["MaxPlatformNumber"] = 20;  // equal bounds are allowed: the level has 20 tiles
    const LevelTable table = Parse(doc);

    EXPECT_EQ(table.savedLevels, (std::vector<int>{5, 10, 20}));
    EXPECT_TRUE(table.warnings.empty());
    ASSERT_EQ(table.levels.size(), 4u);

    // Follows the sliding variant of Row(). Hex 80 is 128, so it appears as 128 / 255 both in the
    // green of the first ground colour and in the alpha of the second.
    const LevelData want{
        .MinLevelNumber = 5,
        .MaxLevelNumber = 10,
        .MinBallSpeed = 8.0f,
        .MaxBallSpeed = 9.5f,
        .BallTurnTime = 0.25f,
        .MinPlatformNumber = 20,
        .MaxPlatformNumber = 20,
        .CoinFrequency = 0.4f,
        .MagnetFrequency = 0.03f,
        .ObstacleData = {.MinObstacleZScale = 0.8f,
                         .MaxObstacleZScale = 1.2f,
                         .ObstacleFrequency = 0.3f,
                         .MinObstacleMovingSpeed = 2.0f,
                         .MaxObstacleMovingSpeed = 3.5f,
                         .MovingObstacleFrequency = 0.25f},
        .PlatformSpaceData = {.MinPlatformSpace = 2.0f,
                              .MaxPlatformSpace = 3.0f,
                              .SpacingPlatformFrequency = 0.2f},
        // "#FF8000": alpha defaults to 1; "#1a2B3c": hex digits in either case.
        .GroundColors = Colors({{1.0f, 128 / 255.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 128 / 255.0f}}),
        .ObstacleColors = Colors({{0x1a / 255.0f, 0x2b / 255.0f, 0x3c / 255.0f, 1.0f}}),
        .ObstacleMovingTypes = std::make_shared<const std::vector<LerpType>>(
            std::vector<LerpType>{LerpType::EaseInOutQuad, LerpType::EaseOutElastic}),
    };
    ExpectSameRow(table.levels[1], want);

    // An empty list in the document gives a pointer to an empty vector, not a null pointer, so
    // readers of a still row may follow it.
    ASSERT_TRUE(table.levels[0].ObstacleMovingTypes);
    EXPECT_TRUE(table.levels[0].ObstacleMovingTypes->empty());
    EXPECT_EQ(table.levels[3].MaxLevelNumber, INT32_MAX);  // null: open-ended
}

TEST(LevelTable, FindLevelRowTakesTheFirstRowThatCovers) {
    struct Case {
        const char* name;
        std::vector<LevelData> rows;
        int level;
        int expectedRow;  // -1: none
    };
    const std::vector<LevelData> adjoining = {Range(1, 5), Range(5, 10)};
    const std::vector<LevelData> overlapping = {Range(1, 10), Range(3, 6)};
    // With rows 1..5 and 5..10, level 4 gives row 0, level 5 gives row 1 and level 10 gives none.
    // In the overlap both rows cover 3 and 4, and the one listed first is taken, not the narrower
    // one.
    const Case cases[] = {
        {"below the upper bound", adjoining, 4, 0},
        {"upper bound excluded", adjoining, 5, 1},
        {"last level of the last row", adjoining, 9, 1},
        {"above every row", adjoining, 10, -1},
        {"level 0 with rows from 1", adjoining, 0, -1},
        {"level 0 with a row from 0", {Range(0, 2)}, 0, 0},
        {"overlap: earlier row wins", overlapping, 4, 0},
        {"overlap: start of the later row", overlapping, 3, 0},
        {"open-ended row", {Range(1, 5), Range(5, INT32_MAX)}, 1000000, 1},
        {"no rows", {}, 1, -1},
    };
    for (const Case& c : cases) {
        const LevelData* row = FindLevelRow(c.rows, c.level);
        if (c.expectedRow < 0) {
            EXPECT_EQ(row, nullptr) << c.name;
        } else {
            // Compares addresses, not contents: the result points into the vector that was passed
            // in, so it is valid only as long as that vector lives and is not resized.
            EXPECT_EQ(row, &c.rows[static_cast<std::size_t>(c.expectedRow)]) << c.name;
        }
    }
}

TEST(LevelTable, RefusesBadValuesNamingTheField) {
    struct Case {
        // A JSON pointer to the place to change. Its last part may be a key that does not exist
        // yet, which is how the unknown-key cases add theirs.
        const char* pointer;
        json value;
        // The message without the "levels.json: " prefix, which the loop adds.
        const char* expected;
        // Removes the key instead of setting it; `value` is then not used. This differs from
        // setting null: a null CoinFrequency "must be a number", while an absent BallTurnTime is
        // "missing".
        bool remove = false;
    };
    // Several cases break two rules at once and so fix which is reported first. A MaxBallSpeed of
    // -2 is also below the minimum of 8, yet the message names the allowed range. Likewise 3e38
    // still fits a float and fails the limit of 50, while 1e39 does not fit and is "out of range".
    const Case cases[] = {
        // Colours and easing kinds that a chosen row must have.
        {"/levels/0/GroundColors", json::array(), "levels[0].GroundColors: must hold at least one colour"},
        {"/levels/2/ObstacleColors", json::array(),
         "levels[2].ObstacleColors: must hold at least one colour"},
        {"/levels/1/ObstacleMovingTypes", json::array(),
         "levels[1].ObstacleMovingTypes: must hold at least one easing kind when "
         "ObstacleData.MovingObstacleFrequency is above 0"},
        {"/levels/0/ObstacleData/MovingObstacleFrequency", 0.1,
         "levels[0].ObstacleData.MinObstacleMovingSpeed: must be positive when MovingObstacleFrequency is "
         "above 0"},
        {"/levels/1/ObstacleData/MinObstacleMovingSpeed", -1.0,
         "levels[1].ObstacleData.MinObstacleMovingSpeed: must be at least 0 and at most 50 world units per "
         "second, not -1"},
        {"/levels/1/ObstacleData/MaxObstacleMovingSpeed", 1.5,
         "levels[1].ObstacleData.MaxObstacleMovingSpeed: must not be below MinObstacleMovingSpeed (2)"},
        {"/levels/1/GroundColors/1", "#12345",
         "levels[1].GroundColors[1]: must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"/levels/1/GroundColors/0", "#GG0000",
         "levels[1].GroundColors[0]: must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"/levels/1/GroundColors/0", "FF0000FF",
         "levels[1].GroundColors[0]: must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"/levels/1/ObstacleColors/0", 16711680,
         "levels[1].ObstacleColors[0]: must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"/levels/2/ObstacleMovingTypes/1", "EaseInOutQaud",
         "levels[2].ObstacleMovingTypes[1]: unknown easing kind \"EaseInOutQaud\""},
        {"/levels/2/ObstacleMovingTypes/0", 3,
         "levels[2].ObstacleMovingTypes[0]: must be the name of an easing kind, e.g. \"EaseInOutQuad\""},
        // Speeds, times and bounds, each within a sane range: a slip of the keyboard must not make a level
        // that never starts or never ends.
        {"/levels/0/MinBallSpeed", 0.0,
         "levels[0].MinBallSpeed: must be above 0 and at most 50 world units per second, not 0"},
        {"/levels/3/MaxBallSpeed", -2.0,
         "levels[3].MaxBallSpeed: must be above 0 and at most 50 world units per second, not -2"},
        {"/levels/3/MaxBallSpeed", 3e38,
         "levels[3].MaxBallSpeed: must be above 0 and at most 50 world units per second, not 3e+38"},
        {"/levels/0/MaxBallSpeed", 50.5,
         "levels[0].MaxBallSpeed: must be above 0 and at most 50 world units per second, not 50.5"},
        {"/levels/3/MaxBallSpeed", 7.5, "levels[3].MaxBallSpeed: must not be below MinBallSpeed (8)"},
        {"/levels/2/BallTurnTime", 0.0,
         "levels[2].BallTurnTime: must be above 0 and at most 5 seconds, not 0"},
        {"/levels/2/BallTurnTime", 2147483647,
         "levels[2].BallTurnTime: must be above 0 and at most 5 seconds, not 2.14748e+09"},
        {"/levels/1/MaxPlatformNumber", 2147483647,
         "levels[1].MaxPlatformNumber: must be at most 10000 tiles, not 2147483647"},
        {"/levels/1/MinPlatformNumber", 10001,
         "levels[1].MinPlatformNumber: must be at most 10000 tiles, not 10001"},
        {"/levels/2/ObstacleData/MaxObstacleZScale", 11,
         "levels[2].ObstacleData.MaxObstacleZScale: must be above 0 and at most 10 times a cell's depth, not "
         "11"},
        {"/levels/2/ObstacleData/MaxObstacleMovingSpeed", 1e9,
         "levels[2].ObstacleData.MaxObstacleMovingSpeed: must be at least 0 and at most 50 world units per "
         "second, not 1e+09"},
        {"/levels/2/PlatformSpaceData/MaxPlatformSpace", 3e38,
         "levels[2].PlatformSpaceData.MaxPlatformSpace: must be at least 0 and at most 50 world units, not "
         "3e+38"},
        {"/levels/1/MaxLevelNumber", 5, "levels[1].MaxLevelNumber: must be above MinLevelNumber (5)"},
        {"/levels/1/MinPlatformNumber", 3,
         "levels[1].MinPlatformNumber: must be above 3, the number of empty start tiles"},
        {"/levels/1/MaxPlatformNumber", 19,
         "levels[1].MaxPlatformNumber: must not be below MinPlatformNumber (20)"},
        {"/levels/0/ObstacleData/MinObstacleZScale", 0.0,
         "levels[0].ObstacleData.MinObstacleZScale: must be above 0 and at most 10 times a cell's depth, not "
         "0"},
        {"/levels/0/ObstacleData/MaxObstacleZScale", 0.5,
         "levels[0].ObstacleData.MaxObstacleZScale: must not be below MinObstacleZScale (0.8)"},
        {"/levels/0/PlatformSpaceData/MinPlatformSpace", -0.5,
         "levels[0].PlatformSpaceData.MinPlatformSpace: must be at least 0 and at most 50 world units, not "
         "-0.5"},
        {"/levels/0/PlatformSpaceData/MaxPlatformSpace", 1.0,
         "levels[0].PlatformSpaceData.MaxPlatformSpace: must not be below MinPlatformSpace (2)"},
        // Probabilities.
        {"/levels/0/CoinFrequency", 1.5, "levels[0].CoinFrequency: must be between 0 and 1"},
        {"/levels/0/MagnetFrequency", -0.01, "levels[0].MagnetFrequency: must be between 0 and 1"},
        {"/levels/2/ObstacleData/ObstacleFrequency", 1.01,
         "levels[2].ObstacleData.ObstacleFrequency: must be between 0 and 1"},
        {"/levels/2/ObstacleData/MovingObstacleFrequency", 2,
         "levels[2].ObstacleData.MovingObstacleFrequency: must be between 0 and 1"},
        {"/levels/2/PlatformSpaceData/SpacingPlatformFrequency", -1,
         "levels[2].PlatformSpaceData.SpacingPlatformFrequency: must be between 0 and 1"},
        // Types, ranges, unknown and missing keys.
        {"/levels/0/MinBallSpeed", "fast", "levels[0].MinBallSpeed: must be a number"},
        {"/levels/0/CoinFrequency", nullptr, "levels[0].CoinFrequency: must be a number"},
        {"/levels/0/MinLevelNumber", 1.5, "levels[0].MinLevelNumber: must be a whole number"},
        {"/levels/0/MaxLevelNumber", "10", "levels[0].MaxLevelNumber: must be a whole number"},
        {"/levels/0/MinLevelNumber", 3000000000LL, "levels[0].MinLevelNumber: is out of range"},
        {"/levels/0/MinPlatformNumber", -3000000000LL, "levels[0].MinPlatformNumber: is out of range"},
        {"/levels/0/MaxBallSpeed", 1e39, "levels[0].MaxBallSpeed: is out of range"},
        {"/levels/0/ObstacleData", json::array(), "levels[0].ObstacleData: must be an object"},
        {"/levels/0/PlatformSpaceData", 2.0, "levels[0].PlatformSpaceData: must be an object"},
        {"/levels/0/GroundColors", "#FFFFFF", "levels[0].GroundColors: must be an array of colours"},
        {"/levels/0/ObstacleMovingTypes", "Liner",
         "levels[0].ObstacleMovingTypes: must be an array of easing kinds"},
        {"/levels/2/MinBalSpeed", 9.0, "levels[2].MinBalSpeed: unknown key"},
        {"/levels/0/ObstacleData/Frequency", 0.1, "levels[0].ObstacleData.Frequency: unknown key"},
        {"/level", json::array(), "level: unknown key"},
        {"/levels/0/BallTurnTime", nullptr, "levels[0].BallTurnTime: missing", true},
        {"/levels/3/PlatformSpaceData/MaxPlatformSpace", nullptr,
         "levels[3].PlatformSpaceData.MaxPlatformSpace: missing", true},
        {"/savedLevels", nullptr, "savedLevels: missing", true},
        {"/levels", nullptr, "levels: missing", true},
        // The table as a whole.
        {"/levels", json::array(), "levels: must hold at least one row"},
        {"/levels", json::object(), "levels: must be an array of rows"},
        {"/levels/1", 7, "levels[1]: must be an object"},
        {"/savedLevels", "5", "savedLevels: must be an array of level numbers"},
        {"/savedLevels", json::array({5, 5}), "savedLevels[1]: must be above the checkpoint before it (5)"},
        {"/savedLevels", json::array({10, 5}), "savedLevels[1]: must be above the checkpoint before it (10)"},
        {"/savedLevels", json::array({0, 5}), "savedLevels[0]: must be positive"},
        {"/savedLevels", json::array({5, 7.5}), "savedLevels[1]: must be a whole number"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one case's damage cannot cause another case's error.
        json doc = ValidTable();
        const json::json_pointer pointer(c.pointer);
        if (c.remove) {
            // A JSON pointer cannot erase its own target, so the key is removed through the object
            // that holds it.
            doc.at(pointer.parent_pointer()).erase(pointer.back());
        } else {
            doc[pointer] = c.value;
        }
        EXPECT_EQ(ErrorOf(doc.dump()), std::string("levels.json: ") + c.expected)
            << c.pointer << " = " << c.value;
    }
}

TEST(LevelTable, RefusesBrokenDocuments) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    // Rows are dumped with their keys in alphabetical order; PlatformSpaceData comes last, after the
    // arrays and ObstacleData, so a repeat inside it tests that the place is tracked through them.
    std::string repeated = ValidTable().dump();
    std::size_t at = 0;
    // Adding 1 moves past each match so that the next search finds the following row; three rounds
    // end in the third row, levels[2].
    for (int i = 0; i < 3; ++i) at = repeated.find("\"PlatformSpaceData\":{", at) + 1;
    // Inserted right after the opening brace, so the row's own MaxPlatformSpace becomes the second
    // occurrence and is the one refused.
    repeated.insert(repeated.find('{', at) + 1, "\"MaxPlatformSpace\":4,");

    // Columns count from 1. In the stray comma case the third line has four spaces, "10" in
    // columns 5 and 6, a valid comma in 7 and the unexpected one in 8. For numbers beyond double
    // the column is that of the number's first digit, here 19 and 18.
    const Case cases[] = {
        {"not an object", "[1, 2]",
         "levels.json: top level: must be an object with \"savedLevels\" and \"levels\""},
        {"repeated top-level key", R"({"savedLevels": [], "savedLevels": [5], "levels": []})",
         "levels.json: savedLevels: appears more than once"},
        {"repeated key deep in a row", repeated,
         "levels.json: levels[2].PlatformSpaceData.MaxPlatformSpace: appears more than once"},
        {"stray comma", "{\n  \"savedLevels\": [5,\n    10,, 15]\n}",
         "levels.json: line 3 column 8: syntax error while parsing value - unexpected ','; expected '[', "
         "'{', "
         "or a literal"},
        {"empty file", "",
         "levels.json: line 1 column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"number beyond double", "{\n  \"savedLevels\": [1e999]}",
         "levels.json: savedLevels[0]: number 1e999 is out of range (line 2 column 19)"},
        // Huge outside text is quoted by its start only.
        {"huge unknown key", "{\"" + std::string(100000, 'k') + "\": 1}",
         "levels.json: kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk... (100000 bytes): unknown key"},
        {"huge unterminated string", "{\"savedLevels\": [1, \"" + std::string(100000, 's'),
         "levels.json: line 1 column 100022: syntax error while parsing value - invalid string: missing "
         "closing "
         "quote; last read: '\"sssssssssssssssssssssssssssssssssssssss... (100001 bytes)'"},
        {"huge token before what was expected", "{\"savedLevels\" \"" + std::string(100000, 't'),
         "levels.json: line 1 column 100017: syntax error while parsing object separator - invalid string: "
         "missing closing quote; last read: '\"ttttttttttttttttttttttttttttttttttttttt... (100001 bytes)'; "
         "expected ':'"},
        {"huge number beyond double", "{\"savedLevels\": [1" + std::string(100000, '0') + "]}",
         "levels.json: savedLevels[0]: number 1000000000000000000000000000000000000000... (100001 bytes) "
         "is out of range (line 1 column 18)"},
    };
    // Byte counts in the messages are those of the whole quoted piece: an opening quote and 100000
    // letters make 100001, as do a 1 and 100000 zeros.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.expected) << c.name;
}

// The bound is strict and follows the argument instead of a fixed 3: a minimum of 6 tiles is
// refused with 6 empty start tiles and accepted with 5. The other rows start at 20 tiles, so only
// this row can fail.
TEST(LevelTable, MinPlatformNumberMustExceedTheEmptyStartTiles) {
    json doc = ValidTable();
    doc["levels"][2]["MinPlatformNumber"] = 6;
    doc["levels"][2]["MaxPlatformNumber"] = 8;
    EXPECT_EQ(ErrorOf(doc.dump(), 6),
              "levels.json: levels[2].MinPlatformNumber: must be above 6, the number of empty start tiles");
    EXPECT_EQ(ErrorOf(doc.dump(), 5), "(no error)");
}

TEST(LevelTable, RefusesLevelsNoRowCoversBelowTheLastRowAndWarnsAboveIt) {
    struct Case {
        const char* name;
        // Lower and upper bound of each row in file order; a null upper bound leaves the row
        // open-ended.
        std::vector<std::pair<int, json>> ranges;
        std::string error;  // empty: the table loads
        std::vector<std::string> warnings;
    };
    // Coverage is judged from level 1 up, in level order, but errors name a row by its place in
    // the file. For rows 20 on, 1..3 and 4..20 the missing level is 3, and the row that starts too
    // late is levels[2]. With no row above level 0 there is none to name, so the message names the
    // whole list. With 1..50, 3..6 and 40..60 the reach stays at 50 after the inner row, so 40
    // leaves no gap and the warning starts at 60.
    const Case cases[] = {
        {"gap between rows",
         {{1, 5}, {8, nullptr}},
         "levels.json: levels[1].MinLevelNumber: levels 5 to 7 are covered by no row",
         {}},
        {"single missing level",
         {{1, 5}, {6, nullptr}},
         "levels.json: levels[1].MinLevelNumber: level 5 is covered by no row",
         {}},
        {"late first row",
         {{3, nullptr}},
         "levels.json: levels[0].MinLevelNumber: levels 1 to 2 are covered by no row",
         {}},
        {"gap found in level order, not row order",
         {{20, nullptr}, {1, 3}, {4, 20}},
         "levels.json: levels[2].MinLevelNumber: level 3 is covered by no row",
         {}},
        {"rows below level 1 do not count",
         {{-5, 1}, {2, nullptr}},
         "levels.json: levels[1].MinLevelNumber: level 1 is covered by no row",
         {}},
        {"every row below level 1",
         {{-5, 0}, {0, 1}},
         "levels.json: levels: level 1 is covered by no row",
         {}},
        {"no open-ended row",
         {{1, 5}, {5, 101}},
         "",
         {"levels.json: levels from 101 on are covered by no row"}},
        {"rows out of order", {{10, 20}, {1, 10}, {20, nullptr}}, "", {}},
        {"overlapping rows", {{0, 10}, {3, 6}, {5, nullptr}}, "", {}},
        {"a row inside another",
         {{1, 50}, {3, 6}, {40, 60}},
         "",
         {"levels.json: levels from 60 on are covered by no row"}},
    };
    for (const Case& c : cases) {
        json doc = ValidTable();
        doc["levels"] = json::array();
        for (const auto& [minLevel, maxLevel] : c.ranges)
            doc["levels"].push_back(Row(minLevel, maxLevel, false));
        if (c.error.empty()) {
            // A table that should load but is refused throws out of Parse() and fails the test, so
            // only the warnings need comparing.
            EXPECT_EQ(Parse(doc).warnings, c.warnings) << c.name;
        } else {
            EXPECT_EQ(ErrorOf(doc.dump()), c.error) << c.name;
        }
    }
}

// The depth bound matters because the parser keeps the path to the current place for its messages,
// and that path would grow with each bracket of a hostile or damaged document.
TEST(LevelTable, RefusesDeepNestingWithoutSpendingMemoryOnIt) {
    // 200 000 levels deep: the parse stops at the bound instead of tracking a path per level.
    const std::string deep = "{\"levels\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    const std::string error = ErrorOf(deep);
    // A search with rfind limited to position 0 asks whether the message starts with this text.
    EXPECT_EQ(error.rfind("levels.json: levels", 0), 0u) << error;
    EXPECT_NE(error.find(": nested deeper than 32 levels"), std::string::npos) << error;
    EXPECT_LT(error.size(), 200u) << "the message quotes only the start of the path";
    // A top level that is not an object is an error of its own, but the depth bound is met first,
    // during the parse. The path then has 32 parts of three characters, "[0]", which makes the 96
    // bytes quoted.
    EXPECT_EQ(ErrorOf(std::string(40, '[') + std::string(40, ']')),
              "levels.json: "
              "[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0... (96 "
              "bytes): "
              "nested deeper than 32 levels");
}

// Gives each test a directory of its own for real files and collects what is logged meanwhile. The
// log sink is global, so SetUp() and TearDown() must stay a pair.
class LevelTableFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("level_table_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        platform::Debug::SetEcho(false);
        // The sink holds `this`, so TearDown() has to replace it before the fixture is destroyed;
        // otherwise a later log line would write to a dead vector.
        platform::Debug::SetSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        platform::Debug::SetSink({});
        platform::Debug::SetEcho(true);
        std::filesystem::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of this
        // statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path dir_;
    std::vector<std::string> log_;
};

TEST_F(LevelTableFile, LogsWarningsAndNamesTheFileInErrors) {
    json gappy = ValidTable();
    // Closes the open-ended last row at 50, which leaves the table loadable but with one warning.
    gappy["levels"][3]["MaxLevelNumber"] = 50;
    const LevelTable table = LoadLevelTable(Write("levels.json", gappy.dump()));
    const std::vector<std::string> expected = {"levels.json: levels from 50 on are covered by no row"};
    EXPECT_EQ(table.warnings, expected);
    // The same text is both returned and logged, and the exact comparison also shows that it is
    // logged once and that nothing else is.
    EXPECT_EQ(log_, expected);

    json bad = ValidTable();
    bad["levels"][1]["CoinFrequency"] = 2;
    try {
        LoadLevelTable(Write("tuning.json", bad.dump()));
        // Reached only when the load did not throw; without it an accepted file would let the test
        // pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const LevelTableError& error) {
        // Only the file's own name starts the message, not its directory, and it is the name
        // passed in, not a fixed "levels.json".
        EXPECT_STREQ(error.what(), "tuning.json: levels[1].CoinFrequency: must be between 0 and 1");
    }

    const std::string missing = (dir_ / "absent.json").string();
    try {
        LoadLevelTable(missing);
        ADD_FAILURE() << "no error";
    } catch (const LevelTableError& error) {
        // For a file that cannot be opened, the system's reason follows the name and the full path
        // is added at the end, since the name alone would not tell which directory was searched.
        EXPECT_EQ(std::string(error.what()),
                  "absent.json: cannot be opened: No such file or directory (" + missing + ")");
    }
}

// WCAG contrast ratio of two colours (1 to 21), by relative luminance.
double Contrast(const platform::Color& a, const platform::Color& b) {
    auto luminance = [](const platform::Color& c) {
        // Turns a stored sRGB channel into linear light: a straight segment for very dark values
        // and a power curve above it. Luminance may only be summed from linear values. Alpha plays
        // no part.
        auto linear = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ShippedLevelTable, LoadsCleanlyAndCoversEveryLevel) {
    const LevelTable table = LoadLevelTable(TUMBLERON_ASSET_DIR "/levels.json");
    EXPECT_TRUE(table.warnings.empty()) << ::testing::PrintToString(table.warnings);
    // Must stop the test when it fails, as back() on an empty vector is undefined.
    ASSERT_FALSE(table.levels.empty());
    // Stricter than the parser, which accepts rows in any order: in the shipped table the
    // open-ended row also has to be the last one listed.
    EXPECT_EQ(table.levels.back().MaxLevelNumber, INT32_MAX);
    for (int level = 1; level <= 1000; ++level)
        ASSERT_NE(FindLevelRow(table.levels, level), nullptr) << level;
    // A game over sends the player back to a checkpoint, so each of these levels needs a row of
    // its own accord, including any above the 1000 tried before.
    for (int level : table.savedLevels) EXPECT_NE(FindLevelRow(table.levels, level), nullptr) << level;
}

// Limits on tuning that the parser does not enforce: a table may load without a complaint and
// still be too fast, too short or too hard to read. Whoever edits the shipped numbers has to stay
// within these bounds or change them here on purpose.
TEST(ShippedLevelTable, StaysPlayable) {
    const LevelTable table = LoadLevelTable(TUMBLERON_ASSET_DIR "/levels.json");
    const LevelData* first = FindLevelRow(table.levels, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PlatformSpaceData.SpacingPlatformFrequency, 0.0f) << "no gaps in the first level";
    EXPECT_EQ(first->ObstacleData.MovingObstacleFrequency, 0.0f) << "no sliding obstacles in the first level";

    for (const LevelData& row : table.levels) {
        SCOPED_TRACE("row from level " + std::to_string(row.MinLevelNumber));
        EXPECT_LE(row.MaxBallSpeed, 25.0f);
        // The start places nine tiles at once, so a level of 12 still has three to add while the
        // ball rolls.
        EXPECT_GE(row.MinPlatformNumber, 12);
        // With a frequency of 0 no gap is ever made, so the widths of such a row are not held to
        // the limits.
        if (row.PlatformSpaceData.SpacingPlatformFrequency > 0.0f) {
            // Short enough to jump at any speed of the row, long enough to read as a gap.
            EXPECT_GE(row.PlatformSpaceData.MinPlatformSpace, 1.5f);
            EXPECT_LE(row.PlatformSpaceData.MaxPlatformSpace, 4.5f);
        }
        // Any ground colour may meet any obstacle colour: each pair must stand apart.
        for (const platform::Color& ground : *row.GroundColors) {
            for (const platform::Color& obstacle : *row.ObstacleColors) {
                // A ratio of 3 is the WCAG minimum for graphical objects. Ground and obstacle
                // colours are drawn independently of each other, so one weak pair in a row is
                // enough to spoil some attempts.
                EXPECT_GE(Contrast(ground, obstacle), 3.0)
                    << "ground " << ground.r << "," << ground.g << "," << ground.b << " obstacle "
                    << obstacle.r << "," << obstacle.g << "," << obstacle.b;
            }
        }
    }
}

}  // namespace
