/*
 * Turns the ads and share settings files into typed structs, refusing values outside the ranges
 * and forms given here. A Load function reads the file and hands its text to the matching Parse
 * function, which parses the JSON and walks it with a Reader for each object. A Reader carries the
 * file name and its path in the document, so an error can say where it arose. Data file errors
 * leave through Checked as SettingsError, so callers handle one type.
 */
#include "app/service_settings.h"

#include <nlohmann/json.hpp>

#include "platform/data/data_file.h"

using nlohmann::json;

namespace {

using platform::DataPath;

// The settings' own rules on top of the data files' strict view.
class Reader : public platform::DataObject {
  public:
    using DataObject::DataObject;

    // The nested reader gets the path extended by the key, so errors inside it name the full
    // place.
    Reader Object(const std::string& key) { return Reader(file(), Take(key), At(key)); }

    // A web address the URL opener may be handed: http or https only, nothing that could name a
    // local file or program.
    std::string Address(const std::string& key, bool allowEmpty) {
        // Text applies the allowEmpty rule. An empty string that gets past it means no address,
        // and skips the checks below.
        std::string s = Text(key, allowEmpty);
        if (s.empty()) return s;
        if (s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0)
            Fail(At(key), "must start with https:// or http://");
        // Read as unsigned, bytes above 0x7F in UTF-8 text stay large; as negative values they
        // would fall under the 0x20 test and be refused.
        for (unsigned char c : s)
            if (c <= 0x20 || c == 0x7F) Fail(At(key), "must not contain spaces or control characters");
        return s;
    }
};

// The loaders' errors are SettingsError, whatever part of the reading found them.
template <typename F>
auto Checked(F&& read) -> decltype(read()) {
    // Only DataFileError is translated, with its message kept; exceptions of unrelated types pass
    // through unchanged. The return type follows the callable, so one wrapper serves both kinds of
    // settings.
    try {
        return read();
    } catch (const platform::DataFileError& error) {
        throw SettingsError(error.what());
    }
}

platform::ads::NetworkBehaviour ReadNetwork(Reader r, bool withRetry) {
    platform::ads::NetworkBehaviour b;
    b.loadSeconds = r.Number("loadSeconds", 0.0, 600.0);
    b.fillRate = r.Number("fillRate", 0.0, 1.0);
    // Read only for a network that has a retry time; otherwise the field keeps its default. The
    // lower bound of 0.1 keeps out a retry with no wait.
    if (withRetry) b.retrySeconds = r.Number("retrySeconds", 0.1, 600.0);
    r.Done();
    return b;
}

// Takes a value already fetched and its path, since the reader's Enum works on a value and not on
// a key.
GameState ReadGameState(const Reader& r, const json& v, const std::string& where) {
    return r.Enum<GameState>(v, where,
                             {{"Prepare", GameState::Prepare},
                              {"Playing", GameState::Playing},
                              {"Pause", GameState::Pause},
                              {"Revive", GameState::Revive},
                              {"GameOver", GameState::GameOver},
                              {"PassLevel", GameState::PassLevel}});
}

AdsFile ReadAds(const json& doc, const std::string& fileName) {
    // The root's path is empty, so the paths of its sections start at their own names.
    Reader top(fileName, doc, "");
    AdsFile out;

    Reader net = top.Object("network");
    out.reachable = net.Bool("reachable");
    out.networks.interstitialSeconds = net.Number("interstitialSeconds", 0.5, 600.0);
    out.networks.rewardedSeconds = net.Number("rewardedSeconds", 0.5, 600.0);
    out.networks.orvane = ReadNetwork(net.Object("orvane"), false);
    out.networks.pellar = ReadNetwork(net.Object("pellar"), true);
    // Each object is closed with Done after its last key has been read; a key added to the format
    // has to be read before that call.
    net.Done();

    AdSettings& g = out.game;
    Reader orvane = top.Object("orvane");
    g.orvaneAppId = orvane.Text("appId", false);
    g.orvaneBannerId = orvane.Text("bannerId", false);
    g.orvaneInterstitialId = orvane.Text("interstitialId", false);
    g.orvaneRewardedId = orvane.Text("rewardedId", false);
    orvane.Done();

    Reader pellar = top.Object("pellar");
    g.pellarGameId = pellar.Text("gameId", false);
    g.pellarTestMode = pellar.Bool("testMode");
    g.pellarBannerPlacement = pellar.Text("bannerPlacement", false);
    g.pellarVideoPlacement = pellar.Text("videoPlacement", false);
    g.pellarRewardedPlacement = pellar.Text("rewardedVideoPlacement", false);
    pellar.Done();

    Reader policy = top.Object("policy");
    {
        const json& v = policy.Take("bannerAdType");
        g.bannerAdType = policy.Enum<BannerAdType>(v, DataPath("policy", "bannerAdType"),
                                                   {{"NONE", BannerAdType::NONE},
                                                    {"ORVANE", BannerAdType::ORVANE},
                                                    {"PELLAR", BannerAdType::PELLAR}});
    }
    g.showingBannerAdDelay = policy.Number("showingBannerAdDelay", 0.0, 600.0);
    // Filled by Array with the list's path, and used again for the rewarded list further down.
    std::string where;
    const json& rules = policy.Array("listShowInterstitialAdConfig", where);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The index goes into the path, so an error in the third rule is reported under the list's
        // path followed by [2].
        Reader rule(fileName, rules[i], where + "[" + std::to_string(i) + "]");
        ShowAdConfig c;
        c.GameStateForShowingAd = ReadGameState(rule, rule.Take("GameStateForShowingAd"),
                                                DataPath(rule.path(), "GameStateForShowingAd"));
        c.GameStateCountForShowingAd = rule.Integer("GameStateCountForShowingAd", -1000000, 1000000);
        c.ShowingAdDelay = rule.Number("ShowingAdDelay", 0.0, 600.0);
        std::string listWhere;
        const json& list = rule.Array("ListInterstitialAdType", listWhere);
        // File order is kept and duplicates are not removed; an empty list leaves the vector
        // empty.
        for (std::size_t j = 0; j < list.size(); ++j)
            c.ListInterstitialAdType.push_back(rule.Enum<InterstitialAdType>(
                list[j], listWhere + "[" + std::to_string(j) + "]",
                {{"PELLAR", InterstitialAdType::PELLAR}, {"ORVANE", InterstitialAdType::ORVANE}}));
        rule.Done();
        // Moved only after every field is filled, as c is not used again in this turn of the loop.
        g.listShowInterstitialAdConfig.push_back(std::move(c));
    }
    g.showingRewardedVideoAdDelay = policy.Number("showingRewardedVideoAdDelay", 0.0, 600.0);
    const json& rewarded = policy.Array("listRewardedAdType", where);
    for (std::size_t j = 0; j < rewarded.size(); ++j)
        g.listRewardedAdType.push_back(policy.Enum<RewardedAdType>(
            rewarded[j], where + "[" + std::to_string(j) + "]",
            {{"PELLAR", RewardedAdType::PELLAR}, {"ORVANE", RewardedAdType::ORVANE}}));
    g.minRewardedCoins = policy.Integer("minRewardedCoins", 0, 1000000);
    g.maxRewardedCoins = policy.Integer("maxRewardedCoins", 0, 1000000);
    // Equal bounds would leave nothing to draw: 10 and 10 fail, while 10 and 11 pass and leave
    // only 10. As both stop at 1000000, a minimum of 1000000 can never pass.
    if (g.maxRewardedCoins <= g.minRewardedCoins)
        policy.Fail("policy.maxRewardedCoins",
                    "must be above minRewardedCoins (it is excluded from the draw)");
    g.rewardDelay = policy.Number("rewardDelay", 0.0, 600.0);
    policy.Done();

    Reader banners = top.Object("banners");
    g.orvaneBanner = banners.Bool("orvane");
    g.pellarBanner = banners.Bool("pellar");
    banners.Done();

    top.Done();
    return out;
}

ShareSettings ReadShare(const json& doc, const std::string& fileName) {
    Reader r(fileName, doc, "");
    ShareSettings s;
    s.appUrl = r.Address("appUrl", false);
    s.storeDetailsUrl = r.Address("storeDetailsUrl", false);
    s.tweetAddress = r.Address("tweetAddress", false);
    s.feedDialogAddress = r.Address("feedDialogAddress", false);
    s.fbAppID = r.Text("fbAppID", false);
    // The one address that may be left empty; the others must be given.
    s.pictureUrl = r.Address("pictureUrl", true);
    r.Done();
    return s;
}

}  // namespace

AdsFile ParseAdsSettings(const std::string& jsonText, const std::string& fileName) {
    // The parsed document is a temporary that lives until ReadAds returns, long enough for the
    // readers working on it.
    return Checked([&] { return ReadAds(platform::ParseDataJson(jsonText, fileName), fileName); });
}

ShareSettings ParseShareSettings(const std::string& jsonText, const std::string& fileName) {
    return Checked([&] { return ReadShare(platform::ParseDataJson(jsonText, fileName), fileName); });
}

AdsFile LoadAdsSettings(const std::string& path) {
    // Reading the file happens inside Checked too, so its data file errors are translated like
    // those of parsing.
    return Checked(
        [&] { return ParseAdsSettings(platform::ReadDataFile(path), platform::DataFileName(path)); });
}

ShareSettings LoadShareSettings(const std::string& path) {
    return Checked(
        [&] { return ParseShareSettings(platform::ReadDataFile(path), platform::DataFileName(path)); });
}
