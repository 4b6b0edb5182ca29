#include "app/service_settings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/text.h"

using nlohmann::json;

namespace {

// A key is outside text: a path shows the start of a huge one.
std::string Join(const std::string& path, const std::string& key) {
    const std::string shown = platform::Excerpt(key);
    return path.empty() ? shown : path + "." + shown;
}

// A strict view of one JSON object: every key must be read exactly once, by name and type.
class Reader {
  public:
    Reader(const std::string& file, const json& value, std::string path)
        : file_(file), value_(value), path_(std::move(path)) {
        if (!value_.is_object()) Fail(path_.empty() ? "(top)" : path_, "must be an object");
    }

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw SettingsError(file_ + ": " + where + ": " + what);
    }

    const json& Take(const std::string& key) {
        auto it = value_.find(key);
        if (it == value_.end()) Fail(Join(path_, key), "is missing");
        seen_.insert(key);
        return *it;
    }
    bool Has(const std::string& key) const { return value_.contains(key); }

    Reader Object(const std::string& key) { return Reader(file_, Take(key), Join(path_, key)); }

    float Number(const std::string& key, double lo, double hi) {
        const json& v = Take(key);
        if (!v.is_number()) Fail(Join(path_, key), "must be a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) Fail(Join(path_, key), "must be in " + Range(lo, hi));
        return static_cast<float>(d);
    }
    int Integer(const std::string& key, long long lo, long long hi) {
        const json& v = Take(key);
        if (!v.is_number_integer()) Fail(Join(path_, key), "must be a whole number");
        long long n = v.get<long long>();
        if (n < lo || n > hi)
            Fail(Join(path_, key), "must be in " + std::to_string(lo) + ".." + std::to_string(hi));
        return static_cast<int>(n);
    }
    bool Bool(const std::string& key) {
        const json& v = Take(key);
        if (!v.is_boolean()) Fail(Join(path_, key), "must be true or false");
        return v.get<bool>();
    }
    std::string Text(const std::string& key, bool allowEmpty) {
        const json& v = Take(key);
        if (!v.is_string()) Fail(Join(path_, key), "must be a string");
        std::string s = v.get<std::string>();
        if (!allowEmpty && s.empty()) Fail(Join(path_, key), "must not be empty");
        if (s.size() > 2048) Fail(Join(path_, key), "is longer than 2048 characters");
        return s;
    }
    // A web address the URL opener may be handed: http or https only, nothing that could name a
    // local file or program.
    std::string Address(const std::string& key, bool allowEmpty) {
        std::string s = Text(key, allowEmpty);
        if (s.empty()) return s;
        if (s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0)
            Fail(Join(path_, key), "must start with https:// or http://");
        for (unsigned char c : s)
            if (c <= 0x20 || c == 0x7F)
                Fail(Join(path_, key), "must not contain spaces or control characters");
        return s;
    }
    // An enumeration value, by name or by its number.
    template <typename E>
    E Enum(const json& v, const std::string& where,
           std::initializer_list<std::pair<const char*, E>> values) const {
        for (const auto& [name, value] : values) {
            if (v.is_string() && v.get<std::string>() == name) return value;
            if (v.is_number_integer() && v.get<long long>() == static_cast<long long>(value)) return value;
        }
        std::string names;
        for (const auto& [name, value] : values)
            names += (names.empty() ? "" : ", ") + std::string(name) + " (" +
                     std::to_string(static_cast<long long>(value)) + ")";
        Fail(where, "must be one of " + names);
    }
    const json& Array(const std::string& key, std::string& where) {
        const json& v = Take(key);
        where = Join(path_, key);
        if (!v.is_array()) Fail(where, "must be a list");
        return v;
    }
    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }

    // Call once every key has been read: anything left is a typo or a stale key.
    void Done() const {
        for (auto it = value_.begin(); it != value_.end(); ++it)
            if (!seen_.count(it.key())) Fail(Join(path_, it.key()), "is not a known setting");
    }

  private:
    static std::string Range(double lo, double hi) {
        std::ostringstream out;
        out << lo << ".." << hi;
        return out.str();
    }
    std::string file_;
    const json& value_;
    std::string path_;
    std::set<std::string> seen_;
};

json ParseJson(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        std::size_t bracket = what.find("] ");
        throw SettingsError(
            file + ": " +
            platform::ShortenQuotedToken(bracket == std::string::npos ? what : what.substr(bracket + 2)));
    } catch (const json::exception& e) {
        throw SettingsError(file + ": " + platform::ShortenQuotedToken(e.what()));
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string name = std::filesystem::path(path).filename().string();
    if (!in) throw SettingsError(name + ": cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    // A settings file is small; anything this large is not one.
    if (out.str().size() > (1u << 20)) throw SettingsError(name + ": is larger than 1 MB");
    return out.str();
}

platform::ads::NetworkBehaviour ReadNetwork(Reader r, bool withRetry) {
    platform::ads::NetworkBehaviour b;
    b.loadSeconds = r.Number("loadSeconds", 0.0, 600.0);
    b.fillRate = r.Number("fillRate", 0.0, 1.0);
    if (withRetry) b.retrySeconds = r.Number("retrySeconds", 0.1, 600.0);
    r.Done();
    return b;
}

GameState ReadGameState(const Reader& r, const json& v, const std::string& where) {
    return r.Enum<GameState>(v, where,
                             {{"Prepare", GameState::Prepare},
                              {"Playing", GameState::Playing},
                              {"Pause", GameState::Pause},
                              {"Revive", GameState::Revive},
                              {"GameOver", GameState::GameOver},
                              {"PassLevel", GameState::PassLevel}});
}

}  // namespace

AdsFile ParseAdsSettings(const std::string& jsonText, const std::string& fileName) {
    json doc = ParseJson(jsonText, fileName);
    Reader top(fileName, doc, "");
    AdsFile out;

    Reader net = top.Object("network");
    out.reachable = net.Bool("reachable");
    out.networks.interstitialSeconds = net.Number("interstitialSeconds", 0.5, 600.0);
    out.networks.rewardedSeconds = net.Number("rewardedSeconds", 0.5, 600.0);
    out.networks.orvane = ReadNetwork(net.Object("orvane"), false);
    out.networks.pellar = ReadNetwork(net.Object("pellar"), true);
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
        g.bannerAdType = policy.Enum<BannerAdType>(v, Join("policy", "bannerAdType"),
                                                   {{"NONE", BannerAdType::NONE},
                                                    {"ORVANE", BannerAdType::ORVANE},
                                                    {"PELLAR", BannerAdType::PELLAR}});
    }
    g.showingBannerAdDelay = policy.Number("showingBannerAdDelay", 0.0, 600.0);
    std::string where;
    const json& rules = policy.Array("listShowInterstitialAdConfig", where);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        Reader rule(fileName, rules[i], where + "[" + std::to_string(i) + "]");
        ShowAdConfig c;
        c.GameStateForShowingAd = ReadGameState(rule, rule.Take("GameStateForShowingAd"),
                                                Join(rule.path(), "GameStateForShowingAd"));
        c.GameStateCountForShowingAd = rule.Integer("GameStateCountForShowingAd", -1000000, 1000000);
        c.ShowingAdDelay = rule.Number("ShowingAdDelay", 0.0, 600.0);
        std::string listWhere;
        const json& list = rule.Array("ListInterstitialAdType", listWhere);
        for (std::size_t j = 0; j < list.size(); ++j)
            c.ListInterstitialAdType.push_back(rule.Enum<InterstitialAdType>(
                list[j], listWhere + "[" + std::to_string(j) + "]",
                {{"PELLAR", InterstitialAdType::PELLAR}, {"ORVANE", InterstitialAdType::ORVANE}}));
        rule.Done();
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

ShareSettings ParseShareSettings(const std::string& jsonText, const std::string& fileName) {
    json doc = ParseJson(jsonText, fileName);
    Reader r(fileName, doc, "");
    ShareSettings s;
    s.appUrl = r.Address("appUrl", false);
    s.storeDetailsUrl = r.Address("storeDetailsUrl", false);
    s.tweetAddress = r.Address("tweetAddress", false);
    s.feedDialogAddress = r.Address("feedDialogAddress", false);
    s.fbAppID = r.Text("fbAppID", false);
    s.pictureUrl = r.Address("pictureUrl", true);
    r.Done();
    return s;
}

AdsFile LoadAdsSettings(const std::string& path) {
    return ParseAdsSettings(ReadFile(path), std::filesystem::path(path).filename().string());
}

ShareSettings LoadShareSettings(const std::string& path) {
    return ParseShareSettings(ReadFile(path), std::filesystem::path(path).filename().string());
}
