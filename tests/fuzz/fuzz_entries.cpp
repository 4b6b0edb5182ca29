/*
 * Feeds raw bytes to three parsers and turns a broken rule into a sentence, with an empty string
 * for no fault. The prefs check parses, writes the result out and parses it again, comparing both
 * readings. The level table and script checks accept a refusal through the parser's own error type
 * if its message is well formed, and otherwise test the parsed result against the rules its users
 * rely on. Targets ties each check to a name, so callers can run them all in the same way.
 */
#include "fuzz/fuzz_entries.h"

#include <exception>
#include <string_view>

#include "game_flow/level_table.h"
#include "platform/device/debug.h"
#include "platform/input/script.h"
#include "platform/prefs/prefs_file.h"

namespace fuzz {
namespace {

// An error message quotes only excerpts of what it found; a message this long means a whole input was
// copied into it.
constexpr std::size_t kMaxMessageBytes = 2000;

// A view of the input without a copy: it is not null-terminated and is valid only as long as data
// is.
std::string_view Text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// rfind with position 0 can match only at the very start, so it works as a starts-with test.
// Quoted messages are cut to 200 bytes to keep the fault report itself short.
std::string CheckMessage(const std::string& message, const std::string& prefix) {
    if (message.rfind(prefix, 0) != 0)
        return "the error does not start with '" + prefix + "': " + message.substr(0, 200);
    if (message.size() > kMaxMessageBytes)
        return "the error is " + std::to_string(message.size()) + " bytes long: " + message.substr(0, 200);
    return "";
}

}  // namespace

std::string PrefsFile(const uint8_t* data, std::size_t size) {
    const platform::PrefsFile file = platform::ParsePrefsFile(Text(data, size));
    if (!file.damage.empty()) {
        // Damage and entries exclude each other: a file is either reported as damaged with nothing
        // taken from it, or read with no damage note.
        if (!file.values.empty() || !file.unreadable.empty()) return "a damaged file still gave entries";
        // The note goes into a log line: it quotes the file by an excerpt only.
        if (file.damage.size() > kMaxMessageBytes)
            return "the damage note is " + std::to_string(file.damage.size()) + " bytes long";
        return "";
    }
    // What was read must come back unchanged from the text a save writes: nothing the player had, or a
    // newer version wrote, may be lost or altered.
    const std::string text = platform::PrefsFileText(file.values, file.unreadable);
    // An empty text counts as the writer declining. That is accepted only for input above half of
    // kMaxPrefsFileBytes; at half or below it is a fault.
    if (text.empty())
        return size > platform::kMaxPrefsFileBytes / 2 ? "" : "a small file cannot be written back";
    const platform::PrefsFile again = platform::ParsePrefsFile(text);
    if (!again.damage.empty()) return "the saved text cannot be read back: " + again.damage;
    if (again.values != file.values) return "readable entries changed on the way through a save";
    if (again.unreadable != file.unreadable) return "kept entries changed on the way through a save";
    return "";
}

std::string LevelTable(const uint8_t* data, std::size_t size) {
    ::LevelTable table;
    // Handlers are tried in order, so the parser's own error stands ahead of the general one. It
    // is a proper refusal, while any other standard exception is reported as a fault.
    try {
        table = ParseLevelTable(std::string(Text(data, size)), "levels.json");
    } catch (const LevelTableError& error) {
        return CheckMessage(error.what(), "levels.json: ");
    } catch (const std::exception& error) {
        return std::string("escaped as another exception: ") + error.what();
    }
    if (table.levels.empty()) return "a table without rows was accepted";
    // A level the player can reach from a fresh start must be playable.
    if (FindLevelRow(table.levels, 1) == nullptr) return "level 1 is covered by no row";
    for (const LevelData& row : table.levels) {
        // Equal bounds fail as well: a row from 5 to 5 counts as covering no level.
        if (!(row.MinLevelNumber < row.MaxLevelNumber)) return "a row covers no level";
        if (!row.GroundColors || row.GroundColors->empty() || !row.ObstacleColors ||
            row.ObstacleColors->empty())
            return "a row without colours was accepted";
        // The comparisons are negated so that a NaN, which compares false with everything, would
        // be reported and not slip through.
        if (!(row.MinBallSpeed > 0) || !(row.MaxBallSpeed >= row.MinBallSpeed))
            return "a ball speed out of order";
        if (row.MaxPlatformNumber < row.MinPlatformNumber) return "tile counts out of order";
    }
    // Checkpoints must rise strictly, so a duplicate is a fault too. A list of none or one passes
    // without a comparison.
    for (std::size_t i = 1; i < table.savedLevels.size(); ++i)
        if (table.savedLevels[i] <= table.savedLevels[i - 1]) return "checkpoints out of order";
    return "";
}

std::string Script(const uint8_t* data, std::size_t size) {
    constexpr int kWidth = 540, kHeight = 960;
    std::vector<platform::ScriptEvent> events;
    try {
        events = platform::ParseScript(std::string(Text(data, size)), "fuzz.script", kWidth, kHeight);
    } catch (const platform::ScriptError& error) {
        return CheckMessage(error.what(), "fuzz.script:");
    } catch (const std::exception& error) {
        return std::string("escaped as another exception: ") + error.what();
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const platform::ScriptEvent& e = events[i];
        if (e.frame < 0) return "an event before frame 0";
        // Several events may share a frame; only a step backwards is a fault.
        if (i > 0 && e.frame < events[i - 1].frame) return "events out of frame order";
        // The parser has to replace each tap by other events, so this kind must not appear in its
        // result.
        if (e.kind == platform::ScriptKind::Tap) return "a tap was not expanded";
        // The edges count as on the screen, so x = 540 passes. As above, the negated form also
        // catches a NaN.
        if (!(e.x >= 0 && e.x <= kWidth && e.y >= 0 && e.y <= kHeight)) return "a position off the screen";
        if (e.line < 1) return "an event without its line";
    }
    return "";
}

const std::vector<Target>& Targets() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and is ready even for a caller that runs during static initialization.
    static const std::vector<Target> targets = {
        {"prefs", PrefsFile},
        {"level_table", LevelTable},
        {"script", Script},
    };
    return targets;
}

}  // namespace fuzz
