#include "platform/prefs/prefs.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device/debug.h"
#include "platform/device/trace.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFileName = "prefs.json";
constexpr const char* kTempPrefix = "prefs.json.tmp-";
constexpr const char* kDamagedPrefix = "prefs.json.damaged-";
constexpr float kFlushDelay = 1.0f;

struct Store {
    std::map<std::string, Prefs::Value> values;
    // Entries of the loaded file that are neither 32-bit integers nor strings. They are not readable,
    // but they are written back as they were, so a save never drops something we did not understand.
    json unreadable = json::object();
    fs::path dir;
    bool open = false;
    bool dirty = false;     // changed since the last successful write
    bool writable = true;   // false when a damaged file could not be moved aside
    float sinceChange = 0;  // unscaled seconds since the last change (or failed write)
    std::string lastFailure;
};

Store& S() {
    static Store store;
    return store;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

std::string Quoted(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return false;
        if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return false;
        i += length;
    }
    return true;
}

// The file and the trace are JSON, which cannot carry broken UTF-8 (the writer would throw), so
// such text is stored with replacement characters, the same way for every call that names it.
std::string Utf8(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    return json::parse(Quoted(text)).get<std::string>();
}

std::string KeyOf(const std::string& key) {
    std::string clean = Utf8(key);
    if (clean != key)
        Debug::Log("Prefs: key " + Quoted(clean) + " is not valid UTF-8, replacement characters used");
    return clean;
}

json ToJson(const Prefs::Value& value) {
    if (const int* number = std::get_if<int>(&value)) return *number;
    return std::get<std::string>(value);
}

void Changed(const std::string& key, json value) {
    Store& s = S();
    s.unreadable.erase(key);
    s.dirty = true;
    s.sinceChange = 0;
    Trace::Event("prefs", {{"key", key}, {"value", std::move(value)}});
}

void Set(const std::string& rawKey, Prefs::Value value) {
    const std::string key = KeyOf(rawKey);
    Store& s = S();
    auto it = s.values.find(key);
    if (it != s.values.end() && it->second == value) return;
    json shown = ToJson(value);
    s.values[key] = std::move(value);
    Changed(key, std::move(shown));
}

// Reads the whole file; returns 0 or the errno of the failure.
int ReadAll(const fs::path& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return 0;
}

// Gives the damaged file the first free name prefs.json.damaged-N. Returns that name, or an empty
// string with `error` set when it cannot be moved.
std::string KeepAside(const fs::path& dir, std::string& error) {
    const fs::path file = dir / kFileName;
    for (int n = 1; n < 100000; ++n) {
        const std::string name = kDamagedPrefix + std::to_string(n);
        const fs::path aside = dir / name;
        // link() never replaces an existing name, so an earlier kept copy cannot be overwritten.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            // Should the unlink fail, the copy is still safe under its second name.
            ::unlink(file.c_str());
            return name;
        }
        if (errno == EEXIST) continue;
        // No hard links here (or the damaged thing is a directory): look, then rename.
        struct stat info;
        if (::lstat(aside.c_str(), &info) == 0) continue;
        if (errno != ENOENT) {
            error = aside.string() + ": " + ErrnoText(errno);
            return "";
        }
        if (::rename(file.c_str(), aside.c_str()) == 0) return name;
        error = "rename to " + name + ": " + ErrnoText(errno);
        return "";
    }
    error = "no free name for a kept copy";
    return "";
}

void ReportDamaged(const fs::path& dir, const std::string& reason) {
    Store& s = S();
    const std::string where = (dir / kFileName).string();
    std::string error;
    const std::string kept = KeepAside(dir, error);
    if (!kept.empty()) {
        Debug::Log(where + ": " + reason + "; kept it as " + kept + " and started from defaults");
        return;
    }
    // Writing now would replace the only copy of the user's data: run from memory instead.
    s.writable = false;
    Debug::Log(where + ": " + reason + "; could not keep it aside (" + error +
               "), so it is left as it is and preferences will not be saved this run");
}

void Load(const fs::path& dir) {
    Store& s = S();
    const fs::path file = dir / kFileName;
    std::string text;
    if (const int error = ReadAll(file, text)) {
        if (error != ENOENT) ReportDamaged(dir, "cannot be read: " + ErrnoText(error));
        return;
    }
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {  // parse errors, and numbers too big for a double
        std::string what = e.what();
        const size_t tag = what.find("] ");
        if (tag != std::string::npos) what.erase(0, tag + 2);
        ReportDamaged(dir, "not valid JSON (" + what + ")");
        return;
    }
    if (!root.is_object()) {
        ReportDamaged(dir, std::string("not a JSON object (it is ") + (root.is_array() ? "an " : "a ") +
                               root.type_name() + ")");
        return;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        if (value.is_string()) {
            s.values[key] = value.get<std::string>();
        } else if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)) {
                s.values[key] = static_cast<int>(value.get<uint64_t>());
            } else {
                Debug::Log(std::string(kFileName) + ": key " + Quoted(key) + ": " + value.dump() +
                           " is outside the 32-bit integer range, ignored");
                s.unreadable[key] = value;
            }
        } else if (value.is_number_integer()) {
            const int64_t number = value.get<int64_t>();
            if (number >= INT_MIN && number <= INT_MAX) {
                s.values[key] = static_cast<int>(number);
            } else {
                Debug::Log(std::string(kFileName) + ": key " + Quoted(key) + ": " + value.dump() +
                           " is outside the 32-bit integer range, ignored");
                s.unreadable[key] = value;
            }
        } else {
            Debug::Log(std::string(kFileName) + ": key " + Quoted(key) +
                       ": not an integer or string, ignored");
            s.unreadable[key] = value;
        }
    }
}

// Temporary files left by a crash in the middle of a write.
void RemoveStaleTemps(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kTempPrefix, 0) == 0 && it->is_regular_file(ec)) fs::remove(it->path(), ec);
    }
}

// Returns an empty string on success, else which step failed and why. prefs.json is only ever
// replaced by rename, so a failure at any step leaves the old file as it was.
std::string WriteAtomically(const fs::path& dir, const std::string& text) {
    const fs::path target = dir / kFileName;
    std::string temp = (dir / (std::string(kTempPrefix) + "XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return "create a temporary file in " + dir.string() + ": " + ErrnoText(errno);
    auto fail = [&](const std::string& step) {
        const std::string why = step + ": " + ErrnoText(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return why;
    };
    // Keep whatever permissions the user gave the file (mkstemp makes it private).
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        return fail("chmod the temporary file");
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return fail("write the temporary file");
        }
        done += static_cast<size_t>(put);
    }
    if (::fsync(fd) != 0) return fail("fsync the temporary file");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("close the temporary file");
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        return fail(std::string("rename the temporary file over ") + kFileName);
    }
    // The rename is only durable once the directory entry is on disk.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return "open " + dir.string() + " to sync it: " + ErrnoText(errno);
    const int synced = ::fsync(dirFd);
    const int syncError = errno;
    ::close(dirFd);
    if (synced != 0) return "fsync " + dir.string() + ": " + ErrnoText(syncError);
    return "";
}

// Writes pending changes. `alwaysLog` is false for the retries from Tick, which repeat an
// identical failure only once instead of every second.
bool Flush(bool alwaysLog) {
    Store& s = S();
    if (!s.open || !s.dirty) return true;
    if (!s.writable) return false;
    json root = s.unreadable;
    for (const auto& [key, value] : s.values) root[key] = ToJson(value);
    const std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    const std::string why = WriteAtomically(s.dir, text);
    s.sinceChange = 0;
    if (why.empty()) {
        s.dirty = false;
        s.lastFailure.clear();
        return true;
    }
    const std::string line = (s.dir / kFileName).string() + ": could not save (" + why +
                             "); the changes are kept in memory and saving will be retried";
    if (alwaysLog || line != s.lastFailure) Debug::Log(line);
    s.lastFailure = line;
    return false;
}

}  // namespace

bool Prefs::HasKey(const std::string& key) {
    return S().values.count(Utf8(key)) != 0;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    const auto& values = S().values;
    auto it = values.find(Utf8(key));
    if (it == values.end()) return defaultValue;
    const int* number = std::get_if<int>(&it->second);
    return number ? *number : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) {
    Set(key, Value(value));
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    const auto& values = S().values;
    auto it = values.find(Utf8(key));
    if (it == values.end()) return defaultValue;
    const std::string* text = std::get_if<std::string>(&it->second);
    return text ? *text : defaultValue;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    const std::string clean = Utf8(value);
    if (clean != value) {
        Debug::Log("Prefs: value of key " + Quoted(key) + " is not valid UTF-8, replacement characters used");
    }
    Set(key, Value(clean));
}

void Prefs::DeleteKey(const std::string& rawKey) {
    const std::string key = KeyOf(rawKey);
    Store& s = S();
    const bool had = s.values.erase(key) != 0;
    if (!had && !s.unreadable.contains(key)) return;
    Changed(key, nullptr);
}

void Prefs::Save() {
    Flush(true);
}

void Prefs::Open(const fs::path& dataDir) {
    if (S().open) Close();
    Store& s = S();
    // Values set before there was a file are pending changes on top of what the file holds.
    std::map<std::string, Value> early = std::move(s.values);
    s = Store{};
    s.dir = dataDir.empty() ? fs::path(".") : dataDir;
    s.open = true;
    std::error_code ec;
    fs::create_directories(s.dir, ec);
    if (ec) {
        Debug::Log(s.dir.string() + ": cannot create the data directory (" + ec.message() +
                   "); preferences are kept in memory until it can be written");
    }
    RemoveStaleTemps(s.dir);
    Load(s.dir);
    for (auto& [key, value] : early) {
        auto it = s.values.find(key);
        if (it != s.values.end() && it->second == value) continue;
        s.unreadable.erase(key);
        s.values[key] = std::move(value);
        s.dirty = true;
    }
}

void Prefs::Tick(float unscaledDeltaTime) {
    Store& s = S();
    if (!s.open || !s.dirty || !s.writable) return;
    if (!(unscaledDeltaTime > 0)) return;  // also ignores NaN
    s.sinceChange += unscaledDeltaTime;
    if (s.sinceChange >= kFlushDelay) Flush(false);
}

void Prefs::Close() {
    Store& s = S();
    if (s.open && s.dirty && !Flush(true)) {
        Debug::Log((s.dir / kFileName).string() + ": closing with unsaved changes; they are lost");
    }
    s = Store{};
}

const std::map<std::string, Prefs::Value>& Prefs::All() {
    return S().values;
}

fs::path Prefs::FilePath() {
    const Store& s = S();
    return s.open ? s.dir / kFileName : fs::path();
}

}  // namespace platform
