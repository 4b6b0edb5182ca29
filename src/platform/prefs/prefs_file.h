#pragma once
// prefs.json's bytes, apart from the file system: the store reads and writes through these, and tests
// and the fuzz target feed them any bytes at all, with no frame loop and no data directory.
#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/prefs.h"

namespace platform {

// A preference file holds a few keys; anything near this size is not one of ours, and reading it would
// stall the start.
constexpr std::size_t kMaxPrefsFileBytes = 1024 * 1024;
// Values are flat; this leaves room for whatever a newer version might nest, while a copy of the
// kept entries can never exhaust the stack.
constexpr int kMaxPrefsDepth = 64;

struct PrefsFile {
    Prefs::Values values;
    // Entries that are neither 32-bit integers nor strings, kept to be written back as they were.
    nlohmann::json unreadable = nlohmann::json::object();
    // One log line for each entry that was skipped.
    std::vector<std::string> notes;
    // Why the file as a whole cannot be used ("not valid JSON (...)"); empty when it can.
    std::string damage;
};

// Never throws: every failure is in `damage`.
PrefsFile ParsePrefsFile(std::string_view bytes);

// The file's text for these entries, or an empty string when it would be larger than
// kMaxPrefsFileBytes (the loader would refuse it, so it must not be written).
std::string PrefsFileText(const Prefs::Values& values, const nlohmann::json& unreadable);
// The same into `out`, reusing its storage; false (and `out` empty) when the text would be too large.
bool BuildPrefsFileText(const Prefs::Values& values, const nlohmann::json& unreadable, std::string& out);

// Creates a new, uniquely named temporary file in `dir` for a save, closed on exec so that a program
// the game starts later (a URL opener) never holds it. Returns its descriptor and sets `path`, or
// returns -1 with errno set.
int CreatePrefsTempFile(const std::filesystem::path& dir, std::string& path);

}  // namespace platform
