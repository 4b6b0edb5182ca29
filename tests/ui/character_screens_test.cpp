// The character carousel, the splash screen and the back key, on the real screens.
#include <cmath>

#include "app/character_table.h"
#include "platform/device/screen_sleep.h"
#include "services/coin_manager.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"
#include "ui/back_key.h"
#include "ui/character_manager.h"
#include "ui/character_scroller.h"
#include "ui/splash_screen.h"

using namespace platform;
using KestrovGames::CoinManager;

namespace {
int Count(const std::vector<nlohmann::json>& sounds, const std::string& name) {
    int n = 0;
    for (const auto& e : sounds) n += e["name"] == name;
    return n;
}
}  // namespace

class CharacterScreenTest : public GameFixture {
  protected:
    // The character screen with the first `keep` characters (0: all) and a stored selection.
    CharacterScroller* Open(int selected, std::size_t keep = 0) {
        Prefs::SetInt(CharacterManager::Selected_Character_Key, selected);
        SceneManager::LoadScene(screens::Character);
        auto& list = CharacterManager::Instance()->characters;
        if (keep) list.resize(keep);
        Step();
        return FindScroller();
    }
    static CharacterScroller* FindScroller() {
        CharacterScroller* found = nullptr;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* s = o.GetComponent<CharacterScroller>()) found = s;
        });
        return found;
    }
    void Drag(float fromX, float toX, int steps) {
        Input::QueuePointerDown(fromX, 480.0f);
        Step();
        for (int i = 1; i <= steps; ++i) {
            Input::QueuePointerMove(fromX + (toX - fromX) * i / steps, 480.0f);
            Step();
        }
        Input::QueuePointerUp(toX, 480.0f);
        Step();
    }
};

TEST_F(CharacterScreenTest, CarouselStandsAroundTheStoredSelection) {
    struct Case {
        int selected;
        int centred;
    } cases[] = {{1, 1}, {7, 2}, {-3, 0}};
    for (const Case& c : cases) {
        Restart();
        CharacterScroller* s = Open(c.selected, 3);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->listCharacter.size(), 3u);
        EXPECT_EQ(s->currentCharacter, s->listCharacter[c.centred]) << "selection " << c.selected;
        for (int i = 0; i < 3; ++i) {
            const Transform& t = s->listCharacter[i]->transform();
            EXPECT_FLOAT_EQ(t.position().x, 10.0f * (i - c.centred)) << "selection " << c.selected;
            const bool centre = i == c.centred;
            EXPECT_FLOAT_EQ(t.position().z, centre ? 2.0f : 0.0f);
            EXPECT_FLOAT_EQ(t.localScale().x, centre ? 1.5f : 1.0f);
            EXPECT_EQ(s->listCharacter[i]->GetComponent<CharacterInfo>()->characterSequenceNumber, i);
        }
    }
}

TEST_F(CharacterScreenTest, AStoredCharacterOutOfRangeOrNotOwnedGivesTheFirstAndIsLoggedOnce) {
    const auto& looks = GameAssets::Get().characters;
    ASSERT_GE(looks.size(), 3u);
    ASSERT_FALSE(looks[2].free);
    const std::string ownedKey = CharacterInfo::OwnedFlagKey(looks[2].name);
    struct Case {
        int stored;
        bool owned;  // the third character's owned flag is set
        int worn;
        std::string logged;  // empty: nothing is logged
    } cases[] = {
        {2, true, 2, ""},
        {2, false, 0, "characters: the stored character 2 is not owned; wearing the first"},
        {99, false, 0, "characters: the stored character 99 is not one of the"},
        {-1, true, 0, "characters: the stored character -1 is not one of the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Restart();
        if (c.owned) Prefs::SetInt(ownedKey, 1);
        Prefs::SetInt(CharacterManager::Selected_Character_Key, c.stored);
        log.clear();
        SceneManager::LoadScene(screens::Gameplay);
        Step(2);
        SceneManager::LoadScene(screens::Gameplay);
        Step(2);
        const GameObject* look = CharacterManager::Instance()->characters[c.worn].original();
        EXPECT_EQ(PlayerController::Instance()->meshFilter->sharedMesh,
                  look->GetComponent<MeshFilter>()->sharedMesh);
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.rfind("characters: ", 0) == 0) lines.push_back(line);
        ASSERT_EQ(lines.size(), c.logged.empty() ? 0u : 1u);
        if (!c.logged.empty()) {
            EXPECT_EQ(lines[0].rfind(c.logged, 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find("(" + CharacterInfo::OwnedFlagKey(looks[0].name) + ")"),
                      std::string::npos)
                << lines[0];
        }
        EXPECT_EQ(Prefs::GetInt(CharacterManager::Selected_Character_Key), c.stored)
            << "left as it was stored";
        EXPECT_EQ(Prefs::HasKey(ownedKey), c.owned);
    }
}

TEST_F(CharacterScreenTest, ScaleAndPushFallOffToHalfASpacing) {
    CharacterScroller* s = Open(0, 3);
    Transform& t = s->listCharacter[1]->transform();  // at x = 10
    s->MoveAndScaleCharacter(t, {-5.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(t.position().z, 0.0f);
    s->MoveAndScaleCharacter(t, {-2.5f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(t.localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(t.position().z, 1.0f);
    // Equally near: the earlier one wins.
    s->MoveAndScaleCharacter(s->listCharacter[0]->transform(), {-2.5f, 0.0f, 0.0f});
    EXPECT_EQ(s->GetNearestCharacter(), s->listCharacter[0]);
}

TEST_F(CharacterScreenTest, ASmallMovementNeitherMovesNorSnaps) {
    CharacterScroller* s = Open(1, 3);
    TraceCapture trace;
    Drag(270.0f, 266.0f, 4);
    Step(30);
    EXPECT_FLOAT_EQ(s->listCharacter[1]->transform().position().x, 0.0f);
    EXPECT_FALSE(s->isMoving);
    EXPECT_EQ(Count(trace.Events("sound"), "tick"), 0);
}

TEST_F(CharacterScreenTest, AReleaseSnapsTheNearestToTheCentreWithOneTick) {
    CharacterScroller* s = Open(1, 3);
    for (GameObject* c : s->listCharacter) s->MoveAndScaleCharacter(c->transform(), {-7.0f, 0.0f, 0.0f});
    // The last one now stands 3 units right of the centre: a press and a release that count as moving.
    TraceCapture trace;
    Input::QueuePointerDown(270.0f, 480.0f);
    Step();
    s->isMoving = true;
    Input::QueuePointerUp(270.0f, 480.0f);
    Step();
    EXPECT_EQ(s->currentCharacter, s->listCharacter[2]);
    const int frames =
        StepUntil([&] { return std::abs(s->listCharacter[2]->transform().position().x) < 1e-4f; });
    EXPECT_NEAR(frames / 60.0, 0.3, 2.0 / 60.0);
    EXPECT_NEAR(s->listCharacter[0]->transform().position().x, -20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s->listCharacter[2]->transform().localScale().x, 1.5f);
    Step(10);
    EXPECT_EQ(Count(trace.Events("sound"), "tick"), 1);
    EXPECT_TRUE(s->isCurrentCharRotating);
}

TEST_F(CharacterScreenTest, ADragFollowsTheFingerAndAFrozenClockSkipsTheStep) {
    CharacterScroller* s = Open(1, 3);
    Drag(400.0f, 100.0f, 5);
    // The finger went left: so did the line, a whole slot, and the next character came to the centre.
    EXPECT_TRUE(s->isMoving);
    EXPECT_EQ(s->currentCharacter, s->listCharacter[2]);
    Step(40);
    EXPECT_NEAR(s->listCharacter[2]->transform().position().x, 0.0f, 1e-4f);

    // Two samples at one moment have no speed: nothing moves, nothing divides by zero.
    Time::SetTimeScale(0.0f);
    const float before = s->listCharacter[2]->transform().position().x;
    Drag(100.0f, 400.0f, 3);
    EXPECT_FLOAT_EQ(s->listCharacter[2]->transform().position().x, before);
    for (GameObject* c : s->listCharacter) EXPECT_TRUE(std::isfinite(c->transform().position().x));
    Time::SetTimeScale(1.0f);
}

TEST_F(CharacterScreenTest, TheTurnBackRunsOnRawAnglesAt180DegreesASecond) {
    CharacterScroller* s = Open(0, 3);
    Transform& t = s->currentCharacter->transform();
    s->StopRotateCurrentCharacter(false);
    t.SetEulerAngles({0.0f, 350.0f, 0.0f});
    s->StopRotateCurrentCharacter(true);
    Step();
    EXPECT_LT(t.eulerAngles().y, 350.0f);
    EXPECT_GT(t.eulerAngles().y, 300.0f);  // back through 349, not on to 360
    const int frames = StepUntil([&] { return t.eulerAngles().y == 0.0f; }, 200);
    EXPECT_NEAR(frames / 60.0, 350.0 / 180.0, 2.0 / 60.0);
}

TEST_F(CharacterScreenTest, BuyingWithExactlyThePriceLeavesNothingAndShowsSelect) {
    CharacterScroller* s = Open(1);
    auto* info = s->currentCharacter->GetComponent<CharacterInfo>();
    ASSERT_FALSE(info->isFree);
    const Color lockedLook = s->currentCharacter->GetComponent<MeshRenderer>()->sharedMaterial->color;

    CoinManager::Instance()->SetCoins(info->characterPrice - 1);
    s->lastCurrentCharacter = nullptr;  // the buttons follow the balance until the next release
    Step();
    EXPECT_FALSE(s->unlockButtonObject->activeSelf());
    EXPECT_FALSE(s->unlockBtn->interactable);
    EXPECT_TRUE(s->characterPriceUI->activeSelf());
    EXPECT_EQ(s->characterPriceTxt->text, std::to_string(info->characterPrice));

    CoinManager::Instance()->SetCoins(info->characterPrice);
    Step();
    ASSERT_TRUE(s->unlockButtonObject->activeSelf());
    EXPECT_EQ(UI::Click("unlockBtn"), "");
    Step(2);
    EXPECT_EQ(CoinManager::Instance()->Coins(), 0);
    EXPECT_EQ(Prefs::GetInt(info->characterName), 1);
    EXPECT_TRUE(s->selectButonObject->activeSelf());
    EXPECT_FALSE(s->unlockButtonObject->activeSelf());
    // Owned: shown in its own colour, and the price stays on show.
    EXPECT_NE(s->currentCharacter->GetComponent<MeshRenderer>()->sharedMaterial->color, lockedLook);
    EXPECT_TRUE(s->characterPriceUI->activeSelf());
    // Bought once, never charged again.
    CoinManager::Instance()->SetCoins(5);
    EXPECT_TRUE(info->Unlock());
    EXPECT_EQ(CoinManager::Instance()->Coins(), 5);
}

TEST_F(CharacterScreenTest, AFreeCharacterHidesItsPriceAndOffersSelect) {
    CharacterScroller* s = Open(0);
    CoinManager::Instance()->SetCoins(100000);
    Step();
    EXPECT_TRUE(s->currentCharacter->GetComponent<CharacterInfo>()->isFree);
    EXPECT_FALSE(s->characterPriceUI->activeSelf());
    EXPECT_FALSE(s->unlockButtonObject->activeSelf());
    EXPECT_TRUE(s->selectButonObject->activeSelf());
}

TEST_F(CharacterScreenTest, SelectStoresTheIndexAndTheBallWearsTheCharacter) {
    CharacterScroller* s = Open(2);
    Prefs::SetInt(s->currentCharacter->GetComponent<CharacterInfo>()->characterName, 1);
    Prefs::SetInt(CharacterManager::Selected_Character_Key, 0);
    s->lastCurrentCharacter = nullptr;
    Step();
    ASSERT_EQ(UI::Click("selectButonObject"), "");
    Step(3);
    EXPECT_EQ(Prefs::GetInt(CharacterManager::Selected_Character_Key), 2);
    EXPECT_TRUE(Logged("2 Oskel Int ads Show Select & Play"));
    ASSERT_EQ(SceneManager::activeSceneName(), "Gameplay");
    Step();
    const GameObject* look = CharacterManager::Instance()->characters[2].original();
    PlayerController* ball = PlayerController::Instance();
    EXPECT_EQ(ball->meshFilter->sharedMesh, look->GetComponent<MeshFilter>()->sharedMesh);
    EXPECT_EQ(ball->meshRender->sharedMaterial, look->GetComponent<MeshRenderer>()->sharedMaterial);
}

TEST_F(CharacterScreenTest, BackKeyReturnsToPlayChoosingNothing) {
    Open(3);
    Input::QueueBackKey();
    Step(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "Gameplay");
    EXPECT_EQ(Prefs::GetInt(CharacterManager::Selected_Character_Key), 3);
}

TEST_F(CharacterScreenTest, ServicesMadeOnAnyScreenSurviveAndLaterCopiesGo) {
    Open(0);
    CharacterManager* first = CharacterManager::Instance();
    CoinManager* wallet = CoinManager::Instance();
    for (const char* screen : {screens::Gameplay, screens::Splash, screens::Character}) {
        SceneManager::LoadScene(screen);
        Step(2);
        EXPECT_EQ(CharacterManager::Instance(), first) << screen;
        EXPECT_EQ(CoinManager::Instance(), wallet) << screen;
        EXPECT_EQ(first->characters.size(), GameAssets::Get().characters.size());
    }
    // A stored selection past the end still dresses the ball, as the first character.
    Prefs::SetInt(CharacterManager::Selected_Character_Key, 99);
    SceneManager::LoadScene(screens::Gameplay);
    Step(2);
    EXPECT_EQ(PlayerController::Instance()->meshFilter->sharedMesh,
              first->characters.front().original()->GetComponent<MeshFilter>()->sharedMesh);
}

// ------------------------------------------------------------------- splash screen

TEST_F(GameFixture, SplashCountsThreeTwoOneThenOffersStart) {
    TraceCapture trace;
    SceneManager::LoadScene(screens::Splash);
    // Pressing where the button will be does nothing while it is hidden.
    Step(60);
    EXPECT_EQ(UI::Click("StartBtn"), "hidden");
    Step(150);
    EXPECT_EQ(UI::Click("StartBtn"), "hidden");
    Step(2);
    EXPECT_EQ(ScreenSleep::timeout(), ScreenSleep::NeverSleep);
    ASSERT_EQ(UI::Click("StartBtn"), "");
    Step(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "Gameplay");

    std::vector<std::pair<int64_t, std::string>> digits;
    int64_t buttonFrame = -1;
    for (const auto& e : trace.Events("ui")) {
        if (e["element"] == "CountDown" && e.contains("text")) digits.push_back({e["frame"], e["text"]});
        if (e["element"] == "StartBtn" && e.value("shown", false) && buttonFrame < 0)
            buttonFrame = e["frame"];
    }
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(digits[0].second, "3");
    EXPECT_EQ(digits[1].second, "2");
    EXPECT_EQ(digits[2].second, "1");
    EXPECT_NEAR(digits[0].first, 30, 1);
    EXPECT_EQ(digits[1].first - digits[0].first, 60);
    EXPECT_EQ(digits[2].first - digits[1].first, 60);
    EXPECT_NEAR(buttonFrame, 210, 2);
    ScreenSleep::Reset();
}

// ------------------------------------------------------------------- back key

TEST_F(GameFixture, BackKeyFreezesPlayUntilNoAndYesStartsTheScreenAfresh) {
    LoadGameplay();
    Step();
    GameManager::Instance()->PlayingGame();
    Step(30);
    PlayerController* ball = PlayerController::Instance();
    Input::QueueBackKey();
    Step();
    ASSERT_TRUE(UI::Find("QuitDilog")->gameObject().activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const float z = ball->transform().position().z;
    Step(30);
    EXPECT_EQ(ball->transform().position().z, z);
    // A second press changes nothing.
    Input::QueueBackKey();
    Step();
    ASSERT_EQ(UI::Click("noQuit"), "");
    Step(2);
    EXPECT_FALSE(UI::Find("QuitDilog")->gameObject().activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    const double resumed = Time::time();
    Step();
    EXPECT_GT(Time::time(), resumed);

    Input::QueueBackKey();
    Step();
    ASSERT_EQ(UI::Click("yesQuit"), "");
    Step(2);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // A fresh screen: a new ball back at the start, waiting for play. (Not compared by address: the new
    // ball may well be built where the old one was.)
    Step();
    ASSERT_NE(PlayerController::Instance(), nullptr);
    EXPECT_EQ(PlayerController::Instance()->transform().position().z, 0.0f);
    EXPECT_EQ(PlayerController::Instance()->GetPlayerState(), PlayerState::Prepare);
}

TEST_F(GameFixture, BackKeyOnTheSplashScreenQuitsThroughTheExitScreen) {
    SceneManager::LoadScene(screens::Splash);
    Step(5);
    Input::QueueBackKey();
    Step();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    ASSERT_EQ(UI::Click("yesQuit"), "");
    Step(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "Exit");
    EXPECT_TRUE(Logged("Apk Quit"));
    EXPECT_TRUE(Application::quitRequested());
}

// ------------------------------------------------------------------- the characters file

TEST(CharacterTable, BadEntriesAreNamedWithTheirPlace) {
    using Entry = nlohmann::ordered_json;
    // A character that passes; each case changes one thing in it.
    const Entry good = {
        {"name", "A"}, {"price", 0}, {"free", true}, {"mesh", {{"shape", "sphere"}}}, {"color", {1, 1, 1}}};
    const auto with = [&](const Entry& change) {
        Entry e = good;
        e.merge_patch(change);
        return e;
    };
    const auto table = [](const std::vector<Entry>& characters) {
        Entry doc = {{"characters", Entry::array()}};
        for (const Entry& c : characters) doc["characters"].push_back(c);
        return doc.dump();
    };
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {table({}), "characters.json: characters: must list at least one character"},
        {table({with({{"price", 5}, {"free", false}})}),
         "characters.json: characters[0].free: the first character must be free"},
        {table({good, with({{"name", "a"}, {"price", 5}, {"free", false}})}),
         "characters.json: characters[1].name: 'a' is already used (names ignore case)"},
        {table({with({{"name", "KESTROV_COINS"}})}),
         "characters.json: characters[0].name: may hold only letters, digits, spaces and hyphens"},
        {table({with({{"price", -1}})}), "characters.json: characters[0].price: must be in 0..1000000"},
        {table({with({{"mesh", {{"shape", "cone"}}}})}),
         "characters.json: characters[0].mesh.shape: must be one of sphere, gem, ribbed, spiky, "
         "superellipsoid, planet"},
        {table({with({{"mesh", {{"shape", "gem"}}}})}),
         "characters.json: characters[0].mesh.detail: is missing"},
        {table({with({{"color", {1, 2, 1}}})}), "characters.json: characters[0].color[1]: must be in 0..1"},
        {table({with({{"speed", 3}})}), "characters.json: characters[0].speed: is not a known setting"},
    };
    for (const Case& c : cases) {
        try {
            ParseCharacterTable(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CharacterTableError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(CharacterTable, TheShippedCharactersAreDistinctShapesTheSizeOfTheBall) {
    const auto looks = LoadCharacterTable(std::string(TUMBLERON_ASSET_DIR) + "/characters.json");
    ASSERT_GE(looks.size(), 6u);
    EXPECT_TRUE(looks[0].free);
    std::set<std::size_t> vertexCounts;
    for (const auto& l : looks) {
        const Vector3 size = l.mesh->bounds.size;
        EXPECT_NEAR(std::max({size.x, size.y, size.z}), 1.0f, 1e-4f) << l.name;
        EXPECT_LE(l.mesh->vertices.size(), 65535u) << l.name;
        EXPECT_EQ(l.mesh->indices.size() % 3, 0u) << l.name;
        vertexCounts.insert(l.mesh->vertices.size());
        // Faces look outwards: the mesh encloses a positive volume.
        double volume = 0;
        for (std::size_t i = 0; i + 2 < l.mesh->indices.size(); i += 3) {
            const Vector3 a = l.mesh->vertices[l.mesh->indices[i]].position,
                          b = l.mesh->vertices[l.mesh->indices[i + 1]].position,
                          c = l.mesh->vertices[l.mesh->indices[i + 2]].position;
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
        EXPECT_GT(volume, 0.05) << l.name;
    }
    EXPECT_GE(vertexCounts.size(), 5u) << "shapes, not recolours";
}
