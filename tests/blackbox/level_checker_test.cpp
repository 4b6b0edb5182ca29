// tumbleron --check-levels on the shipped level table and on one no ball can pass.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both tests rely on the order and number of these lines: rows[0] is the first row of the table.
// The "attempts," condition separates a row's totals from other output that starts with "row ",
// such as the line naming a failed seed.
std::vector<std::string> RowLines(const std::string& out) {
    std::vector<std::string> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("row ", 0) == 0 && line.find("attempts,") != std::string::npos) rows.push_back(line);
    return rows;
}

TEST(LevelChecker, TheShippedTableHasALineInEveryAttemptAndALinePerRow) {
    testrun::Folder dir;
    const json table = json::parse(testfiles::ReadText(fs::path(TUMBLERON_ASSET_DIR) / "levels.json"));
    const auto run = testrun::RunProgram(TUMBLERON_BINARY, {"--check-levels", "2"}, dir.path(), {}, false);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> rows = RowLines(run.out);
    ASSERT_EQ(rows.size(), table["levels"].size()) << run.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are printed counting from 1, so rows[0] has to begin with "row 1 (levels ".
        EXPECT_EQ(rows[i].rfind("row " + std::to_string(i + 1) + " (levels ", 0), 0u) << rows[i];
        EXPECT_NE(rows[i].find("2 attempts, 2 passable with exact timing"), std::string::npos) << rows[i];
    }
}

TEST(LevelChecker, AGapLongerThanAnyJumpFailsNamingTheRowAndSeed) {
    testrun::Folder dir;
    const fs::path assets = testrun::CopyAssets(dir.path());
    json table = json::parse(testfiles::ReadText(assets / "levels.json"));
    // This is a copy, so the edits below leave the table's own first row passable for `easy` to
    // take later.
    json row = table["levels"][0];
    // Slow, short, and a gap of 50 units wherever one may go: no jump, nor one in the air after it, spans it.
    row["MaxLevelNumber"] = nullptr;
    // Equal minimum and maximum pin the speed, so the seed cannot vary it.
    row["MinBallSpeed"] = row["MaxBallSpeed"] = 8.0;
    row["MinPlatformNumber"] = 8;
    row["MaxPlatformNumber"] = 9;
    row["PlatformSpaceData"] = {
        {"MinPlatformSpace", 50.0}, {"MaxPlatformSpace", 50.0}, {"SpacingPlatformFrequency", 1.0}};
    // The passable row ends at 2, where the impossible one begins. With its null maximum the
    // latter is open-ended, hence "levels 2+" in the output.
    json easy = table["levels"][0];
    easy["MaxLevelNumber"] = 2;
    row["MinLevelNumber"] = 2;
    // Replaces all the shipped rows, so the impossible one is row 2.
    table["levels"] = json::array({easy, row});
    testfiles::WriteText(assets / "levels.json", table.dump());
    const auto run = testrun::RunProgram(TUMBLERON_BINARY, {"--check-levels", "2"}, dir.path(),
                                         {"TUMBLERON_ASSETS=" + assets.string()}, false);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    const std::vector<std::string> rows = RowLines(run.out);
    // Stops here on any other count, since rows[0] and rows[1] are read next.
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_NE(rows[0].find("2 attempts, 2 passable with exact timing"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("2 attempts, 0 passable with exact timing, 0 by a human"), std::string::npos)
        << rows[1];
    // Two attempts run on seeds 1 and 2, and each must be reported. The whole output is searched
    // because RowLines keeps only the totals.
    for (const char* seed : {"seed 1:", "seed 2:"})
        EXPECT_NE(run.out.find(std::string("row 2 (levels 2+), ") + seed + " no line passes"),
                  std::string::npos)
            << seed << "\n"
            << run.out;
}

TEST(LevelChecker, RunOptionsAreRefused) {
    testrun::Folder dir;
    const auto run =
        testrun::RunProgram(TUMBLERON_BINARY, {"--check-levels", "--autoplay"}, dir.path(), {}, false);
    // A refused command line exits with 2, distinct from the 1 of a table that fails the check.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--check-levels: --autoplay plays a run"), std::string::npos) << run.err;
}

}  // namespace
