// The ad and share settings files: the shipped ones load, and a bad one names the place.
#include <gtest/gtest.h>

#include <string>

#include "app/service_settings.h"
#include "support/files.h"

namespace {

// Feeds the two settings parsers the shipped files and damaged copies of them, and compares the
// result or the error text. Each text starts as a fresh read of the file, so no change carries
// over from one check to the next. The damaged copies are made by plain text replacement, which
// ties these tests to the exact spelling and spacing of the shipped JSON.
std::string Shipped(const char* name) {
    return testfiles::ReadText(std::string(TUMBLERON_ASSET_DIR) + "/" + name);
}

// The shipped file with one piece of text replaced.
std::string AdsWith(const std::string& from, const std::string& to) {
    std::string text = Shipped("ads.json");
    const std::size_t at = text.find(from);
    // A missing piece only records a failure, since the ASSERT macros cannot be used in a function
    // that returns a value. The text then comes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(AdsSettings, TheShippedFileLoads) {
    AdsFile f = ParseAdsSettings(Shipped("ads.json"));
    EXPECT_TRUE(f.reachable);
    // Fatal on a wrong size, because the next line indexes the first rule.
    ASSERT_EQ(f.game.listShowInterstitialAdConfig.size(), 1u);
    const ShowAdConfig& rule = f.game.listShowInterstitialAdConfig[0];
    EXPECT_EQ(rule.GameStateForShowingAd, GameState::GameOver);
    EXPECT_EQ(rule.GameStateCountForShowingAd, 3);
    EXPECT_EQ(rule.ListInterstitialAdType, std::vector<InterstitialAdType>{InterstitialAdType::PELLAR});
    EXPECT_FALSE(f.game.orvaneInterstitialId.empty());
    EXPECT_GT(f.networks.orvane.loadSeconds, 0.0f);
}

TEST(AdsSettings, EnumerationsTakeTheirNamesOrTheirNumbers) {
    // Numbers belong to each enumeration: 2 is PELLAR for a banner, while for rewarded ads below 0
    // is PELLAR and 1 is ORVANE.
    AdsFile f = ParseAdsSettings(AdsWith("\"bannerAdType\": \"ORVANE\"", "\"bannerAdType\": 2"));
    EXPECT_EQ(f.game.bannerAdType, BannerAdType::PELLAR);
    // The numbers reverse the file's order, so the expected list also shows that order is kept.
    f = ParseAdsSettings(AdsWith("[\"PELLAR\", \"ORVANE\"]", "[1, 0]"));
    EXPECT_EQ(f.game.listRewardedAdType,
              (std::vector<RewardedAdType>{RewardedAdType::ORVANE, RewardedAdType::PELLAR}));
}

TEST(AdsSettings, ABadFileNamesThePlaceAndWhatIsWrong) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // One change per case. A list position in the path counts from 0, so the 7 added after PELLAR
    // is reported at [1].
    const Case cases[] = {
        {"\"fillRate\": 0.9}", "\"fillRate\": 1.5}", "ads.json: network.orvane.fillRate: must be in 0..1"},
        {"\"reachable\": true", "\"reachable\": 1", "ads.json: network.reachable: must be true or false"},
        {"\"GameStateForShowingAd\": \"GameOver\"", "\"GameStateForShowingAd\": \"Over\"",
         "ads.json: policy.listShowInterstitialAdConfig[0].GameStateForShowingAd: must be one of Prepare "
         "(0), "
         "Playing (1), Pause (2), Revive (3), GameOver (4), PassLevel (5)"},
        {"[\"PELLAR\"]", "[\"PELLAR\", 7]",
         "ads.json: policy.listShowInterstitialAdConfig[0].ListInterstitialAdType[1]: must be one of PELLAR "
         "(0), "
         "ORVANE (1)"},
        {"\"maxRewardedCoins\": 80", "\"maxRewardedCoins\": 40",
         "ads.json: policy.maxRewardedCoins: must be above minRewardedCoins (it is excluded from the draw)"},
        {"\"testMode\": true,", "\"testMode\": true, \"testMod\": false,",
         "ads.json: pellar.testMod: is not a known setting"},
        {"\"appId\": \"orv-app-7f3a91c2\",", "", "ads.json: orvane.appId: is missing"},
        {"\"rewardedSeconds\": 15.0", "\"rewardedSeconds\": \"long\"",
         "ads.json: network.rewardedSeconds: must be a number"},
    };
    for (const Case& c : cases) {
        try {
            ParseAdsSettings(AdsWith(c.from, c.to));
            // Reached only when the parser accepts the text. It is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const SettingsError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // JSON cut off in the middle must also arrive as SettingsError, not as another exception type.
    EXPECT_THROW(ParseAdsSettings("{\"network\": "), SettingsError);
    // Huge outside text is quoted by its start only.
    try {
        ParseAdsSettings(
            AdsWith("\"testMode\": true,", "\"testMode\": true, \"" + std::string(100000, 'k') + "\": 1,"));
        ADD_FAILURE() << "accepted an unknown key";
    } catch (const SettingsError& e) {
        // The key is cut to 40 characters, followed by its full length in bytes.
        EXPECT_EQ(std::string(e.what()),
                  "ads.json: pellar." + std::string(40, 'k') + "... (100000 bytes): is not a known setting");
    }
    try {
        ParseAdsSettings("{\"network\": \"" + std::string(100000, 's'));
        ADD_FAILURE() << "accepted an unterminated string";
    } catch (const SettingsError& e) {
        EXPECT_LT(std::string(e.what()).size(), 300u) << std::string(e.what()).substr(0, 300);
        // The count is 100001 because the opening quote is counted with the 100000 letters.
        EXPECT_NE(std::string(e.what()).find("ssss... (100001 bytes)"), std::string::npos)
            << std::string(e.what()).substr(0, 300);
    }
}

TEST(ShareSettings, AddressesMustBeWebAddresses) {
    ShareSettings s = ParseShareSettings(Shipped("share.json"));
    // "/intent/tweet" has 13 characters, so finding it at size - 13 means the address ends with
    // it.
    EXPECT_EQ(s.tweetAddress.find("/intent/tweet"), s.tweetAddress.size() - 13);
    // An empty picture address is accepted, although it has no http prefix.
    EXPECT_TRUE(s.pictureUrl.empty());
    struct Case {
        const char* to;
        const char* message;
    };
    // The second address has a valid prefix, so only the space can reject it.
    const Case cases[] = {
        {"\"pictureUrl\": \"file:///etc/passwd\"",
         "share.json: pictureUrl: must start with https:// or http://"},
        {"\"pictureUrl\": \"https://a b\"",
         "share.json: pictureUrl: must not contain spaces or control characters"},
    };
    for (const Case& c : cases) {
        std::string text = Shipped("share.json");
        // 16 is the length of the searched text, including its empty pair of quotes. The shipped
        // value must stay empty for this to be found; otherwise replace throws std::out_of_range.
        text.replace(text.find("\"pictureUrl\": \"\""), 16, c.to);
        try {
            ParseShareSettings(text);
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const SettingsError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
