// The whole app from launch, as a player meets it: splash, countdown, start, play; and the way out.
#include "support/run_binary.h"

namespace {
// Collects one element's interface events in trace order. Some carry a text and others do not, so
// callers check for the key before reading it.
std::vector<nlohmann::json> Ui(const std::vector<nlohmann::json>& events, const std::string& element) {
    std::vector<nlohmann::json> out;
    for (const auto& e : testrun::OfType(events, "ui"))
        if (e["element"] == element) out.push_back(e);
    return out;
}
}  // namespace

TEST(AppRun, ALaunchCountsDownOffersStartAndPlays) {
    testrun::Folder dir;
    testfiles::WriteText(dir / "s.txt", "100 click StartBtn\n230 click StartBtn\n");
    auto r = testrun::Run({"--headless", "--seed", "2", "--frames", "260", "--data-dir",
                           (dir / "data").string(), "--script", (dir / "s.txt").string(), "--trace", "-"},
                          dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto screens = testrun::OfType(r.events, "screen");
    // Stops the test here if the count is off, because the next lines index both entries.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0]["name"], "Splash");
    EXPECT_EQ(screens[1]["name"], "Gameplay");
    // The early press found the button hidden; the later one acts on its release, a frame on.
    EXPECT_EQ(screens[1]["frame"], 231);
    std::vector<std::string> digits;
    // Events without a text are skipped, which leaves just the digits, in the order they were
    // displayed.
    for (const auto& e : Ui(r.events, "CountDown"))
        if (e.contains("text")) digits.push_back(e["text"]);
    EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1"}));
    const auto start = Ui(r.events, "StartBtn");
    ASSERT_FALSE(start.empty());
    // The button's first event must fall in frames 208 to 212. That lies between the two scripted
    // clicks, so the one at 100 comes too early and the one at 230 finds it.
    EXPECT_NEAR(start[0]["frame"].get<int>(), 210, 2);
}

TEST(AppRun, TheBackKeyOnTheSplashScreenAndTheHomeMenuQuitsTheApp) {
    // Both screens get the same script, each with a fresh folder, so nothing stored by the first
    // run reaches the second.
    for (const char* screen : {"Splash", "Gameplay"}) {
        SCOPED_TRACE(screen);
        testrun::Folder dir;
        // Back alone does not end the run; the click on yesQuit 20 frames later confirms it. The
        // limit of 60 frames below leaves 20 more for the way out.
        testfiles::WriteText(dir / "s.txt", "20 key back\n40 click yesQuit\n");
        auto r = testrun::Run({"--headless", "--screen", screen, "--frames", "600", "--data-dir",
                               (dir / "data").string(), "--script", (dir / "s.txt").string(), "--trace", "-"},
                              dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        bool quitLogged = false;
        for (const auto& e : testrun::OfType(r.events, "log"))
            quitLogged = quitLogged || e["text"] == "Apk Quit";
        EXPECT_TRUE(quitLogged);
        const auto summary = testrun::OfType(r.events, "summary");
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(summary[0]["screen"], "Exit");
        EXPECT_LT(summary[0]["frames"].get<int>(), 60);  // it quit, long before the frames ran out
    }
}
