#include "platform/prefs/prefs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/process_reset.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFileName = "prefs.json";
constexpr const char* kTempPrefix = "prefs.json.tmp-";
constexpr const char* kDamagedPrefix = "prefs.json.damaged-";
constexpr double kFlushDelay = 1.0;

struct Store {
    Prefs::Values values;
    // Entries of the loaded file that are neither 32-bit integers nor strings. They are not readable,
    // but they are written back as they were, so a save never drops something we did not understand.
    json unreadable = json::object();
    fs::path dir;
    bool open = false;
    // Every change moves `version` on; `saved` is the last version known to be in the file, `handed`
    // the last one given to the writer.
    uint64_t version = 0, saved = 0, handed = 0;
    bool writable = true;     // false when a damaged file could not be moved aside
    bool failing = false;     // the last write of the pending changes failed
    bool loudFailure = true;  // the write in flight logs its failure even when it is the same as before
    double sinceChange = 0;   // unscaled seconds since the first unsaved change (or the last hand-over)
    std::string lastFailure;
    std::string text;  // the file's next bytes, built here and handed over; its storage is reused
    bool dirty() const { return version != saved; }
};

Store& S() {
    static Store store;
    return store;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// A key or value as a log line shows it: JSON-quoted, and short however long it is.
std::string Quoted(std::string_view text) {
    std::string out;
    AppendJsonString(out, Excerpt(text));
    return out;
}

// The file and the trace are JSON, which cannot carry broken UTF-8, so such text is stored with
// replacement characters, the same way for every call that names it.
std::string Utf8(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    return ReplaceInvalidUtf8(text);
}

std::string KeyOf(const std::string& key) {
    std::string clean = Utf8(key);
    if (clean != key)
        Debug::Log("Prefs: key " + Quoted(clean) + " is not valid UTF-8, replacement characters used");
    return clean;
}

// The stored value under a key, found as the setters would have stored it; copies the key only when it
// is not valid UTF-8.
const Prefs::Value* FindValue(std::string_view key) {
    const auto& values = S().values;
    auto it = IsValidUtf8(key) ? values.find(key) : values.find(ReplaceInvalidUtf8(key));
    return it == values.end() ? nullptr : &it->second;
}

json ToJson(const Prefs::Value& value) {
    if (const int* number = std::get_if<int>(&value)) return *number;
    return std::get<std::string>(value);
}

void Changed(const std::string& key, json value) {
    Store& s = S();
    s.unreadable.erase(key);
    // The wait runs from the first unsaved change: a value that changes every frame is still
    // written about once a second.
    if (!s.dirty()) s.sinceChange = 0;
    ++s.version;
    // Built only for an open trace: a coin collected in play stores its balance, and must not allocate.
    if (Trace::IsOpen()) Trace::Event("prefs", {{"key", key}, {"value", std::move(value)}});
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

std::string TooLarge(uint64_t bytes) {
    return "is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(kMaxPrefsFileBytes) +
           " a preference file may hold";
}

// Reads the whole file, up to one byte past the size cap. Returns an empty string, or why the file
// can't be used, with `missing` set when there is simply no file yet.
std::string ReadPrefsFile(const fs::path& path, std::string& out, bool& missing) {
    missing = false;
    const RegularFileRead read = ReadRegularFile(path.c_str(), kMaxPrefsFileBytes, out);
    switch (read.failure) {
        case RegularFileRead::kNone:
            break;
        case RegularFileRead::kOpen:
            // No file, or no directory to hold one yet (a path through a plain file): nothing to keep.
            missing = read.error == ENOENT || read.error == ENOTDIR;
            return "cannot be read: " + ErrnoText(read.error);
        case RegularFileRead::kStat:
        case RegularFileRead::kRead:
            return "cannot be read: " + ErrnoText(read.error);
        case RegularFileRead::kNotRegular:
            return std::string("is not a regular file (it is ") + FileKindName(read.mode, "something else") +
                   ")";
        case RegularFileRead::kTooLarge:
            return TooLarge(read.size);
    }
    // It grew while being read; ParsePrefsFile refuses it.
    return "";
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
    std::string text;
    bool missing = false;
    const std::string unusable = ReadPrefsFile(dir / kFileName, text, missing);
    if (missing) return;
    if (!unusable.empty()) {
        ReportDamaged(dir, unusable);
        return;
    }
    PrefsFile file = ParsePrefsFile(text);
    if (!file.damage.empty()) {
        ReportDamaged(dir, file.damage);
        return;
    }
    for (const std::string& note : file.notes) Debug::Log(note);
    s.values = std::move(file.values);
    s.unreadable = std::move(file.unreadable);
}

// Temporary files left by a crash in the middle of a write.
void RemoveStaleTemps(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kTempPrefix, 0) == 0 && it->is_regular_file(ec)) fs::remove(it->path(), ec);
    }
}

// Where a write goes, spelled out once when the store opens, so a write builds no paths.
struct FilePaths {
    std::string dir, target, tempPattern;
};

FilePaths PathsIn(const fs::path& dir) {
    return {dir.string(), (dir / kFileName).string(), (dir / (std::string(kTempPrefix) + "XXXXXX")).string()};
}

// Opens a new, uniquely named file from `pattern` (ending in XXXXXX, replaced in place), closed on exec.
int OpenTempFile(std::string& pattern) {
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

// Returns an empty string on success, else which step failed and why. prefs.json is only ever
// replaced by rename, so a failure at any step leaves the old file as it was. `temp` is working
// storage for the temporary file's name; nothing is allocated unless a step fails.
std::string WriteAtomically(const FilePaths& paths, const std::string& text, std::string& temp) {
    temp.assign(paths.tempPattern);
    int fd = OpenTempFile(temp);
    if (fd < 0) return "create a temporary file in " + paths.dir + ": " + ErrnoText(errno);
    auto fail = [&](const std::string& step) {
        const std::string why = step + ": " + ErrnoText(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return why;
    };
    // Keep whatever permissions the user gave the file (mkstemp makes it private).
    struct stat old;
    if (::stat(paths.target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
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
    if (::rename(temp.c_str(), paths.target.c_str()) != 0) {
        return fail(std::string("rename the temporary file over ") + kFileName);
    }
    // The rename is only durable once the directory entry is on disk.
    const int dirFd = ::open(paths.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return "open " + paths.dir + " to sync it: " + ErrnoText(errno);
    const int synced = ::fsync(dirFd);
    const int syncError = errno;
    ::close(dirFd);
    if (synced != 0) return "fsync " + paths.dir + ": " + ErrnoText(syncError);
    return "";
}

// Writes the file off the frame thread: a frame hands over the bytes of a version and goes on; two
// fsyncs can take longer than a frame. A version handed over while another is being written replaces
// any that waits, so only the newest is written next. The browser has no threads here: its writes
// go to memory and are made at once.
class Writer {
  public:
    struct Outcome {
        uint64_t version = 0;
        std::string why;  // empty: written
    };

    // While no write is in flight (the store opens after Close waited for the last one).
    void Start(const FilePaths& paths, std::size_t textBytes) {
        paths_ = paths;
        temp_.reserve(paths_.tempPattern.size() + 1);
#if !defined(__EMSCRIPTEN__)
        // The buffers pass from hand to hand; each holds a whole file from the start.
        pending_.reserve(textBytes);
        writing_.reserve(textBytes);
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this] { Run(); });
        }
#endif
#if defined(__EMSCRIPTEN__)
        (void)textBytes;  // written at once, from the caller's buffer
#endif
    }
    // Ends the thread once what is pending is written.
    void Stop() {
#if !defined(__EMSCRIPTEN__)
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
#endif
    }
    // Takes `text` (its storage comes back as the buffer it replaces, for the next version).
    void Hand(uint64_t version, std::string& text) {
#if defined(__EMSCRIPTEN__)
        finished_ = true;
        outcome_.version = version;
        outcome_.why = WriteAtomically(paths_, text, temp_);
#else
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.swap(text);
            pendingVersion_ = version;
            hasPending_ = true;
        }
        wake_.notify_all();
#endif
    }
    // The latest outcome not yet taken, if any; never waits for the disk.
    bool Take(Outcome& out) {
#if !defined(__EMSCRIPTEN__)
        std::lock_guard<std::mutex> lock(mutex_);
#endif
        if (!finished_) return false;
        finished_ = false;
        out.version = outcome_.version;
        out.why.swap(outcome_.why);
        return true;
    }
    // Waits until nothing is pending or being written (an explicit save, and quit).
    void Wait() {
#if !defined(__EMSCRIPTEN__)
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !hasPending_ && !busy_; });
#endif
    }

  private:
#if !defined(__EMSCRIPTEN__)
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return hasPending_ || stop_; });
            if (!hasPending_) return;
            writing_.swap(pending_);
            const uint64_t version = pendingVersion_;
            hasPending_ = false;
            busy_ = true;
            lock.unlock();
            std::string why = WriteAtomically(paths_, writing_, temp_);
            lock.lock();
            busy_ = false;
            finished_ = true;
            outcome_.version = version;
            outcome_.why.swap(why);
            idle_.notify_all();
        }
    }
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::string pending_, writing_;
    uint64_t pendingVersion_ = 0;
    bool hasPending_ = false, busy_ = false, stop_ = false;
#endif
    FilePaths paths_;
    std::string temp_;
    bool finished_ = false;
    Outcome outcome_;
};

Writer& W() {
    static Writer writer;
    return writer;
}

std::function<void()>& OnWritten() {
    static std::function<void()> onWritten;
    return onWritten;
}

void Failed(const std::string& why, bool loud) {
    Store& s = S();
    s.failing = true;
    const std::string line = (s.dir / kFileName).string() + ": could not save (" + why +
                             "); the changes are kept in memory and saving will be retried";
    if (loud || line != s.lastFailure) Debug::Log(line);
    s.lastFailure = line;
}

// Takes in what the writer finished since the last look.
void Collect() {
    Store& s = S();
    static Writer::Outcome outcome;
    if (!s.open || !W().Take(outcome)) return;
    if (outcome.why.empty()) {
        if (outcome.version > s.saved) s.saved = outcome.version;
        s.failing = false;
        s.lastFailure.clear();
        if (OnWritten()) OnWritten()();
        return;
    }
    Failed(outcome.why, s.loudFailure);
    // Retried by the next Save, or by Tick a second from now, unless a newer version is on its way.
    if (s.handed == outcome.version) s.handed = s.saved;
    s.sinceChange = 0;
}

// Hands the pending changes to the writer. `loud` is false for the retries from Tick and the last try
// at Close, which log an identical failure only once instead of every time.
bool Flush(bool loud) {
    Store& s = S();
    Collect();
    if (!s.open || !s.dirty()) return true;
    if (!s.writable) return false;
    s.sinceChange = 0;
    if (s.handed == s.version) return true;
    if (!BuildPrefsFileText(s.values, s.unreadable, s.text)) {
        Failed("they would make the file larger than " + std::to_string(kMaxPrefsFileBytes) + " bytes", loud);
        return false;
    }
    s.loudFailure = loud;
    s.handed = s.version;
    W().Hand(s.version, s.text);
    return true;
}

// Hands over what is pending, waits for the writer and takes in how it went. False when changes are
// left unsaved.
bool FlushAndWait(bool loud) {
    Store& s = S();
    if (!Flush(loud)) return false;
    W().Wait();
    Collect();
    return !(s.open && s.dirty());
}

}  // namespace

bool Prefs::HasKey(std::string_view key) {
    return FindValue(key) != nullptr;
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
    const Value* value = FindValue(key);
    const int* number = value ? std::get_if<int>(value) : nullptr;
    return number ? *number : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) {
    Set(key, Value(value));
}

std::string Prefs::GetString(std::string_view key, const std::string& defaultValue) {
    const std::string* text = FindString(key);
    return text ? *text : defaultValue;
}

const std::string* Prefs::FindString(std::string_view key) {
    const Value* value = FindValue(key);
    return value ? std::get_if<std::string>(value) : nullptr;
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

bool Prefs::Save() {
    return FlushAndWait(true);
}

void Prefs::StartSave() {
    Flush(true);
}

void Prefs::WaitForWrites() {
    W().Wait();
    Collect();
}

void Prefs::SetOnWritten(std::function<void()> onWritten) {
    OnWritten() = std::move(onWritten);
}

bool Prefs::SaveFailed() {
    Collect();
    const Store& s = S();
    return s.open && s.dirty() && (s.failing || !s.writable);
}

void Prefs::Open(const fs::path& dataDir) {
    if (S().open) Close();
    Store& s = S();
    // Values set before there was a file are pending changes on top of what the file holds.
    Values early = std::move(s.values);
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
        s.version = 1;
    }
    // Room for the file to grow well past its size now, so that saving in play allocates nothing.
    BuildPrefsFileText(s.values, s.unreadable, s.text);
    const std::size_t room = std::min(kMaxPrefsFileBytes, std::max<std::size_t>(4096, 2 * s.text.size()));
    s.text.reserve(room);
    W().Start(PathsIn(s.dir), room);
}

void Prefs::Tick(float unscaledDeltaTime) {
    Collect();
    Store& s = S();
    if (!s.open || !s.dirty() || !s.writable) return;
    // A write in flight holds every change so far; the next comes once it is done.
    if (s.handed == s.version) return;
    if (!(unscaledDeltaTime > 0)) return;  // also ignores NaN
    s.sinceChange += unscaledDeltaTime;
    // Sixty frames of 1/60 s add up to a hair under one second in floating point.
    if (s.sinceChange >= kFlushDelay - 1e-6) Flush(false);
}

bool Prefs::Close() {
    Store& s = S();
    bool saved = true;
    // A failure the last Save already logged is not logged twice.
    if (s.open && !FlushAndWait(false)) {
        Debug::Log((s.dir / kFileName).string() + ": closing with unsaved changes; they are lost");
        saved = false;
    }
    W().Stop();
    s = Store{};
    return saved;
}

const Prefs::Values& Prefs::All() {
    return S().values;
}

fs::path Prefs::FilePath() {
    const Store& s = S();
    return s.open ? s.dir / kFileName : fs::path();
}

// ---------------------------------------------------------------- the file's bytes

namespace {

struct TooDeep {};

std::string ShortParseError(const std::string& what) {
    std::string message = what;
    const size_t tag = message.find("] ");
    if (tag != std::string::npos) message.erase(0, tag + 2);
    return ShortenQuotedToken(std::move(message));
}

std::string OutOfRange(const std::string& key, const json& value) {
    return std::string(kFileName) + ": key " + Quoted(key) + ": " + value.dump() +
           " is outside the 32-bit integer range, ignored";
}

}  // namespace

PrefsFile ParsePrefsFile(std::string_view bytes) {
    PrefsFile file;
    if (bytes.size() > kMaxPrefsFileBytes) {
        file.damage = TooLarge(bytes.size());
        return file;
    }
    json root;
    try {
        // Refused while parsing, before anything deep is built.
        root = json::parse(bytes, [](int depth, json::parse_event_t event, json&) {
            if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
                depth >= kMaxPrefsDepth)
                throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        file.damage = "nested more than " + std::to_string(kMaxPrefsDepth) + " levels deep";
        return file;
    } catch (const json::exception& e) {  // parse errors, and numbers too big for a double
        file.damage = "not valid JSON (" + ShortParseError(e.what()) + ")";
        return file;
    }
    if (!root.is_object()) {
        file.damage = std::string("not a JSON object (it is ") + (root.is_array() ? "an " : "a ") +
                      root.type_name() + ")";
        return file;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        json& value = it.value();
        if (value.is_string()) {
            file.values[key] = value.get<std::string>();
        } else if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)) {
                file.values[key] = static_cast<int>(value.get<uint64_t>());
            } else {
                file.notes.push_back(OutOfRange(key, value));
                file.unreadable[key] = std::move(value);
            }
        } else if (value.is_number_integer()) {
            const int64_t number = value.get<int64_t>();
            if (number >= INT_MIN && number <= INT_MAX) {
                file.values[key] = static_cast<int>(number);
            } else {
                file.notes.push_back(OutOfRange(key, value));
                file.unreadable[key] = std::move(value);
            }
        } else {
            file.notes.push_back(std::string(kFileName) + ": key " + Quoted(key) +
                                 ": not an integer or string, ignored");
            file.unreadable[key] = std::move(value);
        }
    }
    return file;
}

namespace {

// The same bytes as json's dump(indent) of an object of these entries (sorted keys, ", " and ": "
// only when indented), without building a json value.
void AppendEntries(const Prefs::Values& values, bool indented, std::string& out) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) out += ',';
        first = false;
        if (indented) out += "\n  ";
        AppendJsonString(out, key);
        out += indented ? ": " : ":";
        if (const int* number = std::get_if<int>(&value)) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
            out.append(digits, end);
        } else {
            AppendJsonString(out, std::get<std::string>(value));
        }
    }
    if (indented && !values.empty()) out += '\n';
    out += "}\n";
}

}  // namespace

bool BuildPrefsFileText(const Prefs::Values& values, const json& unreadable, std::string& out) {
    out.clear();
    if (unreadable.empty()) {
        // Indented, so a person can read and diff it; should that grow a file near the cap past it, on
        // one line instead.
        AppendEntries(values, true, out);
        if (out.size() > kMaxPrefsFileBytes) {
            out.clear();
            AppendEntries(values, false, out);
        }
    } else {
        // Kept entries from elsewhere can be anything json holds: the rare file with them goes through json.
        json root = unreadable;
        for (const auto& [key, value] : values) root[key] = ToJson(value);
        out = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        if (out.size() > kMaxPrefsFileBytes)
            out = root.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    }
    if (out.size() > kMaxPrefsFileBytes) {
        out.clear();
        return false;
    }
    return true;
}

std::string PrefsFileText(const Prefs::Values& values, const json& unreadable) {
    std::string text;
    BuildPrefsFileText(values, unreadable, text);
    return text;
}

int CreatePrefsTempFile(const fs::path& dir, std::string& path) {
    path = PathsIn(dir).tempPattern;
    return OpenTempFile(path);
}

const ProcessReset kReset(ResetScope::Platform, "prefs", [] { Prefs::Close(); });

}  // namespace platform
