// The coin wallet: loading, storing and announcing the balance, its bounds, and the one live copy.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "services/coin_manager.h"
#include "support/game_fixture.h"

namespace {

using KestrovGames::CoinManager;
using platform::CreateObject;
using platform::Prefs;
using platform::Runtime;

// These tests check a wallet against three things at once: the balance it holds, the number stored
// in Prefs under this key, and the values it announces, which the fixture collects in a list. A
// wallet reads its balance in its first frame, so a test writes the stored number before calling
// MakeWallet. Restart separates cases that need a new wallet and clean storage.
const char* const kKey = CoinManager::PPK_COINS;

class CoinManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        heard = CoinManager::CoinsUpdated.Subscribe([this](int32_t v) { raised.push_back(v); });
    }
    // The handler writes into this fixture, so it is dropped before the base class takes the game
    // down.
    void TearDown() override {
        heard.Reset();
        GameFixture::TearDown();
    }
    // A wallet on its own object, after its first frame.
    CoinManager* MakeWallet(int32_t initialCoins = 0) {
        auto* wallet = CreateObject("CoinManager")->AddComponent<CoinManager>();
        // Setting this after the component is added still works, because the balance is not loaded
        // until the step that follows.
        wallet->initialCoins = initialCoins;
        Step();
        return wallet;
    }
    std::vector<int32_t> raised;
    platform::Subscription heard;
};

TEST_F(CoinManagerTest, FirstLaunchStartsFromInitialCoinsAndStoresTheFirstAdd) {
    // Built by hand instead of through MakeWallet, to look at the wallet before its first frame:
    // it is already the instance then.
    auto* wallet = CreateObject("CoinManager")->AddComponent<CoinManager>();
    EXPECT_EQ(CoinManager::Instance(), wallet);
    EXPECT_EQ(wallet->Coins(), 0);
    Step();
    EXPECT_EQ(wallet->Coins(), 0);
    EXPECT_FALSE(Prefs::HasKey(kKey));  // loading writes nothing
    wallet->AddCoins(1);
    EXPECT_EQ(Prefs::GetInt(kKey, -1), 1);
    EXPECT_EQ(raised, std::vector<int32_t>{1});
}

TEST_F(CoinManagerTest, LoadsTheStoredBalanceOverTheConfiguredOne) {
    EXPECT_EQ(MakeWallet(25)->Coins(), 25);
    Restart();
    // A stored 0 must win over the configured 25, so what counts is that the key exists, not that
    // its value is nonzero.
    Prefs::SetInt(kKey, 0);
    EXPECT_EQ(MakeWallet(25)->Coins(), 0);
    EXPECT_TRUE(raised.empty());
}

// Each operation stores and announces the new balance, including a change of nothing.
TEST_F(CoinManagerTest, OperationsStoreAndAnnounce) {
    // A balance may go below zero: 20 less 30 is -10. Removing INT32_MIN means adding 2147483648,
    // which no 32-bit value can hold. From 0 the result is capped at INT32_MAX, while from -1 it
    // is exactly INT32_MAX.
    struct Case {
        int32_t start;
        std::function<void(CoinManager&)> op;
        int32_t expected;
    } cases[] = {
        {5, [](CoinManager& w) { w.AddCoins(0); }, 5},
        {5, [](CoinManager& w) { w.AddCoins(-2); }, 3},
        {20, [](CoinManager& w) { w.RemoveCoins(30); }, -10},
        {7, [](CoinManager& w) { w.AdsCoins(); }, 107},
        // The balance stops at the bounds of its 32 bits instead of overflowing.
        {INT32_MAX - 1, [](CoinManager& w) { w.AddCoins(5); }, INT32_MAX},
        {INT32_MAX - 50, [](CoinManager& w) { w.AdsCoins(); }, INT32_MAX},
        {INT32_MIN + 1, [](CoinManager& w) { w.RemoveCoins(5); }, INT32_MIN},
        {INT32_MIN + 1, [](CoinManager& w) { w.AddCoins(INT32_MIN); }, INT32_MIN},
        {0, [](CoinManager& w) { w.RemoveCoins(INT32_MIN); }, INT32_MAX},
        {-1, [](CoinManager& w) { w.RemoveCoins(INT32_MIN); }, INT32_MAX},
        {INT32_MAX, [](CoinManager& w) { w.RemoveCoins(1); }, INT32_MAX - 1},
    };
    for (const Case& c : cases) {
        Restart();
        Prefs::SetInt(kKey, c.start);
        CoinManager* wallet = MakeWallet();
        // Cleared after the wallet has loaded, so the list holds only what the operation itself
        // announces.
        raised.clear();
        c.op(*wallet);
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", expected " << c.expected);
        EXPECT_EQ(wallet->Coins(), c.expected);
        // The fallback 12345 matches no expected balance, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(Prefs::GetInt(kKey, 12345), c.expected);
        EXPECT_EQ(raised, std::vector<int32_t>{c.expected});
    }
}

TEST_F(CoinManagerTest, SettingCoinsIsNeitherStoredNorAnnounced) {
    Prefs::SetInt(kKey, 40);
    CoinManager* wallet = MakeWallet();
    wallet->SetCoins(500);
    EXPECT_EQ(wallet->Coins(), 500);
    EXPECT_EQ(Prefs::GetInt(kKey), 40);
    EXPECT_TRUE(raised.empty());
    // Reset goes back to the stored 40 and drops the 500, which lived only in memory.
    wallet->Reset();
    EXPECT_EQ(wallet->Coins(), 40);
    EXPECT_TRUE(raised.empty());
}

TEST_F(CoinManagerTest, TheFirstWalletOutlivesScreenLoadsAndLaterCopiesGo) {
    LoadGameplay();
    Step();
    CoinManager* first = CoinManager::Instance();
    ASSERT_NE(first, nullptr);
    first->AddCoins(3);
    // The gameplay screen brings a wallet of its own, so each reload puts another one beside the
    // survivor.
    for (int reload = 0; reload < 2; ++reload) {
        platform::SceneManager::LoadScene(screens::Gameplay);
        Step(2);
    }
    EXPECT_EQ(CoinManager::Instance(), first);
    EXPECT_EQ(first->Coins(), 3);
    int wallets = 0;
    Runtime::Get().ForEachObject(
        [&](platform::GameObject& o) { wallets += o.GetComponent<CoinManager>() != nullptr; });
    EXPECT_EQ(wallets, 1);
    // A copy that is made and destroyed does not take the balance with it.
    first->SetCoins(9);
    CreateObject("CoinManager")->AddComponent<CoinManager>();
    Step();
    EXPECT_EQ(CoinManager::Instance(), first);
    // The 9 was never stored, while storage still holds 3, so a balance reloaded or replaced by
    // the copy would show up here.
    EXPECT_EQ(first->Coins(), 9);
}

}  // namespace
