// A tile filling itself: the chances and their edges, one object a frame, the pushes within the cell, the
// order of the draws, and a filling cut short by recycling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game_flow/platform_controller.h"
#include "player/item_controller.h"
#include "player/obstacle_controller.h"
#include "support/track_fixture.h"

namespace {

using platform::Random;
using platform::Vector3;

constexpr float kCellDepth = 6.0f;
constexpr float kTileZ = 300.0f;

class PlatformTest : public TrackFixture {
  protected:
    // A free tile laid far ahead of the track, not yet filled.
    PlatformController* FreeTile() {
        PlatformController* tile = gm->GetPlatformControl();
        tile->gameObject().SetActive(true);
        tile->transform().SetPosition({0.0f, -0.5f, kTileZ});
        return tile;
    }
};

// The first step of a filling, with every draw scripted: what is placed before the first wait.
TEST_F(PlatformTest, ChanceEdgesOfTheFirstStep) {
    struct Case {
        const char* name;
        float obstacle, coin, magnet;
        std::vector<float> draws;
        int obstacles, coins, magnets;
        float x, dz;  // where the one placed object ends up, relative to the tile
    } cases[] = {
        {"all chances 0 and no draw at 0", 0, 0, 0, std::vector<float>(9, 0.5f), 0, 0, 0, 0, 0},
        // Obstacles include equality: a draw of exactly 0 places one even at chance 0. Index 0.5 of three
        // spots is the middle cell; the push is drawn at its lower bound, the scale; 1 pushes back.
        {"obstacle chance 0, draw 0", 0, 0, 0, {0, 0.5f, 0, 1}, 1, 0, 0, 0, -0.8f},
        // Coins and magnets are strict: a draw of 0 at chance 0 places nothing.
        {"coin and magnet chance 0, draw 0", 0, 0, 0, {1, 1, 1, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
        // Chance 1 for coins: a draw of exactly 1 fails, the next places a coin on the first spot, pushed
        // forward by the whole allowed distance.
        {"coin chance 1, draw 1 then 0.3",
         0,
         1,
         0,
         {1, 1, 1, 1, 0.3f, 0, 1, 0.5f},
         0,
         1,
         0,
         -2,
         kCellDepth * 0.5f},
        {"magnet chance 1 after the coins", 0, 0, 1, {1, 1, 1, 1, 1, 1, 0.2f, 0.99f, 0, 0.7f}, 0, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Begin();
        PlatformController* tile = FreeTile();
        Random::SetScripted(c.draws);
        tile->HandlePlatform(c.obstacle, c.coin, c.magnet, 0.8f);
        EXPECT_EQ(Random::ScriptedLeft(), 0u) << "each draw in its order, none more";
        EXPECT_EQ(ActiveCount(gm->ObstaclePool()), c.obstacles);
        EXPECT_EQ(ActiveCount(gm->CoinPool()), c.coins);
        EXPECT_EQ(ActiveCount(gm->MagnetPool()), c.magnets);
        platform::Transform* placed = nullptr;
        float depth = 0, lift = 0;
        if (c.obstacles) {
            ObstacleController* o = gm->ObstaclePool().front();
            placed = &o->transform();
            EXPECT_EQ(o->transform().localScale(), Vector3(1.0f, 1.0f, 0.8f));
            EXPECT_NEAR(o->GetSize().z, 0.8f, 1e-4f);
        } else if (c.coins || c.magnets) {
            ItemController* item = c.coins ? gm->CoinPool().front() : gm->MagnetPool().front();
            placed = &item->transform();
            depth = item->GetSize().z;
            lift = 0.2f;
        }
        if (!placed) continue;
        const Vector3 p = placed->position();
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, -0.75f + lift) << "on the cell's centre, coins and magnets raised";
        // A push of a whole half cell is cut back by half the object's depth.
        const float expectedDz = c.dz > 0 ? c.dz - depth * 0.5f : c.dz;
        EXPECT_NEAR(p.z - kTileZ, expectedDz, 1e-4f);
    }
}

TEST_F(PlatformTest, ObstacleOnEveryCellPushedToAlternatingSides) {
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Restart();
        Random::Seed(77 + run);
        Begin();
        PlatformController* tile = FreeTile();
        tile->HandlePlatform(1, 1, 1, 1.2f);
        EXPECT_EQ(ActiveCount(gm->ObstaclePool()), 1) << "one object a frame";
        Step();
        EXPECT_EQ(ActiveCount(gm->ObstaclePool()), 2);
        Step(5);
        ASSERT_EQ(gm->ObstaclePool().size(), 3u);
        std::vector<float> xs, pushes;
        for (ObstacleController* o : gm->ObstaclePool()) {
            xs.push_back(o->transform().position().x);
            pushes.push_back(o->transform().position().z - kTileZ);
        }
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{-2, 0, 2}));
        // d, -d, d, each at least the depth scale off the centre and inside the cell.
        for (float push : pushes) {
            EXPECT_GE(std::abs(push), 1.2f - 1e-5f);
            EXPECT_LE(std::abs(push), kCellDepth * 0.5f - 0.6f + 1e-5f);
        }
        EXPECT_LT(pushes[0] * pushes[1], 0.0f);
        EXPECT_LT(pushes[1] * pushes[2], 0.0f);
        // No free spot is left for coins or magnets.
        EXPECT_TRUE(gm->CoinPool().empty());
        EXPECT_TRUE(gm->MagnetPool().empty());
    }
}

TEST_F(PlatformTest, CoinOnEveryFreeCellAndNoMagnetAfter) {
    Begin();
    PlatformController* tile = FreeTile();
    tile->HandlePlatform(0, 1, 1, 1);
    Step(5);
    EXPECT_TRUE(gm->ObstaclePool().empty());
    EXPECT_EQ(ActiveCount(gm->CoinPool()), 3);
    EXPECT_TRUE(gm->MagnetPool().empty());
    for (ItemController* coin : gm->CoinPool()) {
        const float dz = coin->transform().position().z - kTileZ;
        EXPECT_LE(std::abs(dz), kCellDepth * 0.5f - coin->GetSize().z * 0.5f + 1e-4f);
    }
}

TEST_F(PlatformTest, RecyclingCutsTheFillingShortAndAReusedTileStartsAfresh) {
    Begin();
    PlatformController* tile = FreeTile();
    tile->HandlePlatform(1, 0, 0, 1);
    ASSERT_EQ(ActiveCount(gm->ObstaclePool()), 1);
    tile->gameObject().SetActive(false);
    Step(5);
    EXPECT_EQ(gm->ObstaclePool().size(), 1u) << "nothing placed after the tile went";
    EXPECT_EQ(ActiveCount(gm->ObstaclePool()), 1) << "what was placed stays for the recycler";

    // Laid again, it fills all three of its cells anew.
    gm->ObstaclePool().front()->gameObject().SetActive(false);
    tile->gameObject().SetActive(true);
    tile->HandlePlatform(1, 0, 0, 1);
    Step(5);
    EXPECT_EQ(ActiveCount(gm->ObstaclePool()), 3);
}

}  // namespace
