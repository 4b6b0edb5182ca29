#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "support/runtime_log.h"

namespace {

using platform::BoxCollider;
using platform::Collider;
using platform::GameObject;
using platform::Physics;
using platform::RaycastHit;
using platform::Runtime;
using platform::SphereCollider;
using platform::Vector3;
using runtime_log::gLog;
using runtime_log::Log;
using runtime_log::Take;

// Writes "<self><-<other>" for every trigger contact its object receives.
class ContactLog : public platform::Component {
  public:
    std::function<void(Collider& other)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        gLog.push_back(gameObject().name + "<-" + other.gameObject().name);
        if (onEnter) onEnter(other);
    }
};

class PhysicsTest : public runtime_log::Fixture {
  protected:
    static GameObject* Body(const std::string& name, const Vector3& position, int layer) {
        GameObject* o = platform::CreateObject(name);
        o->transform().SetPosition(position);
        o->layer = layer;
        o->AddComponent<ContactLog>();
        return o;
    }
    static GameObject* Box(const std::string& name, const Vector3& position, const Vector3& scale,
                           int layer = 0, bool trigger = false) {
        GameObject* o = Body(name, position, layer);
        o->transform().SetLocalScale(scale);
        o->AddComponent<BoxCollider>()->isTrigger = trigger;
        return o;
    }
    static GameObject* Ball(const std::string& name, const Vector3& position, float radius, int layer = 0,
                            bool trigger = false) {
        GameObject* o = Body(name, position, layer);
        auto* sphere = o->AddComponent<SphereCollider>();
        sphere->radius = radius;
        sphere->isTrigger = trigger;
        return o;
    }
    // This frame's contacts, sorted: the order between the two sides is not part of the contract.
    static Log Contacts() {
        Log taken = Take();
        std::sort(taken.begin(), taken.end());
        return taken;
    }
};

// ---------------------------------------------------------------- ray casts

TEST_F(PhysicsTest, RaycastFindsTheNearestHitWithinDistanceLayersAndTriggers) {
    // Created far to near, so the nearest hit is not simply the first collider tried.
    Box("wall", {0, 0, 10}, {2, 2, 4}, 2);              // scaled: z 8 .. 12
    Box("gate", {0, 0, 5}, {1, 1, 1}, 1, true);         // trigger, z 4.5 .. 5.5
    Ball("ball", {0, 0, 0}, 0.5f, 3);                   // holds the origin
    GameObject* post = platform::CreateObject("post");  // scaled through its parent: z -7 .. -5
    post->transform().SetPosition({0, 0, -6});
    post->transform().SetLocalScale({1, 1, 2});
    platform::CreateObject("post box", &post->transform())->AddComponent<BoxCollider>();

    const uint32_t all = Physics::AllLayers;
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float maxDistance;
        uint32_t mask;
        bool hitTriggers;
        const char* hit;  // "" for none
        float distance;
        platform::RayStart start = platform::RayStart::SkipInside;
    };
    const auto inside = platform::RayStart::HitSolidInside;
    const Case cases[] = {
        {"nearest, skipping the ball around the origin", {0, 0, 0}, {0, 0, 1}, 100, all, true, "gate", 4.5f},
        {"direction of any length", {0, 0, 0}, {0, 0, 7}, 100, all, true, "gate", 4.5f},
        {"short of the gate", {0, 0, 0}, {0, 0, 1}, 4.4f, all, true, "", 0},
        {"triggers left out", {0, 0, 0}, {0, 0, 1}, 100, all, false, "wall", 8},
        {"gate's layer masked out", {0, 0, 0}, {0, 0, 1}, 100, ~(1u << 1), true, "wall", 8},
        {"only the ball's layer, from inside it", {0, 0, 0}, {0, 0, 1}, 100, 1u << 3, true, "", 0},
        {"from inside the gate", {0, 0, 5}, {0, 0, 1}, 100, all, true, "wall", 3},
        {"the ball from behind", {0, 0, -3}, {0, 0, 1}, 100, 1u << 3, true, "ball", 2.5f},
        {"box scaled by its parent", {0, 0, 0}, {0, 0, -1}, 100, all, true, "post box", 5},
        {"wide of the wall", {1.5f, 0, 0}, {0, 0, 1}, 100, all, true, "", 0},
        // A collider whose surface holds the origin holds the origin.
        {"from the wall's face, away from it", {0, 0, 8}, {0, 0, -1}, 100, all, true, "gate", 2.5f},
        {"from the wall's face, along it", {0, 0.5f, 8}, {0, 1, 0}, 100, all, true, "", 0},
        {"from the wall's edge, into it", {1, 0, 8}, {-1, 0, 1}, 100, all, true, "", 0},
        {"from the ball's surface, away from it", {0, 0, -0.5f}, {0, 0, -1}, 100, 1u << 3, true, "", 0},
        {"from the ball's surface, into it", {0, 0.5f, 0}, {0, -1, 0}, 100, 1u << 3, true, "", 0},
        // Asked to, a solid collider that holds the origin is hit at once; a trigger never is.
        {"solid first: inside the wall", {0, 0, 10}, {0, 0, 1}, 100, all, true, "wall", 0, inside},
        {"solid first: on the wall's face", {0, 0, 8}, {0, 0, -1}, 100, all, true, "wall", 0, inside},
        {"solid first: inside the ball", {0, 0, 0}, {0, 0, 1}, 100, all, true, "ball", 0, inside},
        {"solid first: inside the gate", {0, 0, 5}, {0, 0, 1}, 100, all, true, "wall", 3, inside},
        {"solid first: ball masked out", {0, 0, 0}, {0, 0, 1}, 100, ~(1u << 3), true, "gate", 4.5f, inside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool found =
            Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.hitTriggers, c.start);
        ASSERT_EQ(found, *c.hit != '\0');
        if (!found) continue;
        EXPECT_EQ(hit.collider->gameObject().name, c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0.0f,
                    1e-4f);
    }
}

TEST_F(PhysicsTest, RaycastIgnoresInactiveObjectsAndDisabledColliders) {
    GameObject* near = Box("near", {0, 0, 3}, {1, 1, 1});
    Box("far", {0, 0, 6}, {1, 1, 1});
    RaycastHit hit;
    near->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->gameObject().name, "far");
    near->SetActive(true);
    near->GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->gameObject().name, "far");
}

// ---------------------------------------------------------------- trigger contacts

TEST_F(PhysicsTest, TriggerEnterFiresOnceOnBothSidesEachTimeAnOverlapBegins) {
    Ball("ball", {0, 0, 0}, 0.5f);
    GameObject* coin = Box("coin", {0, 0, 5}, {1, 1, 1}, 0, true);
    Step();
    EXPECT_TRUE(Contacts().empty());

    coin->transform().SetPosition({0, 0, 0.8f});
    Step();
    EXPECT_EQ(Contacts(), (Log{"ball<-coin", "coin<-ball"}));
    Step(3);
    EXPECT_TRUE(Contacts().empty());

    coin->transform().SetPosition({0, 0, 5});
    Step();
    coin->transform().SetPosition({0, 0, 0.8f});
    Step();
    EXPECT_EQ(Contacts(), (Log{"ball<-coin", "coin<-ball"}));
}

TEST_F(PhysicsTest, TwoSolidCollidersNeverReportAContact) {
    Ball("ball", {0, 0, 0}, 0.5f);
    Box("block", {0, 0, 0.5f}, {1, 1, 1});
    Step(2);
    EXPECT_TRUE(Contacts().empty());
}

// A way to switch one side of a contact off and on again.
struct Switch {
    const char* name;
    std::function<void(GameObject& coin, bool on)> set;
};
const Switch kActive{"deactivated", [](GameObject& coin, bool on) { coin.SetActive(on); }};
const Switch kCollider{"collider disabled",
                       [](GameObject& coin, bool on) { coin.GetComponent<Collider>()->SetEnabled(on); }};

TEST_F(PhysicsTest, NoContactWhileASideIsOffOrItsLayersDoNotCollide) {
    const Switch cases[] = {
        kActive,
        kCollider,
        {"layers switched off", [](GameObject&, bool on) { Physics::SetLayerCollision(1, 2, on); }},
    };
    for (const Switch& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Ball("ball", {0, 0, 0}, 0.5f, 1);
        GameObject* coin = Box("coin", {0, 0, 0.8f}, {1, 1, 1}, 2, true);
        c.set(*coin, false);
        Step(2);
        EXPECT_TRUE(Contacts().empty());
        c.set(*coin, true);
        Step();
        EXPECT_EQ(Contacts(), (Log{"ball<-coin", "coin<-ball"}));
    }
}

TEST_F(PhysicsTest, ContactThatTakesTheOtherSideDownEndsItsOtherContacts) {
    const std::pair<const char*, void (*)(GameObject*)> cases[] = {
        {"deactivated", [](GameObject* o) { o->SetActive(false); }},
        {"destroyed at once", platform::DestroyImmediate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        void (*takeDown)(GameObject*) = c.second;
        Restart();
        // The ball collects the coin; the coin also sits in a magnet's field. Created in this order, the
        // ball and coin meet first.
        GameObject* ball = Ball("ball", {0, 0, 0}, 0.5f);
        Box("coin", {0, 0, 0.3f}, {1, 1, 1}, 0, true);
        Ball("magnet", {0, 0, 0}, 2.0f, 0, true);
        ball->GetComponent<ContactLog>()->onEnter = [takeDown](Collider& other) {
            if (other.gameObject().name == "coin") takeDown(&other.gameObject());
        };
        Step();
        Log contacts = Contacts();
        EXPECT_NE(std::find(contacts.begin(), contacts.end(), "ball<-coin"), contacts.end());
        EXPECT_EQ(std::find(contacts.begin(), contacts.end(), "coin<-magnet"), contacts.end());
        EXPECT_EQ(std::find(contacts.begin(), contacts.end(), "magnet<-coin"), contacts.end());
        // The ball's own contact with the magnet is unaffected.
        EXPECT_NE(std::find(contacts.begin(), contacts.end(), "ball<-magnet"), contacts.end());
        EXPECT_NE(std::find(contacts.begin(), contacts.end(), "magnet<-ball"), contacts.end());
        Step();
        EXPECT_TRUE(Contacts().empty());
    }
}

TEST_F(PhysicsTest, PairSkippedWhileASideWasOffBeginsWhenItIsBackStillOverlapping) {
    // The ball switches the coin off before the coin's pair with the magnet is reached; the magnet puts
    // it back before the next pass. The coin never left the magnet's field, yet its contact never began.
    GameObject* ball = Ball("ball", {0, 0, 0}, 0.5f);
    GameObject* coin = Box("coin", {0, 0, 0.3f}, {1, 1, 1}, 0, true);
    Ball("magnet", {0, 0, 0}, 2.0f, 0, true);
    ball->GetComponent<ContactLog>()->onEnter = [](Collider& other) {
        if (other.gameObject().name == "coin") other.gameObject().SetActive(false);
    };
    Step();
    Log first = Contacts();
    ASSERT_EQ(std::find(first.begin(), first.end(), "magnet<-coin"), first.end());
    ball->GetComponent<ContactLog>()->onEnter = nullptr;
    ball->transform().SetPosition({0, 5, 0});  // out of everything's way
    coin->SetActive(true);
    Step();
    EXPECT_EQ(Contacts(), (Log{"coin<-magnet", "magnet<-coin"}));
    Step(2);
    EXPECT_TRUE(Contacts().empty());
}

TEST_F(PhysicsTest, SwitchingASideOffEndsItsContactsEvenWhenItIsBackBeforeTheNextPass) {
    const Switch cases[] = {
        kActive,
        kCollider,
        {"parent deactivated",
         [](GameObject& coin, bool on) { coin.transform().parent()->gameObject().SetActive(on); }},
    };
    for (const Switch& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Ball("ball", {0, 0, 0}, 0.5f);
        GameObject* tile = platform::CreateObject("tile");
        GameObject* coin = Box("coin", {0, 0, 0.8f}, {1, 1, 1}, 0, true);
        coin->transform().SetParent(&tile->transform());
        Step();
        ASSERT_EQ(Contacts(), (Log{"ball<-coin", "coin<-ball"}));

        // Off and on between two passes: a pooled coin handed out again where it was.
        c.set(*coin, false);
        c.set(*coin, true);
        Step();
        EXPECT_EQ(Contacts(), (Log{"ball<-coin", "coin<-ball"}));

        // Switching itself off in its own contact, then back on before the next pass: its contacts
        // ended with it, so they begin again.
        bool once = true;
        coin->GetComponent<ContactLog>()->onEnter = [&](Collider&) {
            if (!once) return;
            once = false;
            c.set(*coin, false);
        };
        c.set(*coin, false);
        Step();  // ends the pair
        c.set(*coin, true);
        Step();
        Log selfOff = Contacts();
        EXPECT_NE(std::find(selfOff.begin(), selfOff.end(), "coin<-ball"), selfOff.end());
        c.set(*coin, true);
        Step();
        EXPECT_EQ(Contacts(), (Log{"ball<-coin", "coin<-ball"}));
        Step();
        EXPECT_TRUE(Contacts().empty());
    }
}

// The broad phase against every pair tried one by one, over random worlds: small and huge boxes and
// spheres, points, a far and a NaN one, two colliders on one object, layers that do not meet, and
// colliders switched off, on again or destroyed before the pass. In some worlds only one layer holds
// triggers, so some solid layers meet none; in the last ones triggers are few, as on a track, where the
// pass tries the pairs one by one instead of building its grid.
TEST_F(PhysicsTest, ContactsMatchAPairByPairCheckInRandomWorlds) {
    auto meet = [](Collider* a, Collider* b) {
        if (!a->bounds().Intersects(b->bounds())) return false;
        auto* sa = dynamic_cast<SphereCollider*>(a);
        auto* sb = dynamic_cast<SphereCollider*>(b);
        if (sa && sb) {
            float r = sa->worldRadius() + sb->worldRadius();
            return glm::distance(sa->worldCenter(), sb->worldCenter()) <= r * (1 + 1e-6f);
        }
        if (sa || sb) {
            SphereCollider* sphere = sa ? sa : sb;
            platform::Bounds box = (sa ? b : a)->bounds();
            Vector3 c = sphere->worldCenter();
            return glm::distance(c, glm::clamp(c, box.min(), box.max())) <= sphere->worldRadius();
        }
        return true;
    };
    struct World {
        unsigned seed;
        float triggers;    // the share of colliders that are triggers
        int triggerLayer;  // the only layer triggers are on, or -1
    };
    const World worlds[] = {{1, 0.3f, -1}, {2, 0.3f, -1}, {3, 0.3f, -1}, {4, 0.3f, -1},  {5, 0.3f, -1},
                            {6, 0.3f, -1}, {7, 0.3f, 2},  {8, 0.3f, 2},  {9, 0.02f, -1}, {10, 0.03f, 2}};
    for (const World& world : worlds) {
        const unsigned seed = world.seed;
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Restart();
        std::mt19937 rng(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        auto chance = [&](float p) { return uniform(0, 1) < p; };
        Physics::SetLayerCollision(1, 2, false);
        Physics::SetLayerCollision(3, 3, false);
        std::vector<Collider*> colliders;
        const int count = 150 + static_cast<int>(seed) * 40;
        for (int i = 0; i < count; ++i) {
            GameObject* o =
                Body("o" + std::to_string(i), {uniform(-10, 10), uniform(-2, 2), uniform(-10, 10)},
                     static_cast<int>(rng() % 4));
            const float size = chance(0.05f) ? uniform(20, 60) : chance(0.05f) ? 0.0f : uniform(0.1f, 2.5f);
            for (int k = chance(0.1f) ? 2 : 1; k > 0; --k) {
                Collider* c;
                if (chance(0.4f)) {
                    auto* sphere = o->AddComponent<SphereCollider>();
                    sphere->radius = size * 0.5f;
                    c = sphere;
                } else {
                    auto* box = o->AddComponent<BoxCollider>();
                    box->size = {size, uniform(0.1f, 2.0f), uniform(0.1f, 2.0f) * (chance(0.1f) ? 30 : 1)};
                    c = box;
                }
                c->isTrigger =
                    chance(world.triggers) && (world.triggerLayer < 0 || o->layer == world.triggerLayer);
                colliders.push_back(c);
            }
        }
        colliders.front()->transform().SetPosition({1e6f, 0, 1e6f});
        colliders.back()->transform().SetPosition({std::nanf(""), 0, 0});
        // Switch a share off, some back on, and destroy a few, so the list of colliders that are on has had
        // entries taken from its middle.
        for (Collider* c : colliders) {
            if (chance(0.2f)) c->gameObject().SetActive(false);
            if (chance(0.1f)) c->SetEnabled(false);
        }
        for (Collider* c : colliders)
            if (chance(0.5f)) c->gameObject().SetActive(true);
        std::vector<Collider*> alive;
        for (Collider* c : colliders) {
            if (chance(0.03f)) platform::DestroyImmediate(&c->gameObject());
            if (!c->gameObject().destroyed()) alive.push_back(c);
        }

        Log expected;
        for (std::size_t i = 0; i < alive.size(); ++i)
            for (std::size_t j = i + 1; j < alive.size(); ++j) {
                Collider *a = alive[i], *b = alive[j];
                if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled() ||
                    (!a->isTrigger && !b->isTrigger) || &a->gameObject() == &b->gameObject() ||
                    !Physics::LayersCollide(a->gameObject().layer, b->gameObject().layer) || !meet(a, b))
                    continue;
                expected.push_back(a->gameObject().name + "<-" + b->gameObject().name);
                expected.push_back(b->gameObject().name + "<-" + a->gameObject().name);
            }
        std::sort(expected.begin(), expected.end());
        Step();
        EXPECT_EQ(Contacts(), expected);
        EXPECT_GT(expected.size(), 20u) << "seed " << seed;  // the worlds are crowded enough to say something
    }
}

}  // namespace
