#pragma once
// The level tuning table, loaded from a designer-edited JSON file and validated as a whole, so a bad
// row stops the game at start-up instead of surfacing as a strange level much later.
//
// Format:
//   {
//     "savedLevels": [5, 10, ...],          checkpoint levels, positive and strictly ascending
//     "levels": [ { row }, ... ]            rows are tried in order; the first covering a level wins
//   }
// A row holds every LevelData field under its own name, with "ObstacleData" and "PlatformSpaceData"
// as nested objects, colours as "#RRGGBB" or "#RRGGBBAA" strings and easing kinds by name
// ("EaseInOutQuad"). "MaxLevelNumber": null makes the row open-ended. Every key is required and
// unknown or repeated keys are errors, so a typo cannot silently leave a field at zero. Each value must
// lie in a sane range (the message names the field and the range), and every level from 1 up to the
// last row must be covered by some row.
#include <stdexcept>
#include <string>
#include <vector>

#include "game_flow/level_data.h"

// what() is "file: path.to.field: what is wrong", or "file: line L column C: ..." for broken JSON.
class LevelTableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LevelTable {
    std::vector<int> savedLevels;
    std::vector<LevelData> levels;
    // Levels above every row (the player has passed the whole table); the table is still usable. A level
    // from 1 up to the last row that no row covers is an error.
    std::vector<std::string> warnings;
};

// fileName is only used in messages. emptyPlatformNumber is the count of empty start tiles: a level
// must have more tiles than that or its finishing platform is never laid.
LevelTable ParseLevelTable(const std::string& jsonText, const std::string& fileName,
                           int emptyPlatformNumber = 3);

// Reads and parses the file; messages name its last path component. Warnings also go to the debug log.
LevelTable LoadLevelTable(const std::string& path, int emptyPlatformNumber = 3);

// The first row with MinLevelNumber <= level < MaxLevelNumber (earlier rows win where rows overlap);
// nullptr when none covers the level.
const LevelData* FindLevelRow(const std::vector<LevelData>& rows, int level);
