#pragma once
// The persistent key-value preference store: one JSON file, prefs.json, in the data directory.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// One store for the process. The game reads and writes through the static API; the runtime opens it
// on the data directory, ticks it every frame and closes it at quit.
//
// The file is replaced atomically (temporary file, fsync, rename, fsync of the directory) on a thread of
// the store's own, so that no frame waits for the disk; a crash
// leaves either the old or the new file. A file that is not a JSON object (or not a regular file,
// larger than 1 MB, or nested too deep) is moved aside as prefs.json.damaged-N and play goes on from
// defaults; an entry that is neither a 32-bit integer nor a string is ignored with a log line but
// written back untouched, so nothing the user had is lost.
class Prefs {
  public:
    using Value = std::variant<int, std::string>;
    // Looked up by any text without a copy of the key.
    using Values = std::map<std::string, Value, std::less<>>;

    // Reads allocate nothing (GetString's copy aside), so they can be asked every frame.
    static bool HasKey(std::string_view key);
    // A key holding a string reads as the default.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    // A key holding an integer reads as the default.
    static std::string GetString(std::string_view key, const std::string& defaultValue = "");
    // The stored string itself, or null when the key is absent or holds an integer; valid until the
    // store next changes.
    static const std::string* FindString(std::string_view key);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    // Writes now if anything changed since the last write, and waits for the disk. A failed write is
    // logged and the changes stay pending for the next Save or Tick. False when changes are left unsaved.
    static bool Save();
    // The same without waiting: the file is written on the store's own thread, which a frame never
    // waits for. A failure is logged, and seen by SaveFailed, once the write has ended.
    static void StartSave();
    // Waits until every write handed over has ended, and takes in how it went (quit; tests).
    static void WaitForWrites();
    // True while there are changes that the last attempt could not write (or that cannot be written
    // this run at all): what the window tells the player before it closes.
    static bool SaveFailed();
    // Called after every successful write of the file: a backend whose file system is only a copy
    // (the browser's) hands the new file on to where it really lives.
    static void SetOnWritten(std::function<void()> onWritten);

    // Runtime side. Before Open the store lives in memory only; values set then are kept and written
    // to the file once one is open.
    static void Open(const std::filesystem::path& dataDir);  // creates the directory if needed
    // Flushes unsaved changes once about one second (unscaled time) has passed since the first of
    // them, so a value that keeps changing is still written every second.
    static void Tick(float unscaledDeltaTime);
    // Saves and forgets everything (quit, and between tests). False when changes were left unsaved:
    // they are lost, and the run should not end as a success.
    static bool Close();
    // Every readable key, sorted, for the run summary.
    static const Values& All();
    // dataDir/"prefs.json", or empty before Open.
    static std::filesystem::path FilePath();
};

}  // namespace platform
