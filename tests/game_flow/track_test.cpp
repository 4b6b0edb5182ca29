// Laying the track on the real gameplay screen: start tiles, gaps, the finishing platform and the pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game_flow/end_platform_controller.h"
#include "game_flow/platform_controller.h"
#include "player/item_controller.h"
#include "player/obstacle_controller.h"
#include "support/track_fixture.h"

namespace {

using platform::Component;
using platform::GameObject;
using platform::Random;
using platform::Vector3;

constexpr float kTile = 6.0f;  // depth of one tile of the gameplay screen

// The quiet row with `tiles` tiles that fill themselves with these chances; no gaps unless a test asks.
LevelData Row(int tiles) {
    LevelData d = TrackFixture::QuietRow(tiles);
    d.CoinFrequency = 0.4f;
    d.MagnetFrequency = 0.05f;
    d.ObstacleData.ObstacleFrequency = 0.3f;
    d.ObstacleData.MinObstacleZScale = d.ObstacleData.MaxObstacleZScale = 1.25f;
    return d;
}

class TrackTest : public TrackFixture {
  protected:
    static bool EndActive(const GameManager* gm) { return gm->endPlatformControl->gameObject().activeSelf(); }
    int LoggedCount(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
};

TEST_F(TrackTest, TwentyTilesThenTheFinishingPlatformOnce) {
    Load(Row(20), 7);
    Step();
    ASSERT_EQ(gm->PlatformPool().size(), 9u);  // 3 empty + 6 first tiles
    EXPECT_FLOAT_EQ(gm->PlatformZSize(), kTile);
    EXPECT_EQ(gm->platformCount, 11);
    // The remaining 11 come one call at a time; the platform appears on the call that uses up the count.
    for (int i = 0; i < 11; ++i) {
        ASSERT_FALSE(EndActive(gm)) << "after " << i << " calls";
        gm->CreateNextPlatform();
    }
    EXPECT_EQ(gm->platformCount, 0);
    ASSERT_EQ(gm->PlatformPool().size(), 20u);
    // Under the ball (half its height down), then end to end.
    for (std::size_t i = 0; i < 20; ++i) {
        const Vector3 p = gm->PlatformPool()[i]->transform().position();
        EXPECT_FLOAT_EQ(p.z, kTile * i) << "tile " << i;
        EXPECT_FLOAT_EQ(p.y, -0.5f) << "tile " << i;
        EXPECT_FLOAT_EQ(p.x, 0.0f) << "tile " << i;
    }
    // 3 empty tiles, then 17 with the row's chances.
    for (std::size_t i = 0; i < 20; ++i) {
        const PlatformController* t = gm->PlatformPool()[i];
        SCOPED_TRACE("tile " + std::to_string(i));
        ASSERT_EQ(t->handleCount, 1);
        const bool empty = i < 3;
        EXPECT_FLOAT_EQ(t->lastObstacleFrequency, empty ? 0.0f : 0.3f);
        EXPECT_FLOAT_EQ(t->lastCoinFrequency, empty ? 0.0f : 0.4f);
        EXPECT_FLOAT_EQ(t->lastMagnetFrequency, empty ? 0.0f : 0.05f);
        EXPECT_FLOAT_EQ(t->lastObstacleZScale, empty ? 1.0f : 1.25f);
    }
    EndPlatformController* end = gm->endPlatformControl;
    ASSERT_TRUE(EndActive(gm));
    EXPECT_FLOAT_EQ(end->transform().position().z, kTile * 20);
    EXPECT_FLOAT_EQ(end->transform().position().y, -0.5f);
    EXPECT_FLOAT_EQ(gm->NextPlatformPos().z, kTile * 20);
    EXPECT_EQ(end->nextLevelText->text, "LEVEL 8");
    EXPECT_EQ(LoggedCount("0"), 1);

    // Later calls lay nothing and leave the platform alone.
    end->transform().SetPosition({0, 0, -50});
    for (int i = 0; i < 3; ++i) gm->CreateNextPlatform();
    EXPECT_EQ(gm->PlatformPool().size(), 20u);
    EXPECT_EQ(gm->platformCount, 0);
    EXPECT_FLOAT_EQ(end->transform().position().z, -50.0f);
    EXPECT_EQ(LoggedCount("0"), 1);
}

TEST_F(TrackTest, CountUsedUpByEmptyTilesLaysNothingMore) {
    for (int tiles : {0, 1, 3}) {
        SCOPED_TRACE("tiles " + std::to_string(tiles));
        Restart();
        Begin(Row(tiles));
        EXPECT_EQ(gm->platformCount, tiles - 3);
        ASSERT_EQ(gm->PlatformPool().size(), 3u);
        for (int i = 0; i < 4; ++i) gm->CreateNextPlatform();
        EXPECT_EQ(gm->PlatformPool().size(), 3u);
        EXPECT_EQ(gm->platformCount, tiles - 3);
        EXPECT_FALSE(EndActive(gm));
        EXPECT_FALSE(Logged("0"));
    }
}

TEST_F(TrackTest, FrequencyOneGivesAGapBeforeEveryThirdTileAndGapTilesStayBare) {
    LevelData row = Row(40);
    row.PlatformSpaceData = {2.0f, 2.0f, 1.0f};
    row.CoinFrequency = row.MagnetFrequency = row.ObstacleData.ObstacleFrequency = 1;
    Begin(row);
    for (int i = 0; i < 6; ++i) gm->CreateNextPlatform();
    const auto& pool = gm->PlatformPool();
    ASSERT_EQ(pool.size(), 15u);
    // The empty start tiles leave spaceCount at 3, so the first further tile already follows a gap.
    float next = 3 * kTile;
    for (std::size_t i = 3; i < pool.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const bool gap = (i - 3) % 3 == 0;
        const float z = next + (gap ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(pool[i]->transform().position().z, z);
        EXPECT_EQ(pool[i]->handleCount, gap ? 0 : 1);
        if (!gap) {
            EXPECT_FLOAT_EQ(pool[i]->lastObstacleFrequency, 1.0f);
        }
        next = z + kTile;
    }
    EXPECT_FLOAT_EQ(gm->NextPlatformPos().z, next);
}

TEST_F(TrackTest, DrawOfExactlyZeroGivesAGapAtFrequencyZeroOnceTwoTilesAreLaid) {
    LevelData row = Row(40);
    row.PlatformSpaceData = {2.5f, 2.5f, 0.0f};
    row.ObstacleData.MinObstacleZScale = 1;
    row.ObstacleData.MaxObstacleZScale = 2;
    row.ObstacleData.ObstacleFrequency = row.CoinFrequency = row.MagnetFrequency = 0;
    Load(row);
    gm->firstPlatformNumber = 4;
    // Start draws (length, ground, obstacle, speed), then per tile the gap draw and either the gap length
    // or the depth scale and the filling's chances (three cells, three phases: all fail at 1; the empty
    // start tiles draw them too). Every gap draw is 0: the gap rule alone decides.
    const std::vector<float> bare(9, 1.0f);
    std::vector<float> draws = {0.5f, 0, 0, 0};                                       // start
    for (int i = 0; i < 3; ++i) draws.insert(draws.end(), bare.begin(), bare.end());  // the empty tiles
    draws.insert(draws.end(), {0, 0.5f,                                               // spaceCount 3: gap
                               0, 0.25f});  // spaceCount 0: regular, scale 1.25
    draws.insert(draws.end(), bare.begin(), bare.end());
    draws.insert(draws.end(), {0, 0.75f});  // spaceCount 1: regular, scale 1.75
    draws.insert(draws.end(), bare.begin(), bare.end());
    draws.insert(draws.end(), {0, 0.5f});  // spaceCount 2: gap
    Random::SetScripted(draws);
    Step();
    EXPECT_EQ(Random::ScriptedLeft(), 0u);
    const auto& pool = gm->PlatformPool();
    ASSERT_EQ(pool.size(), 7u);
    const float z0 = 3 * kTile;
    const float expectedZ[] = {z0 + 2.5f, z0 + 2.5f + kTile, z0 + 2.5f + 2 * kTile, z0 + 5.0f + 3 * kTile};
    const int expectedHandles[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("further tile " + std::to_string(i));
        EXPECT_FLOAT_EQ(pool[3 + i]->transform().position().z, expectedZ[i]);
        EXPECT_EQ(pool[3 + i]->handleCount, expectedHandles[i]);
    }
    EXPECT_FLOAT_EQ(pool[4]->lastObstacleZScale, 1.25f);
    EXPECT_FLOAT_EQ(pool[5]->lastObstacleZScale, 1.75f);
}

// Four pools behave alike: the earliest-created free entry first, a new copy only when all are in use.
struct PoolCase {
    const char* name;
    std::function<Component*(GameManager*, Vector3)> take;  // takes an entry and puts it to use at pos
    std::function<std::vector<Component*>(const GameManager*)> pool;
};

template <typename T>
std::vector<Component*> AsComponents(const std::vector<T*>& v) {
    return {v.begin(), v.end()};
}

TEST_F(TrackTest, PoolsReuseTheEarliestFreeEntryAndGrowOnlyWhenAllAreInUse) {
    const PoolCase cases[] = {
        {"tiles",
         [](GameManager* gm, Vector3 pos) -> Component* {
             PlatformController* t = gm->GetPlatformControl();
             EXPECT_FALSE(t->gameObject().activeSelf());
             t->gameObject().SetActive(true);
             t->transform().SetPosition(pos);
             return t;
         },
         [](const GameManager* gm) { return AsComponents(gm->PlatformPool()); }},
        {"obstacles", [](GameManager* gm, Vector3 pos) -> Component* { return gm->CreateObstacle(pos); },
         [](const GameManager* gm) { return AsComponents(gm->ObstaclePool()); }},
        {"coins", [](GameManager* gm, Vector3 pos) -> Component* { return gm->CreateCoin(pos); },
         [](const GameManager* gm) { return AsComponents(gm->CoinPool()); }},
        {"magnets", [](GameManager* gm, Vector3 pos) -> Component* { return gm->CreateMagnet(pos); },
         [](const GameManager* gm) { return AsComponents(gm->MagnetPool()); }},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Begin(Row(40));
        // Fill up to at least three entries, all in use.
        while (c.pool(gm).size() < 3) c.take(gm, {0, 0, 100});
        std::vector<Component*> before = c.pool(gm);
        for (Component* e : before) ASSERT_TRUE(e->gameObject().activeSelf());
        const std::size_t n = before.size();
        before[n - 1]->gameObject().SetActive(false);
        before[1]->gameObject().SetActive(false);

        Component* first = c.take(gm, {1, 0, 30});
        Component* second = c.take(gm, {-1, 0, 31});
        EXPECT_EQ(first, before[1]);
        EXPECT_EQ(second, before[n - 1]);
        EXPECT_EQ(c.pool(gm).size(), n);
        EXPECT_TRUE(first->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(first->transform().position().z, 30.0f);
        EXPECT_FLOAT_EQ(first->transform().position().x, 1.0f);

        Component* grown = c.take(gm, {0, 0, 32});
        ASSERT_EQ(c.pool(gm).size(), n + 1);
        EXPECT_EQ(grown, c.pool(gm).back());
        EXPECT_TRUE(std::find(before.begin(), before.end(), grown) == before.end());
    }
}

TEST_F(TrackTest, PoolHandsOutFreeEntriesInactiveAndGrowsFromEmpty) {
    LevelData row = Row(40);
    row.ObstacleData.ObstacleFrequency = 0;  // tiles that stay bare leave the pools empty
    Begin(row);
    ASSERT_TRUE(gm->ObstaclePool().empty());
    ObstacleController* o = gm->GetObstacleControl();
    ASSERT_EQ(gm->ObstaclePool().size(), 1u);
    EXPECT_FALSE(o->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(o->transform().position().z, 0.0f);
    // Still free, so the same one again.
    EXPECT_EQ(gm->GetObstacleControl(), o);
    ItemController* coin = gm->GetCoinControl();
    ItemController* magnet = gm->GetMagnetControl();
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_FALSE(magnet->gameObject().activeSelf());
    EXPECT_EQ(coin->itemType, ItemType::COIN);
    EXPECT_EQ(magnet->itemType, ItemType::MAGNET);
}

TEST_F(TrackTest, CoinBurstsArePooledAndReusedOnceTheirBurstIsOver) {
    Begin(Row(40));
    // Made with the level, waiting switched off.
    const std::vector<platform::ParticleSystem*> made = gm->CoinExplodeList();
    ASSERT_EQ(static_cast<int>(made.size()), gm->coinExplodeNumber);
    for (auto* burst : made) EXPECT_FALSE(burst->gameObject().activeSelf());
    EXPECT_EQ(gm->GetCoinExplode(), made[0]) << "the earliest free one";

    // More at once than were made: the pool grows by one.
    for (int i = 0; i <= gm->coinExplodeNumber; ++i) gm->CreateCoinExplode({2, 1, 40.0f + i});
    const auto& pool = gm->CoinExplodeList();
    ASSERT_EQ(static_cast<int>(pool.size()), gm->coinExplodeNumber + 1);
    for (int i = 0; i <= gm->coinExplodeNumber; ++i) {
        EXPECT_TRUE(pool[i]->gameObject().activeSelf());
        EXPECT_TRUE(pool[i]->isPlaying()) << "the burst plays as it is switched on";
        EXPECT_EQ(pool[i]->transform().position(), platform::Vector3(2, 1, 40.0f + i));
    }

    // Over after its lifetime, and back in the pool; the next coin takes the first again, afresh.
    Step(static_cast<int>(pool[0]->startLifetime * 60.0f) + 1);
    for (auto* burst : pool) EXPECT_FALSE(burst->gameObject().activeSelf());
    gm->CreateCoinExplode({-2, 1, 80});
    EXPECT_EQ(static_cast<int>(pool.size()), gm->coinExplodeNumber + 1);
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    EXPECT_TRUE(pool[0]->isPlaying());
    EXPECT_FLOAT_EQ(pool[0]->elapsed(), 0.0f);
    EXPECT_EQ(pool[0]->transform().position(), platform::Vector3(-2, 1, 80));
}

}  // namespace
