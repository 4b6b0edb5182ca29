// Each designer-edited data file, damaged in the ways a disk or a hand edit damages it: the binary stops
// before its first frame with exit code 2 and a short message naming the file and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/files.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

struct Damage {
    const char* name;
    // Damages `file` (a copy of the shipped one); `firstKey` is the first key of its top-level object.
    std::function<void(const fs::path& file, const std::string& firstKey)> apply;
    std::string reason;  // what the message says is wrong
};

void Replace(const fs::path& file, const std::function<void()>& make) {
    fs::remove(file);
    make();
}

TEST(DataFiles, ADamagedFileStopsTheStartAtOnceNamingItAndWhy) {
    const std::vector<Damage> damages = {
        // A FIFO with no writer: a blocking open would hang the start for good.
        {"FIFO",
         [](const fs::path& f, const std::string&) { Replace(f, [&] { ::mkfifo(f.c_str(), 0600); }); },
         "is a FIFO, not a regular file"},
        {"directory",
         [](const fs::path& f, const std::string&) { Replace(f, [&] { fs::create_directory(f); }); },
         "is a directory, not a regular file"},
        {"sparse 3 GB", [](const fs::path& f, const std::string&) { fs::resize_file(f, 3ull << 30); },
         "is 3221225472 bytes, more than the 1048576 a data file may hold"},
        {"repeated key",
         [](const fs::path& f, const std::string& key) {
             std::string text = testfiles::ReadText(f);
             text.insert(text.find('{') + 1, "\"" + key + "\": 0,");
             testfiles::WriteText(f, text);
         },
         "appears more than once"},
        // The parser's own message ends "'; expected ...": a file holding those characters in an
        // unfinished string must not become part of the message.
        {"parser's words in a string",
         [](const fs::path& f, const std::string&) {
             std::string text = testfiles::ReadText(f);
             text.replace(text.rfind('}'), std::string::npos, ", \"x'; expected " + std::string(100000, 'x'));
             testfiles::WriteText(f, text);
         },
         "invalid string"},
        {"number beyond a double",
         [](const fs::path& f, const std::string& key) {
             std::string text = testfiles::ReadText(f);
             text.insert(text.find('{') + 1, "\n\"" + key + "\": 1e400,");
             testfiles::WriteText(f, text);
         },
         ": number 1e400 is out of range (line 2 column"},
    };
    const std::vector<std::pair<std::string, std::string>> files = {{"levels.json", "savedLevels"},
                                                                    {"ads.json", "network"},
                                                                    {"share.json", "appUrl"},
                                                                    {"characters.json", "characters"}};

    testrun::Folder dir;
    for (const auto& [file, firstKey] : files) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(file + ", " + damage.name);
            fs::remove_all(dir / "assets");
            const fs::path assets = testrun::CopyAssets(dir.path());
            damage.apply(assets / file, firstKey);
            const auto run =
                testrun::Run({"--headless", "--data-dir", (dir / "data").string(), "--trace", "-"},
                             dir.path(), {"TUMBLERON_ASSETS=" + assets.string()});
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.events.empty()) << "no frame ran";
            EXPECT_EQ(run.err.rfind("tumbleron: " + file + ": ", 0), 0u) << run.err.substr(0, 300);
            EXPECT_NE(run.err.find(damage.reason), std::string::npos) << run.err.substr(0, 300);
            EXPECT_LT(run.err.size(), 600u) << run.err.substr(0, 300);
            EXPECT_FALSE(fs::exists(dir / "data" / "prefs.json"));
        }
    }
}

}  // namespace
