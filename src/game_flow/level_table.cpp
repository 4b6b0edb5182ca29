/*
 * Turns the JSON level table into LevelData rows and finds the row for a level. LoadLevelTable
 * reads the file and hands its text to ParseLevelTable, where a TableReader parses it and then
 * walks it from the top, checking values as it reads them. The first broken rule throws
 * LevelTableError with the file name and the path of the value, so a caller gets a complete table
 * or none. Coverage of the levels is checked last, because it needs all the rows, and may leave
 * warnings that LoadLevelTable logs.
 */
#include "game_flow/level_table.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/text.h"
#include "platform/data/data_file.h"
#include "platform/device/debug.h"

namespace {

using nlohmann::json;

// Stands for a null MaxLevelNumber. The upper bound is excluded, so such a row matches levels up
// to 2147483646, which is GameManager::MaxLevel. A table that writes 2147483647 itself means the
// same.
constexpr int kOpenEnded = INT32_MAX;

// Sane ranges of the tuning values: wide around any table a designer would write (the shipped one tops
// out near 18 units a second, 4.5 units of gap and 70 tiles), narrow enough that a slip of the keyboard
// (3e38, 2147483647) cannot make a level that never starts or never ends.
constexpr float kMaxBallSpeed = 50.0f;       // world units per second
constexpr float kMaxTurnTime = 5.0f;         // seconds
constexpr int kMaxPlatformNumber = 10'000;   // tiles
constexpr float kMaxObstacleZScale = 10.0f;  // times a cell's depth
constexpr float kMaxObstacleSpeed = 50.0f;   // world units per second
constexpr float kMaxPlatformSpace = 50.0f;   // world units

std::string Join(const std::string& path, const std::string& key) {
    return platform::DataPath(path, key);
}

std::string Index(const std::string& path, std::size_t index) {
    return platform::DataIndex(path, index);
}

// A stream drops trailing zeros, so a limit of 50.0f reads "50" in a message, where std::to_string
// would give "50.000000".
std::string ShowFloat(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Holds only the file name for messages and the empty tile count for one check. Reading changes
// neither, and errors leave by exception, so the returned values need no error state.
class TableReader {
  public:
    TableReader(std::string fileName, int emptyPlatformNumber)
        : fileName_(std::move(fileName)), emptyPlatformNumber_(emptyPlatformNumber) {}

    // Parse errors are rethrown as LevelTableError, so that callers have one type to catch for bad
    // syntax and bad values alike.
    json Parse(const std::string& text) const {
        try {
            return platform::ParseDataJson(text, fileName_);
        } catch (const platform::DataFileError& error) {
            throw LevelTableError(error.what());
        }
    }

    LevelTable Read(const json& root) const {
        const std::string top = "top level";
        if (!root.is_object()) Fail(top, "must be an object with \"savedLevels\" and \"levels\"");
        CheckKeys(root, "", {"savedLevels", "levels"});

        LevelTable table;
        table.savedLevels = ReadSavedLevels(Member(root, "", "savedLevels"), "savedLevels");

        const json& levels = Member(root, "", "levels");
        if (!levels.is_array()) Fail("levels", "must be an array of rows");
        if (levels.empty()) Fail("levels", "must hold at least one row");
        for (std::size_t i = 0; i < levels.size(); ++i) {
            table.levels.push_back(ReadRow(levels[i], Index("levels", i)));
        }
        // Rows may stand in any order and may overlap, so holes between them show only once the
        // last row is read.
        table.warnings = CheckCoverage(table.levels);
        return table;
    }

  private:
    // Being noreturn, it lets the checks go on without an else: code after a failed test is not
    // reached, as in Member, which dereferences the iterator right after testing it.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw LevelTableError(fileName_ + ": " + path + ": " + what);
    }

    // Runs before the members of an object are read, so a slip such as "MinBalSpeed" is reported
    // as an unknown key under its own name, and not as a missing "MinBallSpeed".
    void CheckKeys(const json& object, const std::string& path,
                   std::initializer_list<const char*> known) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool isKnown =
                std::any_of(known.begin(), known.end(), [&](const char* name) { return it.key() == name; });
            if (!isKnown) Fail(Join(path, it.key()), "unknown key");
        }
    }

    // Returns a reference into the parsed document, valid only as long as that document lives. A
    // key holding null counts as present, which is how a null MaxLevelNumber gets through to
    // ReadRow.
    const json& Member(const json& object, const std::string& path, const char* key) const {
        const auto it = object.find(key);
        if (it == object.end()) Fail(Join(path, key), "missing");
        return *it;
    }

    const json& Object(const json& parent, const std::string& parentPath, const char* key,
                       std::initializer_list<const char*> known) const {
        const json& value = Member(parent, parentPath, key);
        const std::string path = Join(parentPath, key);
        if (!value.is_object()) Fail(path, "must be an object");
        CheckKeys(value, path, known);
        return value;
    }

    // Whole numbers are accepted too, so 8 reads as 8.0f.
    float Float(const json& parent, const std::string& parentPath, const char* key) const {
        const json& value = Member(parent, parentPath, key);
        const std::string path = Join(parentPath, key);
        if (!value.is_number()) Fail(path, "must be a number");
        // Narrowing a double beyond float's range is undefined, so test before converting.
        const double wide = value.get<double>();
        // The negated test refuses NaN along with large values. 1e39 fits a double but not a float
        // and stops here, while 3e38 passes and is left to the range checks of the callers.
        if (!(std::fabs(wide) <= static_cast<double>(FLT_MAX))) Fail(path, "is out of range");
        return static_cast<float>(wide);
    }

    // The JSON library keeps non-negative whole numbers as unsigned 64-bit and negative ones as
    // signed, so each kind is compared in its own type before narrowing. Without that, 4294967297
    // could wrap to 1. A value written as 5.0 is a float to the library and is refused.
    int Int(const json& value, const std::string& path) const {
        if (!value.is_number_integer()) Fail(path, "must be a whole number");
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX))
                Fail(path, "is out of range");
        } else {
            const std::int64_t v = value.get<std::int64_t>();
            if (v < INT32_MIN || v > INT32_MAX) Fail(path, "is out of range");
        }
        return value.get<int>();
    }

    int Int(const json& parent, const std::string& parentPath, const char* key) const {
        return Int(Member(parent, parentPath, key), Join(parentPath, key));
    }

    // A value in low..high; `aboveLow` refuses low itself (a speed of 0 never moves the ball).
    void InRange(float value, const std::string& path, float low, bool aboveLow, float high,
                 const char* unit) const {
        // Returns early when the value fits. A turn time of 0 with `aboveLow` set fails 0 > 0 and
        // reads "must be above 0 and at most 5 seconds, not 0".
        if ((aboveLow ? value > low : value >= low) && value <= high) return;
        Fail(path, std::string("must be ") + (aboveLow ? "above " : "at least ") + ShowFloat(low) +
                       " and at most " + ShowFloat(high) + " " + unit + ", not " + ShowFloat(value));
    }

    // Both ends are allowed; a frequency of 0 is how a row leaves out obstacles, coins or magnets.
    void Probability(float value, const std::string& path) const {
        if (value < 0.0f || value > 1.0f) Fail(path, "must be between 0 and 1");
    }

    // Equal values pass, so a row can fix a quantity by giving the same number for both bounds.
    // `minimumName` is the key of the lower bound, quoted in the message.
    void NotBelow(float value, float minimum, const std::string& path, const char* minimumName) const {
        if (value < minimum) {
            Fail(path, std::string("must not be below ") + minimumName + " (" + ShowFloat(minimum) + ")");
        }
    }

    // A lower and an upper bound side by side: each from 0 (excluded when `aboveZero`) up to `high`, the
    // upper one not below the lower.
    void Bounds(const json& object, const std::string& path, const char* minKey, const char* maxKey,
                bool aboveZero, float high, const char* unit, float& min, float& max) const {
        // The lower bound is checked in full before the upper one is read, so a row with both
        // wrong is reported at the lower. The two are compared last: 2 and 1 each pass the range,
        // then the 1 is refused for being below the 2.
        min = Float(object, path, minKey);
        InRange(min, Join(path, minKey), 0.0f, aboveZero, high, unit);
        max = Float(object, path, maxKey);
        InRange(max, Join(path, maxKey), 0.0f, aboveZero, high, unit);
        NotBelow(max, min, Join(path, maxKey), minKey);
    }

    // The result is strictly rising, so it is sorted and free of duplicates: 5, 10, 10 fails at
    // the third item. An empty array is accepted and gives no checkpoints.
    std::vector<int> ReadSavedLevels(const json& value, const std::string& path) const {
        if (!value.is_array()) Fail(path, "must be an array of level numbers");
        std::vector<int> levels;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string itemPath = Index(path, i);
            const int level = Int(value[i], itemPath);
            if (level <= 0) Fail(itemPath, "must be positive");
            if (!levels.empty() && level <= levels.back()) {
                Fail(itemPath,
                     "must be above the checkpoint before it (" + std::to_string(levels.back()) + ")");
            }
            levels.push_back(level);
        }
        return levels;
    }

    // All the keys listed here are also required, so a zero in a finished row was written in the
    // table and is not a default left by an omission. A new tuning value has to be added both to
    // this list and to the reads below.
    LevelData ReadRow(const json& row, const std::string& path) const {
        if (!row.is_object()) Fail(path, "must be an object");
        CheckKeys(
            row, path,
            {"MinLevelNumber", "MaxLevelNumber", "MinBallSpeed", "MaxBallSpeed", "BallTurnTime",
             "MinPlatformNumber", "MaxPlatformNumber", "CoinFrequency", "MagnetFrequency", "ObstacleData",
             "PlatformSpaceData", "GroundColors", "ObstacleColors", "ObstacleMovingTypes"});
        LevelData data;

        data.MinLevelNumber = Int(row, path, "MinLevelNumber");
        const json& maxLevel = Member(row, path, "MaxLevelNumber");
        const std::string maxLevelPath = Join(path, "MaxLevelNumber");
        // Only null opens the range upwards; leaving the key out is still an error.
        data.MaxLevelNumber = maxLevel.is_null() ? kOpenEnded : Int(maxLevel, maxLevelPath);
        // An empty range is a row that can never be chosen: surely not what was meant.
        if (data.MaxLevelNumber <= data.MinLevelNumber) {
            Fail(maxLevelPath, "must be above MinLevelNumber (" + std::to_string(data.MinLevelNumber) + ")");
        }

        const char* const speedUnit = "world units per second";
        data.MinBallSpeed = Float(row, path, "MinBallSpeed");
        InRange(data.MinBallSpeed, Join(path, "MinBallSpeed"), 0.0f, true, kMaxBallSpeed, speedUnit);
        data.MaxBallSpeed = Float(row, path, "MaxBallSpeed");
        InRange(data.MaxBallSpeed, Join(path, "MaxBallSpeed"), 0.0f, true, kMaxBallSpeed, speedUnit);
        NotBelow(data.MaxBallSpeed, data.MinBallSpeed, Join(path, "MaxBallSpeed"), "MinBallSpeed");
        data.BallTurnTime = Float(row, path, "BallTurnTime");
        InRange(data.BallTurnTime, Join(path, "BallTurnTime"), 0.0f, true, kMaxTurnTime, "seconds");

        data.MinPlatformNumber = Int(row, path, "MinPlatformNumber");
        // LayStartPlatforms takes the empty tiles off the count, and the finishing platform is
        // placed by CreateNextPlatform only when it lays the last tile. With 3 empty tiles, a
        // length of 3 would leave 0 and no finish, while 4 leaves one tile that brings the finish
        // with it.
        if (data.MinPlatformNumber <= emptyPlatformNumber_) {
            Fail(Join(path, "MinPlatformNumber"), "must be above " + std::to_string(emptyPlatformNumber_) +
                                                      ", the number of empty start tiles");
        }
        data.MaxPlatformNumber = Int(row, path, "MaxPlatformNumber");
        // Both counts are held to the limit before they are compared, so a huge minimum is
        // reported as too large and not as a maximum that is too small.
        for (const auto& [key, value] :
             {std::pair<const char*, int>{"MinPlatformNumber", data.MinPlatformNumber},
              {"MaxPlatformNumber", data.MaxPlatformNumber}}) {
            if (value > kMaxPlatformNumber) {
                Fail(Join(path, key), "must be at most " + std::to_string(kMaxPlatformNumber) +
                                          " tiles, not " + std::to_string(value));
            }
        }
        if (data.MaxPlatformNumber < data.MinPlatformNumber) {
            Fail(Join(path, "MaxPlatformNumber"),
                 "must not be below MinPlatformNumber (" + std::to_string(data.MinPlatformNumber) + ")");
        }

        data.CoinFrequency = Float(row, path, "CoinFrequency");
        Probability(data.CoinFrequency, Join(path, "CoinFrequency"));
        data.MagnetFrequency = Float(row, path, "MagnetFrequency");
        Probability(data.MagnetFrequency, Join(path, "MagnetFrequency"));

        data.ObstacleData = ReadObstacleData(row, path);
        data.PlatformSpaceData = ReadPlatformSpaceData(row, path);

        data.GroundColors = ReadColors(row, path, "GroundColors");
        data.ObstacleColors = ReadColors(row, path, "ObstacleColors");
        // Needs ObstacleData read above, since whether obstacles can slide decides if the list of
        // easing kinds may be empty.
        data.ObstacleMovingTypes =
            ReadMovingTypes(row, path, data.ObstacleData.MovingObstacleFrequency > 0.0f);
        return data;
    }

    ObstacleData ReadObstacleData(const json& row, const std::string& rowPath) const {
        const json& object =
            Object(row, rowPath, "ObstacleData",
                   {"MinObstacleZScale", "MaxObstacleZScale", "ObstacleFrequency", "MinObstacleMovingSpeed",
                    "MaxObstacleMovingSpeed", "MovingObstacleFrequency"});
        const std::string path = Join(rowPath, "ObstacleData");
        ObstacleData data;
        // Zero is refused for the depth scale, which would make an obstacle flat.
        Bounds(object, path, "MinObstacleZScale", "MaxObstacleZScale", true, kMaxObstacleZScale,
               "times a cell's depth", data.MinObstacleZScale, data.MaxObstacleZScale);
        data.ObstacleFrequency = Float(object, path, "ObstacleFrequency");
        Probability(data.ObstacleFrequency, Join(path, "ObstacleFrequency"));
        const char* const speedUnit = "world units per second";
        data.MinObstacleMovingSpeed = Float(object, path, "MinObstacleMovingSpeed");
        InRange(data.MinObstacleMovingSpeed, Join(path, "MinObstacleMovingSpeed"), 0.0f, false,
                kMaxObstacleSpeed, speedUnit);
        data.MaxObstacleMovingSpeed = Float(object, path, "MaxObstacleMovingSpeed");
        InRange(data.MaxObstacleMovingSpeed, Join(path, "MaxObstacleMovingSpeed"), 0.0f, false,
                kMaxObstacleSpeed, speedUnit);
        data.MovingObstacleFrequency = Float(object, path, "MovingObstacleFrequency");
        Probability(data.MovingObstacleFrequency, Join(path, "MovingObstacleFrequency"));
        // The speeds only matter once obstacles slide; a still obstacle may leave them at zero.
        if (data.MovingObstacleFrequency > 0.0f && !(data.MinObstacleMovingSpeed > 0.0f)) {
            Fail(Join(path, "MinObstacleMovingSpeed"),
                 "must be positive when MovingObstacleFrequency is above 0");
        }
        NotBelow(data.MaxObstacleMovingSpeed, data.MinObstacleMovingSpeed,
                 Join(path, "MaxObstacleMovingSpeed"), "MinObstacleMovingSpeed");
        return data;
    }

    PlatformSpaceData ReadPlatformSpaceData(const json& row, const std::string& rowPath) const {
        const json& object = Object(row, rowPath, "PlatformSpaceData",
                                    {"MinPlatformSpace", "MaxPlatformSpace", "SpacingPlatformFrequency"});
        const std::string path = Join(rowPath, "PlatformSpaceData");
        PlatformSpaceData data;
        // Zero is allowed here, unlike for the depth scale: a gap of 0 just leaves the tile flush
        // with the one before it.
        Bounds(object, path, "MinPlatformSpace", "MaxPlatformSpace", false, kMaxPlatformSpace, "world units",
               data.MinPlatformSpace, data.MaxPlatformSpace);
        data.SpacingPlatformFrequency = Float(object, path, "SpacingPlatformFrequency");
        Probability(data.SpacingPlatformFrequency, Join(path, "SpacingPlatformFrequency"));
        return data;
    }

    // Returns 0 to 15, or -1 for any other character, which ReadColor turns into an error. 'c'
    // gives 2 + 10 = 12, in either case.
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    platform::Color ReadColor(const json& value, const std::string& path) const {
        const char* const expected = "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        if (!value.is_string()) Fail(path, expected);
        const std::string& text = value.get_ref<const std::string&>();
        // The length is tested first, so reading the first character is valid. Lengths 7 and 9
        // mean three or four whole digit pairs after the '#', which keeps text[i + 1] inside the
        // string and `channel` at 3 or below in the loop.
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') Fail(path, expected);
        // Alpha starts at 1, so a colour without the last pair is opaque.
        float channels[4] = {0, 0, 0, 1};
        for (std::size_t i = 1, channel = 0; i < text.size(); i += 2, ++channel) {
            const int high = HexDigit(text[i]);
            const int low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0) Fail(path, expected);
            // Maps 0..255 onto 0..1: "#FF8000" gives 255/255 = 1, 128/255 or about 0.502, and 0.
            channels[channel] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return platform::Color{channels[0], channels[1], channels[2], channels[3]};
    }

    std::shared_ptr<const std::vector<platform::Color>> ReadColors(const json& row,
                                                                   const std::string& rowPath,
                                                                   const char* key) const {
        const json& value = Member(row, rowPath, key);
        const std::string path = Join(rowPath, key);
        if (!value.is_array()) Fail(path, "must be an array of colours");
        // ChooseLevelData draws an index from 0 up to the list's size, so at least one colour has
        // to be there to pick.
        if (value.empty()) Fail(path, "must hold at least one colour");
        std::vector<platform::Color> colors;
        for (std::size_t i = 0; i < value.size(); ++i) colors.push_back(ReadColor(value[i], Index(path, i)));
        return std::make_shared<const std::vector<platform::Color>>(std::move(colors));
    }

    // An empty array is accepted when no obstacle slides. The row then holds a pointer to an empty
    // list, not a null one.
    std::shared_ptr<const std::vector<LerpType>> ReadMovingTypes(const json& row, const std::string& rowPath,
                                                                 bool obstaclesSlide) const {
        const json& value = Member(row, rowPath, "ObstacleMovingTypes");
        const std::string path = Join(rowPath, "ObstacleMovingTypes");
        if (!value.is_array()) Fail(path, "must be an array of easing kinds");
        if (value.empty() && obstaclesSlide) {
            Fail(path,
                 "must hold at least one easing kind when ObstacleData.MovingObstacleFrequency is above 0");
        }
        std::vector<LerpType> types;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string itemPath = Index(path, i);
            if (!value[i].is_string())
                Fail(itemPath, "must be the name of an easing kind, e.g. \"EaseInOutQuad\"");
            const std::string& name = value[i].get_ref<const std::string&>();
            // Only a starting value: an unknown name throws before it could be stored.
            LerpType type = LerpType::Liner;
            if (!LerpTypeFromName(name, type))
                Fail(itemPath, "unknown easing kind \"" + platform::Excerpt(name) + "\"");
            types.push_back(type);
        }
        return std::make_shared<const std::vector<LerpType>>(std::move(types));
    }

    // A level from 1 on that no row covers gives a track of start tiles only: the ball never moves and
    // the level can never be passed. Such a hole below the last row is refused, naming the row after it;
    // levels above every row are the player having passed the whole table, which only warns.
    std::vector<std::string> CheckCoverage(const std::vector<LevelData>& rows) const {
        // One past INT32_MAX, hence the 64-bit type. It lies above any end a row can state as a
        // number, so an open-ended row is told apart from one that stops.
        constexpr std::int64_t kEndless = std::int64_t{INT32_MAX} + 1;
        struct Span {
            std::int64_t first, end;
            std::size_t row;
            // The row index comes last, so that rows with the same range keep their table order
            // and the same table always gives the same message.
            bool operator<(const Span& o) const {
                return std::tie(first, end, row) < std::tie(o.first, o.end, o.row);
            }
        };
        std::vector<Span> spans;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Levels below 1 are not played, so they are cut off: a row from -3 to 5 counts as 1
            // to 5, and one from -3 to 1 becomes empty and is dropped below.
            const std::int64_t first = std::max<std::int64_t>(rows[i].MinLevelNumber, 1);
            const std::int64_t end = rows[i].MaxLevelNumber == kOpenEnded ? kEndless : rows[i].MaxLevelNumber;
            if (end > first) spans.push_back({first, end, i});
        }
        std::sort(spans.begin(), spans.end());

        std::int64_t next = 1;  // first level not yet known to be covered
        // Sweeps the sorted ranges, moving `next` up as they join. With rows 1 to 10, 5 to 20 and
        // 25 onwards it goes from 1 to 10 to 20; then 25 is above 20, and levels 20 to 24 are
        // reported at the third row.
        for (const Span& span : spans) {
            if (span.first > next) {
                const std::int64_t last = span.first - 1;
                Fail(Join(Index("levels", span.row), "MinLevelNumber"),
                     (last == next
                          ? "level " + std::to_string(next) + " is"
                          : "levels " + std::to_string(next) + " to " + std::to_string(last) + " are") +
                         " covered by no row");
            }
            // The maximum matters when a row lies inside an earlier one: after 1 to 20, a row 5 to
            // 10 must leave `next` at 20.
            next = std::max(next, span.end);
        }
        // A kept range ends above 1, so `next` is still 1 only when all rows were dropped, as with
        // a table whose rows end at level 1 or lower.
        if (next == 1) Fail("levels", "level 1 is covered by no row");
        std::vector<std::string> warnings;
        // A table ending at an excluded 51 warns about levels from 51 on; FindLevelRow returns
        // null for those.
        if (next < kEndless) {
            warnings.push_back(fileName_ + ": levels from " + std::to_string(next) +
                               " on are covered by no row");
        }
        return warnings;
    }

    std::string fileName_;
    // Has to match the number of bare tiles the game lays at the start, or the check on
    // MinPlatformNumber tests the wrong limit.
    int emptyPlatformNumber_;
};

}  // namespace

// The parsed document is a temporary that lives until Read returns, which keeps the references
// taken inside it valid; the table holds its own copies. Warnings are left in the table for the
// caller and not logged here.
LevelTable ParseLevelTable(const std::string& jsonText, const std::string& fileName,
                           int emptyPlatformNumber) {
    const TableReader reader(fileName, emptyPlatformNumber);
    return reader.Read(reader.Parse(jsonText));
}

// Only the file read needs translating to LevelTableError, as ParseLevelTable throws that type
// itself. The warnings are logged once the whole table has been accepted.
LevelTable LoadLevelTable(const std::string& path, int emptyPlatformNumber) {
    std::string text;
    try {
        text = platform::ReadDataFile(path);
    } catch (const platform::DataFileError& error) {
        throw LevelTableError(error.what());
    }
    LevelTable table = ParseLevelTable(text, platform::DataFileName(path), emptyPlatformNumber);
    for (const std::string& warning : table.warnings) platform::Debug::Log(warning);
    return table;
}

// The first match in table order wins, so an earlier row decides where two overlap. With rows 1 to
// 10 and 10 to 20, level 10 gets the second. The pointer leads into `rows` and is valid only while
// that vector is unchanged; it is null when no row covers the level, so callers must test it.
const LevelData* FindLevelRow(const std::vector<LevelData>& rows, int level) {
    for (const LevelData& row : rows) {
        if (row.MinLevelNumber <= level && level < row.MaxLevelNumber) return &row;
    }
    return nullptr;
}
