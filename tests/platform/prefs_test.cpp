#include "platform/prefs/prefs.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include "platform/core/text.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::Debug;
using platform::kMaxPrefsFileBytes;
using platform::Prefs;
using platform::Trace;

using testfiles::Names;
using testfiles::ReadText;
using testfiles::WriteText;

struct FileId {
    ino_t inode = 0;
    timespec modified{};
};
FileId IdOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_mtim};
}

#ifdef __linux__
bool SetImmutable(const fs::path& dir, bool on) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
#endif

std::string ReadOnlyDirectory(const fs::path& dir, std::function<void()>& repair) {
    if (::geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        repair = [dir] { fs::permissions(dir, fs::perms::owner_all); };
        return std::string("create a temporary file in ") + dir.string() + ": " + std::strerror(EACCES);
    }
#ifdef __linux__
    // Permissions don't stop root; the immutable flag does, where the filesystem has it.
    if (SetImmutable(dir, true)) {
        repair = [dir] { SetImmutable(dir, false); };
        return std::string("create a temporary file in ") + dir.string() + ": " + std::strerror(EPERM);
    }
#endif
    return "";
}

// Every test gets its own data directory (tests may run in parallel processes) and its own log.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::path(TUMBLERON_TEST_TMP) / "prefs" /
                (testfiles::TestName() + "-" + std::to_string(::getpid()));
        data_ = root_ / "data";
        fs::remove_all(root_);
        fs::create_directories(data_);
        Debug::SetEcho(false);
        Debug::SetSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override {
        if (repair_) repair_();
        Prefs::Close();
        Trace::Close();
        Debug::SetSink({});
        Debug::SetEcho(true);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path File() const { return data_ / "prefs.json"; }
    // A frame's tick, and then as long as a frame takes for the write it hands over to end.
    static void TickAndWait(float seconds) {
        Prefs::Tick(seconds);
        Prefs::WaitForWrites();
    }
    bool Logged(const std::string& fragment) const {
        return std::any_of(logs_.begin(), logs_.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }
    void StartTrace() {
        std::string error;
        ASSERT_TRUE(Trace::Open((root_ / "trace.jsonl").string(), error)) << error;
    }
    // The "prefs" events written since StartTrace.
    std::vector<json> StopTrace() {
        Trace::Close();
        std::vector<json> events;
        std::ifstream in(root_ / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            json event = json::parse(line);
            if (event["type"] == "prefs") events.push_back(event);
        }
        return events;
    }

    fs::path root_;
    fs::path data_;
    std::vector<std::string> logs_;
    std::function<void()> repair_;  // undoes a test's damage to the directory, even when it fails
};

TEST_F(PrefsTest, ValuesSurviveCloseAndOpen) {
    const fs::path dir = data_ / "not" / "yet";
    Prefs::Open(dir);
    EXPECT_EQ(Prefs::FilePath(), dir / "prefs.json");
    Prefs::SetInt("MaxPassedLevel", 5);
    Prefs::SetInt("Lowest", INT_MIN);
    Prefs::SetInt("Highest", INT_MAX);
    Prefs::SetString("KESTROVGAMES_DAILY_REWARD_TIME", "638412345678901234");
    Prefs::SetString("Odd", "a \"quote\", ü\nline");
    Prefs::SetString("Blank", "");
    Prefs::Close();
    EXPECT_EQ(Prefs::FilePath(), fs::path());
    EXPECT_TRUE(Prefs::All().empty());
    EXPECT_FALSE(Prefs::HasKey("MaxPassedLevel"));

    // Sorted keys, two-space indents: a person can read and diff it.
    EXPECT_EQ(ReadText(dir / "prefs.json"),
              "{\n"
              "  \"Blank\": \"\",\n"
              "  \"Highest\": 2147483647,\n"
              "  \"KESTROVGAMES_DAILY_REWARD_TIME\": \"638412345678901234\",\n"
              "  \"Lowest\": -2147483648,\n"
              "  \"MaxPassedLevel\": 5,\n"
              "  \"Odd\": \"a \\\"quote\\\", ü\\nline\"\n"
              "}\n");

    Prefs::Open(dir);
    EXPECT_EQ(Prefs::GetInt("MaxPassedLevel"), 5);
    EXPECT_EQ(Prefs::GetInt("Lowest"), INT_MIN);
    EXPECT_EQ(Prefs::GetInt("Highest"), INT_MAX);
    EXPECT_EQ(Prefs::GetString("KESTROVGAMES_DAILY_REWARD_TIME"), "638412345678901234");
    EXPECT_EQ(Prefs::GetString("Odd"), "a \"quote\", ü\nline");
    EXPECT_TRUE(Prefs::HasKey("Blank"));
    EXPECT_EQ(Prefs::GetString("Blank", "default"), "");
    EXPECT_EQ(Prefs::All().size(), 6u);
    EXPECT_TRUE(logs_.empty()) << logs_.front();

    Prefs::DeleteKey("Odd");
    Prefs::Close();
    Prefs::Open(dir);
    EXPECT_FALSE(Prefs::HasKey("Odd"));
    EXPECT_EQ(Prefs::All().size(), 5u);
}

TEST_F(PrefsTest, ReadingTheOtherTypeGivesTheDefault) {
    Prefs::SetString("text", "5");
    Prefs::SetInt("number", 3);
    EXPECT_EQ(Prefs::GetInt("text", 7), 7);
    EXPECT_EQ(Prefs::GetString("number", "none"), "none");
    EXPECT_EQ(Prefs::GetInt("missing", -4), -4);
    EXPECT_EQ(Prefs::GetString("missing", "d"), "d");
    EXPECT_TRUE(Prefs::HasKey("text"));

    // Writing the other type replaces the value and its type.
    Prefs::SetInt("text", 9);
    EXPECT_EQ(Prefs::GetInt("text"), 9);
    EXPECT_EQ(Prefs::GetString("text", "d"), "d");
}

TEST_F(PrefsTest, BeforeOpenValuesLiveInMemoryAndAreWrittenOnceOpen) {
    WriteText(File(), R"({"a": 1, "b": 2})");
    Prefs::SetInt("b", 3);
    Prefs::SetString("c", "early");
    Prefs::Save();
    Prefs::Tick(5);
    EXPECT_EQ(Prefs::FilePath(), fs::path());
    EXPECT_EQ(json::parse(ReadText(File())), json::parse(R"({"a": 1, "b": 2})"));

    Prefs::Open(data_);
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetInt("b"), 3);
    EXPECT_EQ(Prefs::GetString("c"), "early");
    Prefs::Save();
    EXPECT_EQ(json::parse(ReadText(File())), json::parse(R"({"a": 1, "b": 3, "c": "early"})"));
}

struct DamagedCase {
    const char* name;
    std::string text;
    const char* reason;  // part of the log line
};

// {"KESTROV_COINS":100,"x":[[[ ... ]]]} with `depth` containers in all, the top object included.
std::string Nested(int depth) {
    return R"({"KESTROV_COINS":100,"x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}
// A valid file of `bytes` bytes: what matters is the size, not what it says.
std::string Padded(size_t bytes) {
    const std::string head = R"({"MaxPassedLevel": 5, "pad": ")", tail = "\"}";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

class DamagedFileTest : public PrefsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, IsKeptAsideAndPlayGoesOnFromDefaults) {
    const DamagedCase& c = GetParam();
    WriteText(File(), c.text);
    Prefs::Open(data_);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0].rfind(File().string() + ": " + c.reason, 0), 0u) << logs_[0];
    EXPECT_NE(logs_[0].find("kept it as prefs.json.damaged-1"), std::string::npos) << logs_[0];
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json.damaged-1"});
    EXPECT_EQ(ReadText(data_ / "prefs.json.damaged-1"), c.text);
    EXPECT_TRUE(Prefs::All().empty());
    EXPECT_EQ(Prefs::GetInt("MaxPassedLevel", 1), 1);

    Prefs::SetInt("MaxPassedLevel", 3);
    Prefs::Save();
    EXPECT_EQ(json::parse(ReadText(File())), json::parse(R"({"MaxPassedLevel": 3})"));
    EXPECT_EQ(ReadText(data_ / "prefs.json.damaged-1"), c.text);

    // Damaged again: the second copy gets the next name, the first stays as it was.
    Prefs::Close();
    WriteText(File(), c.text + " ");
    Prefs::Open(data_);
    EXPECT_EQ(Names(data_), (std::vector<std::string>{"prefs.json.damaged-1", "prefs.json.damaged-2"}));
    EXPECT_EQ(ReadText(data_ / "prefs.json.damaged-1"), c.text);
    EXPECT_EQ(ReadText(data_ / "prefs.json.damaged-2"), c.text + " ");
    EXPECT_FALSE(Prefs::HasKey("MaxPassedLevel"));
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, DamagedFileTest,
    ::testing::Values(DamagedCase{"NotJson", "MaxPassedLevel=5", "not valid JSON (parse error at line 1"},
                      DamagedCase{"Truncated", R"({"MaxPassedLevel": 5)", "not valid JSON"},
                      DamagedCase{"Empty", "", "not valid JSON"},
                      DamagedCase{"TrailingText", R"({"a": 1} {"b": 2})", "not valid JSON"},
                      DamagedCase{"BrokenUtf8", "{\"a\": \"\xff\"}", "not valid JSON"},
                      DamagedCase{"NumberBeyondDouble", R"({"a": 1e400})", "not valid JSON"},
                      DamagedCase{"Array", "[1, 2]", "not a JSON object (it is an array)"},
                      DamagedCase{"Number", "5", "not a JSON object (it is a number)"},
                      DamagedCase{"Null", "null", "not a JSON object (it is a null)"},
                      DamagedCase{"NestedOneTooDeep", Nested(65), "nested more than 64 levels deep"},
                      // Copying what it could not read once overflowed the stack on every start.
                      DamagedCase{"Nested100000Deep", Nested(100000), "nested more than 64 levels deep"},
                      DamagedCase{"OneByteOverTheCap", Padded(kMaxPrefsFileBytes + 1),
                                  "is 1048577 bytes, more than the 1048576 a preference file may hold"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, FilesUpToTheLimitsAreRead) {
    // The deepest nesting and the largest size still read; the kept entry goes back as it was.
    WriteText(File(), Nested(64));
    Prefs::Open(data_);
    EXPECT_EQ(Prefs::GetInt("KESTROV_COINS"), 100);
    Prefs::SetInt("KESTROV_COINS", 101);
    EXPECT_TRUE(Prefs::Save());
    json expected = json::parse(Nested(64));
    expected["KESTROV_COINS"] = 101;
    EXPECT_EQ(json::parse(ReadText(File())), expected);
    Prefs::Close();

    WriteText(File(), Padded(kMaxPrefsFileBytes));
    Prefs::Open(data_);
    EXPECT_EQ(Prefs::GetInt("MaxPassedLevel"), 5);
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
}

struct NonRegularCase {
    const char* name;
    const char* kind;                           // as the log line names it
    std::function<bool(const fs::path&)> make;  // false when it could not be made
};

class NonRegularFileTest : public PrefsTest, public ::testing::WithParamInterface<NonRegularCase> {};

TEST_P(NonRegularFileTest, IsKeptAsideWithoutWaitingOnIt) {
    // A FIFO with no writer once hung the start in open().
    ASSERT_TRUE(GetParam().make(File()));
    Prefs::Open(data_);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0], File().string() + ": is not a regular file (it is " + GetParam().kind +
                            "); kept it as prefs.json.damaged-1 and started from defaults");
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json.damaged-1"});
    EXPECT_FALSE(fs::is_regular_file(data_ / "prefs.json.damaged-1"));
    Prefs::SetInt("a", 1);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_TRUE(fs::is_regular_file(File()));
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, NonRegularFileTest,
    ::testing::Values(NonRegularCase{"Directory", "a directory",
                                     [](const fs::path& p) {
                                         fs::create_directory(p);
                                         WriteText(p / "inside", "x");
                                         return true;
                                     }},
                      NonRegularCase{"Fifo", "a FIFO",
                                     [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }}),
    [](const ::testing::TestParamInfo<NonRegularCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, NonRegularFileThatCannotBeMovedIsLeftAndNothingIsWritten) {
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    if (ReadOnlyDirectory(data_, repair_).empty()) GTEST_SKIP() << "can't make the directory read-only here";
    Prefs::Open(data_);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("is not a regular file (it is a FIFO); could not keep it aside"),
              std::string::npos)
        << logs_[0];
    Prefs::SetInt("a", 1);
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(Prefs::SaveFailed());
    repair_();
    repair_ = nullptr;
    EXPECT_FALSE(Prefs::Save()) << "the run never replaces what it could not keep aside";
    EXPECT_FALSE(Prefs::Close());
    struct stat info {};
    ASSERT_EQ(::lstat(File().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(PrefsTest, EntriesOfOtherTypesAreSkippedAndWrittenBackUntouched) {
    const json original = json::parse(R"({
        "MaxPassedLevel": 4, "name": "Ball", "zero": 0,
        "float": 1.5, "flag": true, "nothing": null, "list": [1], "object": {"x": 1},
        "tooBig": 2147483648, "tooSmall": -2147483649, "huge": 18446744073709551615
    })");
    WriteText(File(), original.dump());
    Prefs::Open(data_);
    EXPECT_EQ(logs_,
              (std::vector<std::string>{
                  "prefs.json: key \"flag\": not an integer or string, ignored",
                  "prefs.json: key \"float\": not an integer or string, ignored",
                  "prefs.json: key \"huge\": 18446744073709551615 is outside the 32-bit integer range, "
                  "ignored",
                  "prefs.json: key \"list\": not an integer or string, ignored",
                  "prefs.json: key \"nothing\": not an integer or string, ignored",
                  "prefs.json: key \"object\": not an integer or string, ignored",
                  "prefs.json: key \"tooBig\": 2147483648 is outside the 32-bit integer range, ignored",
                  "prefs.json: key \"tooSmall\": -2147483649 is outside the 32-bit integer range, ignored",
              }));
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(Prefs::GetInt("MaxPassedLevel"), 4);
    EXPECT_EQ(Prefs::GetString("name"), "Ball");
    EXPECT_TRUE(Prefs::HasKey("zero"));
    EXPECT_FALSE(Prefs::HasKey("float"));
    EXPECT_EQ(Prefs::GetInt("tooBig", -1), -1);
    EXPECT_EQ(Prefs::All().size(), 3u);

    // A save keeps what it could not read; setting such a key replaces it.
    Prefs::SetInt("MaxPassedLevel", 6);
    Prefs::SetInt("float", 2);
    Prefs::Save();
    json expected = original;
    expected["MaxPassedLevel"] = 6;
    expected["float"] = 2;
    EXPECT_EQ(json::parse(ReadText(File())), expected);
}

TEST_F(PrefsTest, SavesLeaveNoTemporaryFiles) {
    WriteText(data_ / "prefs.json.tmp-Ab12Cd", "left by a crash");
    WriteText(data_ / "notes.txt", "the user's");
    Prefs::Open(data_);
    for (int i = 0; i < 3; ++i) {
        Prefs::SetInt("n", i);
        Prefs::Save();
    }
    EXPECT_EQ(Names(data_), (std::vector<std::string>{"notes.txt", "prefs.json"}));
    EXPECT_EQ(Prefs::GetInt("n"), 2);
}

TEST_F(PrefsTest, TickFlushesAboutOneSecondAfterTheFirstUnsavedChange) {
    Prefs::Open(data_);
    TickAndWait(5);
    EXPECT_FALSE(fs::exists(File()));  // nothing to write yet

    Prefs::SetInt("KESTROV_COINS", 10);
    TickAndWait(0.5f);
    EXPECT_FALSE(fs::exists(File()));
    Prefs::SetInt("KESTROV_COINS", 11);  // a further change does not put the write off
    TickAndWait(0.4f);
    EXPECT_FALSE(fs::exists(File()));
    TickAndWait(0.1f);
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_EQ(json::parse(ReadText(File())), json::parse(R"({"KESTROV_COINS": 11})"));

    // Once written, further ticks write nothing.
    const FileId written = IdOf(File());
    TickAndWait(5);
    EXPECT_EQ(IdOf(File()).inode, written.inode);
}

TEST_F(PrefsTest, AValueChangedEveryFrameIsWrittenEverySixtyFrames) {
    // Each frame changes the value, then the frame loop ticks the store, as the runtime does.
    Prefs::Open(data_);
    std::vector<int> writtenAt;  // frames after which the file held a new value
    int lastSeen = -1;
    for (int frame = 1; frame <= 180; ++frame) {
        Prefs::SetInt("KESTROV_COINS", frame);
        TickAndWait(1.0f / 60);
        if (!fs::exists(File())) continue;
        const int stored = json::parse(ReadText(File()))["KESTROV_COINS"];
        if (stored != lastSeen) writtenAt.push_back(frame);
        lastSeen = stored;
        EXPECT_EQ(stored, writtenAt.back()) << "the file holds the value of the frame it was written in";
    }
    EXPECT_EQ(writtenAt, (std::vector<int>{60, 120, 180}));
}

TEST_F(PrefsTest, OnlyRealChangesAreWrittenAndTraced) {
    Prefs::Open(data_);
    Prefs::Save();
    Prefs::Close();
    EXPECT_FALSE(fs::exists(File()));  // an untouched store creates no file

    WriteText(File(), R"({"MusicPreference": 1, "s": "x"})");
    const FileId before = IdOf(File());
    StartTrace();
    Prefs::Open(data_);
    Prefs::SetInt("MusicPreference", 1);
    Prefs::SetString("s", "x");
    Prefs::DeleteKey("missing");
    Prefs::Save();
    Prefs::Tick(5);
    Prefs::Close();
    const FileId after = IdOf(File());
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    EXPECT_TRUE(StopTrace().empty());

    StartTrace();
    Prefs::Open(data_);
    Prefs::SetInt("MusicPreference", 0);
    Prefs::SetInt("MusicPreference", 0);
    Prefs::SetString("MusicPreference", "0");  // same text, other type: a change
    Prefs::DeleteKey("s");
    Prefs::DeleteKey("s");
    const std::vector<json> events = StopTrace();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["key"], "MusicPreference");
    EXPECT_EQ(events[0]["value"], 0);
    EXPECT_EQ(events[1]["value"], "0");
    EXPECT_EQ(events[2]["key"], "s");
    EXPECT_TRUE(events[2]["value"].is_null());
}

TEST_F(PrefsTest, BrokenUtf8IsStoredWithReplacementCharacters) {
    Prefs::Open(data_);
    Prefs::SetString("name", "Ball\xff");
    EXPECT_TRUE(Logged("Prefs: value of key \"name\" is not valid UTF-8"));
    EXPECT_EQ(Prefs::GetString("name"), "Ball\xEF\xBF\xBD");
    Prefs::SetInt("k\xc3", 1);
    EXPECT_EQ(Prefs::GetInt("k\xc3"), 1);  // the same key reaches the same entry
    Prefs::Close();
    Prefs::Open(data_);
    EXPECT_EQ(Prefs::GetString("name"), "Ball\xEF\xBF\xBD");
    EXPECT_EQ(Prefs::GetInt("k\xc3"), 1);
}

TEST_F(PrefsTest, LogLinesQuoteOnlyTheStartOfHugeKeysAndTokens) {
    const std::string key(200000, 'k');
    WriteText(File(), json({{key, 1.5}, {"MaxPassedLevel", 3}}).dump());
    Prefs::Open(data_);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0], "prefs.json: key \"" + std::string(platform::kExcerptBytes, 'k') +
                            "... (200000 bytes)\": not an integer or string, ignored");
    EXPECT_EQ(Prefs::GetInt("MaxPassedLevel"), 3);
    Prefs::Close();

    // A string that never ends: the parser's message quotes it.
    logs_.clear();
    WriteText(File(), "{\"a\": \"" + std::string(500000, 'x'));
    Prefs::Open(data_);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_LT(logs_[0].size(), File().string().size() + 300) << logs_[0].substr(0, 400);
    EXPECT_NE(logs_[0].find("not valid JSON"), std::string::npos) << logs_[0].substr(0, 400);
}

TEST_F(PrefsTest, ValuesThatWouldMakeTheFileTooLargeAreNotWritten) {
    // The loader would set such a file aside, so writing it would lose everything else in it.
    WriteText(File(), R"({"MaxPassedLevel": 7})");
    Prefs::Open(data_);
    Prefs::SetString("huge", std::string(kMaxPrefsFileBytes, 'h'));
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(Prefs::SaveFailed());
    EXPECT_TRUE(Logged("could not save (they would make the file larger than 1048576 bytes)"));
    EXPECT_EQ(json::parse(ReadText(File())), json::parse(R"({"MaxPassedLevel": 7})"));
    Prefs::DeleteKey("huge");
    EXPECT_TRUE(Prefs::Save());
    EXPECT_FALSE(Prefs::SaveFailed());
}

TEST_F(PrefsTest, TemporaryFileIsClosedOnExec) {
    // Otherwise a URL opener started while a save is under way would hold the file open.
    std::string path;
    const int fd = platform::CreatePrefsTempFile(data_, path);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(path.rfind((data_ / "prefs.json.tmp-").string(), 0), 0u) << path;
    const int flags = ::fcntl(fd, F_GETFD);
    ::close(fd);
    ::unlink(path.c_str());
    EXPECT_NE(flags & FD_CLOEXEC, 0);
}

TEST(PrefsFile, ParsingNeverThrowsAndNamesWhatIsWrong) {
    const platform::PrefsFile good = platform::ParsePrefsFile(R"({"a": 1, "b": "x", "c": [1]})");
    EXPECT_EQ(good.damage, "");
    EXPECT_EQ(good.values.size(), 2u);
    EXPECT_EQ(good.unreadable, json::parse(R"({"c": [1]})"));
    EXPECT_EQ(good.notes.size(), 1u);
    for (const std::string& bytes : {std::string("{\"a\":"), std::string("\xff\xfe"), std::string(1, '\0'),
                                     std::string(100000, '{'), std::string(100000, '[') + "1"}) {
        const platform::PrefsFile bad = platform::ParsePrefsFile(bytes);
        EXPECT_NE(bad.damage, "") << bytes.substr(0, 20);
        EXPECT_LT(bad.damage.size(), 200u) << bad.damage.substr(0, 200);
        EXPECT_TRUE(bad.values.empty());
    }
}

// A way to make writing fail, and what the log then says.
struct WriteFailure {
    const char* name;
    // Breaks writing in `dir`; returns the expected part of the log line, or "" when this machine
    // can't do it. Sets `repair` to undo it.
    std::function<std::string(const fs::path& dir, std::function<void()>& repair)> breakWrites;
};

std::string FileSizeLimit(const fs::path&, std::function<void()>& repair) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4;
    std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return "";
    repair = [old] { ::setrlimit(RLIMIT_FSIZE, &old); };
    return std::string("write the temporary file: ") + std::strerror(EFBIG);
}

class WriteFailureTest : public PrefsTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(WriteFailureTest, KeepsTheOldFileAndTheChangesUntilAWriteWorks) {
    const std::string original = "{\n  \"KESTROV_COINS\": 40\n}\n";
    WriteText(File(), original);
    Prefs::Open(data_);
    Prefs::SetInt("KESTROV_COINS", 55);

    const std::string expected = GetParam().breakWrites(data_, repair_);
    if (expected.empty()) GTEST_SKIP() << "can't make writing fail this way here";
    EXPECT_FALSE(Prefs::SaveFailed()) << "nothing has failed yet";
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(Prefs::SaveFailed());
    // Retries from Tick don't repeat the same line every second.
    TickAndWait(1.5f);
    TickAndWait(1.5f);
    repair_();
    repair_ = nullptr;

    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0], File().string() + ": could not save (" + expected +
                            "); the changes are kept in memory and saving will be retried");
    EXPECT_EQ(ReadText(File()), original);
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(Prefs::GetInt("KESTROV_COINS"), 55);

    TickAndWait(1.5f);  // the pending change goes out on the next try
    EXPECT_EQ(json::parse(ReadText(File())), json::parse(R"({"KESTROV_COINS": 55})"));
    EXPECT_EQ(Names(data_), std::vector<std::string>{"prefs.json"});
    EXPECT_FALSE(Prefs::SaveFailed());
    EXPECT_TRUE(Prefs::Close());
}

TEST_P(WriteFailureTest, ClosingWithChangesItCannotWriteSaysTheyAreLost) {
    Prefs::Open(data_);
    Prefs::SetInt("KESTROV_COINS", 55);
    if (GetParam().breakWrites(data_, repair_).empty())
        GTEST_SKIP() << "can't make writing fail this way here";
    EXPECT_FALSE(Prefs::Close());
    EXPECT_TRUE(Logged(File().string() + ": closing with unsaved changes; they are lost"));
    EXPECT_FALSE(Prefs::SaveFailed()) << "a closed store holds nothing";
}

INSTANTIATE_TEST_SUITE_P(Prefs, WriteFailureTest,
                         ::testing::Values(WriteFailure{"ReadOnlyDirectory", ReadOnlyDirectory},
                                           WriteFailure{"FileSizeLimit", FileSizeLimit}),
                         [](const ::testing::TestParamInfo<WriteFailure>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// The file a save writes is byte for byte what json writes for the same entries (the layout a person,
// a diff or an older version of the game reads), however awkward the keys and values.
TEST(PrefsFileTextTest, IsJsonsOwnLayout) {
    const Prefs::Values cases[] = {
        {},
        {{"KESTROV_COINS", 40}},
        {{"MaxPassedLevel", INT_MAX}, {"a", INT_MIN}, {"b", -1}, {"c", 0}},
        {{"", ""}, {"q\"uote", "back\\slash"}, {"ctrl\x01\x1f", "tab\t\nnew\r\b\f"}, {"\x7f", "del"}},
        {{"caf\xc3\xa9", "\xe2\x82\xac \xf0\x9f\x8e\xb2"},
         {"broken",
          "a\xff"
          "b\xc3"}},
        {{"zz", "last"}, {"AA", "first"}, {"mid", 5}},
    };
    for (const auto& values : cases) {
        json root = json::object();
        for (const auto& [key, value] : values) {
            if (const int* n = std::get_if<int>(&value))
                root[key] = *n;
            else
                root[key] = std::get<std::string>(value);
        }
        const std::string expected = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        std::string out = "left over";
        ASSERT_TRUE(platform::BuildPrefsFileText(values, json::object(), out));
        EXPECT_EQ(out, expected);
        EXPECT_EQ(platform::PrefsFileText(values, json::object()), expected);
    }
}

// A run killed at any moment, while its store writes the file again and again off the frame thread,
// leaves a whole file: the last one written or the one before, never a part of one, and the next
// start reads it and clears what the write in flight left.
TEST(PrefsKillTest, AKilledRunLeavesAWholeFile) {
    const fs::path dir = fs::path(TUMBLERON_TEST_TMP) / "prefs" / ("kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string program = TUMBLERON_BINARY;
    int lastCoins = -1;
    // Headless frames run far faster than real time, so once play has begun the coins change the file
    // many times a second of wall time; kills land in every step of a write.
    auto written = [&] {
        struct stat info;
        return ::stat((dir / "prefs.json").c_str(), &info) == 0
                   ? info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec
                   : 0LL;
    };
    for (int round = 0; round < 10; ++round) {
        const long long before = written();
        const std::string data = dir.string();
        std::vector<std::string> args = {"--headless", "--autoplay", "--seed", std::to_string(round + 1),
                                         "--data-dir", data};
        std::vector<char*> argv{program.data()};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        // Killed once this run has written the file at least once (a slow build takes a while to get into
        // play), a little later each round.
        for (int waited = 0; waited < 60000 && written() == before; waited += 5) ::usleep(5000);
        ::usleep(static_cast<useconds_t>(round * 13'000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the run ended before it was killed";
        if (!fs::exists(dir / "prefs.json")) continue;  // killed before the first write
        const platform::PrefsFile file = platform::ParsePrefsFile(ReadText(dir / "prefs.json"));
        ASSERT_TRUE(file.damage.empty()) << "round " << round << ": " << file.damage;
        const auto coins = file.values.find("KESTROV_COINS");
        if (coins == file.values.end()) continue;
        const int now = std::get<int>(coins->second);
        EXPECT_GE(now, lastCoins) << "round " << round << ": coins already saved were lost";
        lastCoins = now;
    }
    EXPECT_GT(lastCoins, 0) << "no run got as far as saving its coins";
    // The next start sweeps up a temporary file a killed write left.
    Prefs::Open(dir);
    Prefs::Close();
    EXPECT_EQ(Names(dir), std::vector<std::string>{"prefs.json"});
    fs::remove_all(dir);
}

}  // namespace
