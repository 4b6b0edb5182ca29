// The one strict reader under every data file: what it reads, what it refuses and how it says so.
#include "platform/data/data_file.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::DataFileError;
using platform::kMaxDataFileBytes;

// Returns the message of the refusal, or "(no error)", which tables use as the expected text for
// accepted input. Any other exception type passes through and fails the test.
std::string ParseError(const std::string& text) {
    try {
        platform::ParseDataJson(text, "data.json");
    } catch (const DataFileError& e) {
        return e.what();
    }
    return "(no error)";
}

class DataFile : public ::testing::Test {
  protected:
    // Clears what an interrupted run may have left before making the directory; remove_all accepts
    // a path that does not exist.
    void SetUp() override {
        dir_ = fs::path(TUMBLERON_TEST_TMP) / testfiles::TestName();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The counterpart of ParseError for a path on disk, with the same "(no error)" for success.
    std::string ReadError(const std::string& path) {
        try {
            platform::ReadDataFile(path);
        } catch (const DataFileError& e) {
            return e.what();
        }
        return "(no error)";
    }

    fs::path dir_;
};

TEST_F(DataFile, OnlyARegularFileOfASaneSizeIsRead) {
    struct Case {
        const char* name;
        // A function rather than a path, because the file must be made after the loop has emptied
        // the directory for its row.
        std::function<std::string(const fs::path&)> make;  // returns the path to read
        std::string expected;                              // the message, before the path in brackets
    };
    const Case cases[] = {
        {"missing", [](const fs::path& p) { return (p / "levels.json").string(); },
         "levels.json: cannot be opened: No such file or directory"},
        {"directory",
         [](const fs::path& p) {
             fs::create_directory(p / "levels.json");
             return (p / "levels.json").string();
         },
         "levels.json: is a directory, not a regular file"},
        // With no writer, a blocking open of a FIFO never returns.
        {"FIFO",
         [](const fs::path& p) {
             ::mkfifo((p / "ads.json").c_str(), 0600);
             return (p / "ads.json").string();
         },
         "ads.json: is a FIFO, not a regular file"},
        {"endless device", [](const fs::path&) { return std::string("/dev/zero"); },
         "zero: is a character device, not a regular file"},
        // Refused from its size alone, before a byte is read: 3 GB of nothing takes no time.
        {"sparse 3 GB",
         [](const fs::path& p) {
             const fs::path f = p / "share.json";
             // resize_file needs an existing file, so a small one is written first and then
             // extended.
             testfiles::WriteText(f, "{}");
             // 3 * 2^30 = 3221225472, the size in the expected message. The ull suffix matters, as
             // the shift would overflow a 32-bit int.
             fs::resize_file(f, 3ull << 30);
             return f.string();
         },
         "share.json: is 3221225472 bytes, more than the 1048576 a data file may hold"},
        {"one byte over",
         [](const fs::path& p) {
             testfiles::WriteText(p / "characters.json", std::string(kMaxDataFileBytes + 1, ' '));
             return (p / "characters.json").string();
         },
         "characters.json: is 1048577 bytes, more than the 1048576 a data file may hold"},
        {"at the cap",
         [](const fs::path& p) {
             // The limit is inclusive: 1048576 bytes pass and one more is refused. Spaces alone
             // are not JSON, so success here also shows that ReadDataFile leaves the parsing to
             // ParseDataJson.
             testfiles::WriteText(p / "characters.json", std::string(kMaxDataFileBytes, ' '));
             return (p / "characters.json").string();
         },
         "(no error)"},
    };
    for (const Case& c : cases) {
        // Rows reuse file names: "missing" and "directory" both use levels.json, and without a
        // fresh directory one row's leftovers could decide the next.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string path = c.make(dir_);
        // A refusal ends with the full path in brackets, so /dev/zero gives "zero: is a character
        // device, not a regular file (/dev/zero)". The success marker has no path to add.
        const std::string expected = c.expected == "(no error)" ? c.expected : c.expected + " (" + path + ")";
        EXPECT_EQ(ReadError(path), expected) << c.name;
    }
}

// Messages lead to the value by keys and zero-based indexes, so list[1].k is in the second object.
// Repeated keys are judged per object, so two objects may share one. The 33rd bracket lies under
// 32 steps of "[0]", which makes the 96 bytes of path that the message cuts short. Lines and
// columns count from 1: 1e400 follows two blanks on the third line.
TEST(DataJson, RefusesWhatNoDataFileHoldsNamingThePlace) {
    // One byte over the limit, 2049 in all; the row at the cap drops one character with substr(1).
    const std::string longText(platform::kMaxDataTextBytes + 1, 'x');
    const std::string nested32 = std::string(32, '[') + std::string(32, ']');
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"repeated top-level key", R"({"a": 1, "b": 2, "a": 3})", "data.json: a: appears more than once"},
        {"repeated key in a list's object", R"({"list": [{"k": 1}, {"k": 1, "k": 2}]})",
         "data.json: list[1].k: appears more than once"},
        {"the same key in two objects", R"({"list": [{"k": 1}, {"k": 2}]})", "(no error)"},
        {"32 levels", nested32, "(no error)"},
        {"33 levels", "[" + nested32 + "]",
         "data.json: [0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0... (96 "
         "bytes): nested deeper than 32 levels"},
        {"text at the cap", "{\"t\": \"" + longText.substr(1) + "\"}", "(no error)"},
        {"text over the cap", "{\"t\": [\"" + longText + "\"]}",
         "data.json: t[0]: is 2049 bytes long, more than the 2048 a text may hold"},
        {"number beyond a double, named by key and line", "{\"a\": {\n  \"b\": [1,\n  1e400]}}",
         "data.json: a.b[1]: number 1e400 is out of range (line 3 column 3)"},
        {"negative number beyond a double", "-1e400",
         "data.json: top level: number -1e400 is out of range (line 1 column 1)"},
        {"broken text", "{\"a\": 1,\n}",
         "data.json: line 2 column 1: syntax error while parsing object key - unexpected '}'; expected "
         "string "
         "literal"},
        {"nothing at all", "",
         "data.json: line 1 column 1: syntax error while parsing value - unexpected end of input; expected "
         "'[', '{', or a literal"},
        {"over the size cap", std::string(kMaxDataFileBytes + 1, ' '),
         "data.json: is 1048577 bytes, more than the 1048576 a data file may hold"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.expected) << c.name;
}

TEST(DataJson, AMessageQuotesOnlyAnExcerptWhateverTheTextHolds) {
    // The parser's own message ends "'; expected ...": text holding those characters must not make the
    // rest of the file part of the message.
    const std::string filler(200000, 'f');
    // Each text is broken in a different place, with the parser's own ending planted in it and
    // 200000 bytes of filler behind it.
    const std::string texts[] = {
        "{\"a\": tru'; expected " + filler,
        "{\"a\": \"" + filler + "'; expected '" + filler,
        "{\"a\": \"\\u" + std::string("'; expected ") + filler,
        "[1e99999'; expected " + filler + "]",
        "{\"a\" " + std::string(50000, '\'') + "'; expected '; expected " + filler,
    };
    for (const std::string& text : texts) {
        const std::string error = ParseError(text);
        // rfind with position 0 tests for a prefix. The failure output is cut to 300 characters,
        // so that a failing row does not print the whole filler.
        EXPECT_EQ(error.rfind("data.json: ", 0), 0u) << error.substr(0, 300);
        EXPECT_LT(error.size(), 600u) << error.substr(0, 300);
    }
}

TEST(DataObject, WholeNumbersOutsideLongLongAreOutOfRangeNotWrapped) {
    // 2^64 - 1 read as a long long is -1, which lies inside the range.
    const nlohmann::json doc =
        nlohmann::json::parse(R"({"count": 18446744073709551615, "kind": 18446744073709551615})");
    platform::DataObject object("ads.json", doc, "");
    try {
        // The range is chosen to contain -1, so a wrapped value would be accepted and reach the
        // ADD_FAILURE below.
        object.Integer("count", -5, 5);
        ADD_FAILURE() << "accepted 2^64 - 1 as a number in -5..5";
    } catch (const DataFileError& e) {
        EXPECT_STREQ(e.what(), "ads.json: count: must be in -5..5");
    }
    // A is -1 for the same reason: a wrapped 2^64 - 1 would match it and be taken for a valid
    // kind.
    enum class Kind { A = -1, B = 0 };
    try {
        object.Enum<Kind>(object.Take("kind"), "kind", {{"A", Kind::A}, {"B", Kind::B}});
        ADD_FAILURE() << "took 2^64 - 1 for -1";
    } catch (const DataFileError& e) {
        // The message offers each name with its number, taken from the list passed to Enum.
        EXPECT_STREQ(e.what(), "ads.json: kind: must be one of A (-1), B (0)");
    }
}

}  // namespace
