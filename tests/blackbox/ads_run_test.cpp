// Advertising and sharing in whole runs of the binary, read from the trace.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/run_binary.h"

namespace {

using nlohmann::json;

// Narrows the ad events to one network, kind and action, keeping trace order, so callers can count
// matches or test for none. Each ad event must carry all three keys, since they are read from a
// const object.
std::vector<json> AdEvents(const std::vector<json>& events, const std::string& network,
                           const std::string& kind, const std::string& action) {
    std::vector<json> out;
    for (const auto& e : testrun::OfType(events, "ad"))
        if (e["network"] == network && e["kind"] == kind && e["action"] == action) out.push_back(e);
    return out;
}

TEST(AdsRun, OfflineAtStartNoInterstitialIsEverRequestedAndPlayGoesOn) {
    testrun::Folder dir;
    auto r = testrun::Run({"--headless", "--screen", "Gameplay", "--autoplay", "--offline", "--seed", "3",
                           "--frames", "5000", "--data-dir", (dir / "data").string(), "--trace", "-"},
                          dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Covers every kind of ad, not just interstitials. Other actions may still appear, and a trace
    // with no ad events passes too.
    for (const auto& e : testrun::OfType(r.events, "ad")) EXPECT_NE(e["action"], "request") << e.dump();
    // The game itself goes on: levels are laid and played.
    EXPECT_FALSE(testrun::OfType(r.events, "level").empty());
    // One Playing event anywhere in the run is enough; later states do not undo it.
    bool played = false;
    for (const auto& e : testrun::OfType(r.events, "state")) played = played || e["name"] == "Playing";
    EXPECT_TRUE(played);
}

TEST(AdsRun, OnlineTheNetworksLoadAndEveryEventNamesItsNetworkKindAndAction) {
    testrun::Folder dir;
    auto r = testrun::Run({"--headless", "--screen", "Gameplay", "--autoplay", "--seed", "3", "--frames",
                           "600", "--data-dir", (dir / "data").string(), "--trace", "-"},
                          dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Exactly one request: a second within these 600 frames would fail just as none would.
    EXPECT_EQ(AdEvents(r.events, "orvane", "interstitial", "request").size(), 1u);
    EXPECT_FALSE(AdEvents(r.events, "orvane", "banner", "show").empty());
    for (const auto& e : testrun::OfType(r.events, "ad")) {
        EXPECT_TRUE(e["network"] == "orvane" || e["network"] == "pellar") << e.dump();
        EXPECT_TRUE(e["kind"] == "banner" || e["kind"] == "interstitial" || e["kind"] == "rewarded")
            << e.dump();
        EXPECT_TRUE(e.contains("action")) << e.dump();
    }
}

TEST(AdsRun, ABadAdsFileStopsTheGameBeforeTheFirstFrameNamingThePlace) {
    testrun::Folder dir;
    const auto assets = testrun::CopyAssets(dir.path());
    std::string text = testfiles::ReadText(assets / "ads.json");
    // The 15 is the length of the text searched for, quotes included. Only the first match
    // changes, and the message expected below needs that to be orvane's. If the text is gone, find
    // gives npos and replace throws.
    text.replace(text.find("\"fillRate\": 0.9"), 15, "\"fillRate\": -1");
    testfiles::WriteText(assets / "ads.json", text);
    auto r = testrun::Run({"--headless", "--screen", "Gameplay", "--frames", "10", "--data-dir",
                           (dir / "data").string(), "--trace", "-"},
                          dir.path(), {"TUMBLERON_ASSETS=" + assets.string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("ads.json: network.orvane.fillRate: must be in 0..1"), std::string::npos) << r.err;
    EXPECT_TRUE(r.events.empty());
    // The rejection has to come before preferences are first stored, so the data folder must hold
    // no prefs.json.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "prefs.json"));
}

}  // namespace
