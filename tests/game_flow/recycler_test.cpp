// The recycler behind the ball and the finishing platform, on the real gameplay screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game_flow/end_platform_controller.h"
#include "game_flow/object_reseter.h"
#include "game_flow/platform_controller.h"
#include "platform/physics/physics.h"
#include "player/item_controller.h"
#include "player/obstacle_controller.h"
#include "support/track_fixture.h"

namespace {

using platform::BoxCollider;
using platform::Collider;
using platform::Component;
using platform::GameObject;
using platform::Runtime;
using platform::Time;
using platform::Transform;
using platform::Vector3;

constexpr float kTile = 6.0f;

class RecyclerTest : public TrackFixture {
  protected:
    static ObjectReseter* Recycler() {
        ObjectReseter* found = nullptr;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* r = o.GetComponent<ObjectReseter>()) found = r;
        });
        return found;
    }
    static std::vector<Collider*> Markers(const PlatformController* tile) {
        std::vector<Collider*> m;
        for (Transform* child : tile->transform().children())
            if (child->gameObject().tag == "Respawn")
                m.push_back(child->gameObject().GetComponent<Collider>());
        return m;
    }
    // The ball is put where a test wants it; it stands in Prepare, so it does not move by itself.
    static void PutBall(GameManager* gm, float z) { gm->player->SetPosition({0, 0, z}); }
};

// Objects a test expects to stay switched on, with a name for messages.
void ExpectWholeActive(const GameObject& root, const std::string& what) {
    EXPECT_TRUE(root.activeSelf()) << what;
    for (const Transform* child : root.transform().children())
        ExpectWholeActive(child->gameObject(), what + "/" + child->gameObject().name);
}

TEST_F(RecyclerTest, RollingThroughTheLevelRecyclesEachPassedTileToTheFront) {
    Begin(QuietRow(40));
    const auto& pool = gm->PlatformPool();
    ASSERT_EQ(pool.size(), 9u);
    ASSERT_EQ(gm->platformCount, 31);
    EndPlatformController* end = gm->endPlatformControl;
    const GameObject& ball = gm->player->gameObject();

    int recycled = 0;
    for (float z = 1; z <= 270; z += 1) {
        SCOPED_TRACE("ball at z " + std::to_string(z));
        std::map<const PlatformController*, std::pair<float, bool>> before;
        for (auto* t : pool) before[t] = {t->transform().position().z, t->gameObject().activeSelf()};
        const float next = gm->NextPlatformPos().z;
        const int count = gm->platformCount;
        PutBall(gm, z);
        Step();

        ASSERT_EQ(pool.size(), 9u);
        std::vector<const PlatformController*> passed;
        for (auto* t : pool) {
            auto [oldZ, wasActive] = before[t];
            const bool moved = t->transform().position().z != oldZ;
            if (moved || (wasActive && !t->gameObject().activeSelf())) passed.push_back(t);
        }
        ASSERT_LE(passed.size(), 1u);
        if (!passed.empty()) {
            const PlatformController* t = passed[0];
            EXPECT_LT(before[t].first + kTile / 2, z) << "a tile the ball has not left yet";
            if (count > 0) {
                // The freed tile is the one the pool hands out again, at the front.
                EXPECT_TRUE(t->gameObject().activeSelf());
                EXPECT_FLOAT_EQ(t->transform().position().z, next);
                EXPECT_EQ(gm->platformCount, count - 1);
                ++recycled;
            } else {
                EXPECT_FALSE(t->gameObject().activeSelf());
                EXPECT_EQ(gm->platformCount, count);
            }
        } else {
            EXPECT_EQ(gm->platformCount, count);
        }

        int active = 0;
        for (auto* t : pool) {
            if (!t->gameObject().activeSelf()) {
                EXPECT_LT(t->transform().position().z + kTile / 2, z) << "a tile ahead was switched off";
                continue;
            }
            ++active;
            ASSERT_EQ(t->grounds.size(), 3u);
            for (auto* cell : t->grounds) EXPECT_TRUE(cell->gameObject().activeSelf()) << "a ground cell";
        }
        if (gm->platformCount > 0) {
            EXPECT_EQ(active, 9);
        }
        EXPECT_TRUE(ball.activeSelf());
        if (recycled == 31) ExpectWholeActive(end->gameObject(), "finishing platform");
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(recycled, 31);
    EXPECT_EQ(gm->platformCount, 0);
    EXPECT_FLOAT_EQ(end->transform().position().z, 40 * kTile);
    ExpectWholeActive(end->gameObject(), "finishing platform");
    for (auto* t : pool) EXPECT_FALSE(t->gameObject().activeSelf());
}

TEST_F(RecyclerTest, TileWhoseMarkersArriveOneAfterTheOtherGivesOneNewTile) {
    Begin(QuietRow(40));
    ObjectReseter* recycler = Recycler();
    ASSERT_NE(recycler, nullptr);
    const auto& pool = gm->PlatformPool();
    PlatformController* first = pool[0];
    PlatformController* second = pool[1];
    const std::vector<Collider*> markers = Markers(first);
    ASSERT_EQ(markers.size(), 2u);

    const float front = gm->NextPlatformPos().z;
    recycler->OnTriggerEnter(*markers[0]);
    EXPECT_EQ(gm->platformCount, 30);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(first->transform().position().z, front);
    recycler->OnTriggerEnter(*markers[1]);
    EXPECT_EQ(gm->platformCount, 30);
    EXPECT_FLOAT_EQ(first->transform().position().z, front);
    EXPECT_FLOAT_EQ(gm->NextPlatformPos().z, front + kTile);
    EXPECT_EQ(pool.size(), 9u);

    // Only the last tile is remembered: the reused first tile is recycled again after another one.
    recycler->OnTriggerEnter(*Markers(second)[1]);
    EXPECT_EQ(gm->platformCount, 29);
    EXPECT_FLOAT_EQ(second->transform().position().z, front + kTile);
    recycler->OnTriggerEnter(*markers[1]);
    EXPECT_EQ(gm->platformCount, 28);
    EXPECT_FLOAT_EQ(first->transform().position().z, front + 2 * kTile);
    EXPECT_EQ(pool.size(), 9u);
}

TEST_F(RecyclerTest, ObjectsLeftOnATileAreSwitchedOffByTheirOwnContact) {
    struct Case {
        const char* name;
        std::function<Component*(GameManager*, Vector3)> create;
    };
    const Case cases[] = {
        {"obstacle", [](GameManager* gm, Vector3 p) -> Component* { return gm->CreateObstacle(p); }},
        {"coin", [](GameManager* gm, Vector3 p) -> Component* { return gm->CreateCoin(p); }},
        {"magnet", [](GameManager* gm, Vector3 p) -> Component* { return gm->CreateMagnet(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Begin(QuietRow(40));
        PlatformController* tile = gm->PlatformPool()[1];
        const Vector3 tilePos = tile->transform().position();
        // On the middle of the tile, on each lane.
        std::vector<Component*> objects;
        for (float x : {-2.0f, 0.0f, 2.0f}) objects.push_back(c.create(gm, tilePos + Vector3(x, 0, 0)));

        bool allOff = false, tileGone = false;
        for (float z = 1; z <= 20 && !tileGone; z += 1) {
            PutBall(gm, z);
            Step();
            tileGone = tile->transform().position().z != tilePos.z;
            bool off = true;
            for (Component* o : objects) off = off && !o->gameObject().activeSelf();
            if (off && !allOff) {
                allOff = true;
                // The tile itself is still there: the objects went by their own contact.
                EXPECT_FALSE(tileGone) << "switched off only with their tile, ball at " << z;
            }
        }
        ASSERT_TRUE(tileGone);
        EXPECT_TRUE(allOff);
        for (Component* o : objects) {
            EXPECT_FALSE(o->gameObject().activeSelf());
            EXPECT_FLOAT_EQ(o->transform().position().z, tilePos.z);  // not carried along with the tile
        }
        // Back in their pool.
        EXPECT_EQ(c.create(gm, {0, 0, 100}), objects[0]);
    }
}

TEST_F(RecyclerTest, RecyclerTouchesNeitherTheBallNorGroundNorTheFinishingPlatform) {
    // A short level: the finishing platform is laid during the start, right in front of the empty tiles.
    Begin(QuietRow(9));
    EndPlatformController* end = gm->endPlatformControl;
    ASSERT_TRUE(end->gameObject().activeSelf());
    ObjectReseter* recycler = Recycler();
    ASSERT_NE(recycler, nullptr);
    // Sweep the recycler itself over everything, ball and finishing platform included.
    recycler->gameObject().GetComponent<FollowBehind>()->SetEnabled(false);
    for (float z = -10; z <= 100; z += 1) {
        recycler->transform().SetPosition({0, 0, z});
        Step();
        ASSERT_TRUE(gm->player->gameObject().activeSelf()) << "recycler at " << z;
        ExpectWholeActive(end->gameObject(), "finishing platform");
        for (auto* t : gm->PlatformPool())
            for (auto* cell : t->grounds) ASSERT_TRUE(cell->gameObject().activeSelf());
        if (::testing::Test::HasFailure()) break;
    }
}

class EndPlatformTest : public RecyclerTest {
  protected:
    // A level of 9 tiles: the finishing platform is laid during the start.
    EndPlatformController* StartWithPlatform() {
        Begin(QuietRow(9));
        EndPlatformController* end = gm->endPlatformControl;
        EXPECT_TRUE(end->gameObject().activeSelf());
        return end;
    }
};

TEST_F(EndPlatformTest, CaptionNamesTheLevel) {
    EndPlatformController* end = StartWithPlatform();
    EXPECT_EQ(end->nextLevelText->text, "LEVEL 2");
    for (auto [level, text] :
         {std::pair{8, "LEVEL 8"}, std::pair{12, "LEVEL 12"}, std::pair{100, "LEVEL 100"}}) {
        end->SetNextLevelText(level);
        EXPECT_EQ(end->nextLevelText->text, text);
    }
}

TEST_F(EndPlatformTest, PassingTheLevelRaisesTheCaptionTenUnitsInSevenTenthsOfASecond) {
    EndPlatformController* end = StartWithPlatform();
    Transform& caption = end->nextLevelText->transform();
    const Vector3 start = caption.position();
    const float endY = start.y + 10;
    gm->PassLevel();
    float lastY = caption.position().y;
    EXPECT_GT(lastY, start.y);
    int frames = 0;
    while (caption.position().y != endY && frames < 50) {
        Step();
        ++frames;
        const Vector3 p = caption.position();
        EXPECT_GT(p.y, lastY) << "frame " << frames;
        EXPECT_LE(p.y, endY) << "frame " << frames;
        EXPECT_FLOAT_EQ(p.x, start.x);
        EXPECT_FLOAT_EQ(p.z, start.z);
        lastY = p.y;
        // Linear: halfway after 0.35 s (the first step came with the call, 1/60 s).
        if (frames == 20) {
            EXPECT_NEAR(p.y, start.y + 5, 0.01f);
        }
    }
    // 0.7 s at 60 frames per second, counting the step made by the call.
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 42);
    EXPECT_EQ(caption.position().y, endY);
    // Done: the caption is left where it is.
    caption.SetPosition(start);
    Step(3);
    EXPECT_EQ(caption.position().y, start.y);
}

TEST_F(EndPlatformTest, FrameLongerThanTheRiseMovesTheCaptionStraightToTheEnd) {
    EndPlatformController* end = StartWithPlatform();
    Transform& caption = end->nextLevelText->transform();
    const Vector3 start = caption.position();
    // Frames are capped at 0.1 s; a time scale of 10 makes one a whole second of game time.
    Time::SetTimeScale(10);
    Runtime::Get().Step(0.1f);
    ASSERT_FLOAT_EQ(Time::deltaTime(), 1.0f);
    end->HandlePlayHitEndWall();
    EXPECT_EQ(caption.position().y, start.y + 10);
    EXPECT_EQ(caption.position().x, start.x);
    EXPECT_EQ(caption.position().z, start.z);
    // It ends after that one frame without touching the caption again.
    caption.SetPosition(start);
    Runtime::Get().Step(0.1f);
    Runtime::Get().Step(0.1f);
    EXPECT_EQ(caption.position().y, start.y);
}

}  // namespace
