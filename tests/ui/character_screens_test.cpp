// The character carousel, the splash screen and the back key, on the real screens.
#include <cmath>

#include "ads/orvane_manager_int.h"
#include "app/character_table.h"
#include "platform/device/screen_sleep.h"
#include "services/coin_manager.h"
#include "support/files.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"
#include "ui/back_key.h"
#include "ui/character_manager.h"
#include "ui/character_scroller.h"
#include "ui/splash_screen.h"

using namespace platform;
using KestrovGames::CoinManager;

namespace {
// Each comparison adds 0 or 1. The callers pass events already filtered to type "sound", since
// reading "name" from a const event that lacks the key is undefined in nlohmann::json.
int Count(const std::vector<nlohmann::json>& sounds, const std::string& name) {
    int n = 0;
    for (const auto& e : sounds) n += e["name"] == name;
    return n;
}
}  // namespace

// Opens the character screen with a chosen stored selection and drives it through queued input and
// button clicks, one frame at a time. The tests then read the scroller's own fields and the
// positions of its characters, which stand 10 units apart with the current one at x = 0. The
// screen is 540 wide, so a pointer at x = 270 is in the middle.
class CharacterScreenTest : public GameFixture {
  protected:
    // The character screen with the first `keep` characters (0: all) and a stored selection.
    CharacterScroller* Open(int selected, std::size_t keep = 0) {
        // The order matters: the stored selection has to be in place before the scene loads, and
        // the list has to be cut after the load but before the first frame, because the carousel
        // is built from it. With keep = 3 the scroller ends up with three characters. A keep above
        // the number of loaded characters would append empty entries instead of cutting.
        Prefs::SetInt(CharacterManager::Selected_Character_Key, selected);
        SceneManager::LoadScene(screens::Character);
        auto& list = CharacterManager::Instance()->characters;
        if (keep) list.resize(keep);
        Step();
        return FindScroller();
    }
    // Looks through every object of the runtime, so it gives null when no scroller exists and the
    // last one visited if there were several. The pointer belongs to the loaded screen, so a test
    // has to fetch it again after Restart().
    static CharacterScroller* FindScroller() {
        CharacterScroller* found = nullptr;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* s = o.GetComponent<CharacterScroller>()) found = s;
        });
        return found;
    }
    // A drag across the line by the mouse or, with `touch`, by a finger.
    void Drag(float fromX, float toX, int steps, bool touch = false) {
        const float y = 480.0f;
        if (touch)
            Input::QueueTouchBegan(3, fromX, y);
        else
            Input::QueuePointerDown(fromX, y);
        // Press, each move and release get a frame of their own, so the scroller sees separate
        // samples with time between them. A drag of 5 steps therefore takes 7 frames.
        Step();
        for (int i = 1; i <= steps; ++i) {
            // The multiplication comes first and is in float, so the division by the integer step
            // count loses nothing. From 400 to 100 in 5 steps the pointer is at 340, 280, 220, 160
            // and 100.
            const float x = fromX + (toX - fromX) * i / steps;
            if (touch)
                Input::QueueTouchMoved(3, x, y);
            else
                Input::QueuePointerMove(x, y);
            Step();
        }
        // The release is at the place of the last move, so it adds no distance of its own to the
        // drag.
        if (touch)
            Input::QueueTouchEnded(3, toX, y);
        else
            Input::QueuePointerUp(toX, y);
        Step();
    }
    // Compares by address, not by content, and gives -1 for a null pointer or for an object that
    // is not in the line.
    static int IndexOf(const CharacterScroller& s, const GameObject* c) {
        for (std::size_t i = 0; i < s.listCharacter.size(); ++i)
            if (s.listCharacter[i] == c) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(CharacterScreenTest, AFingerOrTheMouseBrowsesAndAShortFlickMovesExactlyOne) {
    // Distances are in screen pixels. 300 pixels over five moves and a flick of 60 over two both
    // advance by one character; 15 pixels over three moves springs back to the same one, and still
    // ticks because a snap took place; 4 pixels starts no snap, so there is no tick.
    struct Case {
        const char* name;
        bool touch;
        float from, to;
        int steps;
        int centred;  // from the fourth of seven
        int ticks;
    };
    const Case cases[] = {
        {"a drag that carries the next one to the centre, by finger", true, 400.0f, 100.0f, 5, 4, 1},
        {"the same by the mouse", false, 400.0f, 100.0f, 5, 4, 1},
        {"a short flick left, by finger", true, 270.0f, 210.0f, 2, 4, 1},
        {"a short flick right, by finger", true, 270.0f, 330.0f, 2, 2, 1},
        {"a short flick left, by the mouse", false, 270.0f, 210.0f, 2, 4, 1},
        {"a finger that hardly moves", true, 270.0f, 266.0f, 4, 3, 0},
        {"a touch that moves less than a flick snaps back", true, 270.0f, 255.0f, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the fourth character with a clean clock and input, so the
        // place where one case ended cannot shift the next.
        Restart();
        CharacterScroller* s = Open(3);
        ASSERT_EQ(s->listCharacter.size(), 7u);
        // Recording starts after the screen is open, so the ticks counted are those of the drag
        // and its snap.
        TraceCapture trace;
        Drag(c.from, c.to, c.steps, c.touch);
        // A snap takes about 0.3 s, or 18 frames, so after 40 frames the line is at rest and the
        // centre can be checked exactly.
        Step(40);
        EXPECT_EQ(IndexOf(*s, s->currentCharacter), c.centred);
        EXPECT_NEAR(s->currentCharacter->transform().position().x, 0.0f, 1e-4f);
        // Events() closes the trace before reading it back, so it has to come after the last frame
        // whose sounds matter.
        EXPECT_EQ(Count(trace.Events("sound"), "tick"), c.ticks);
    }
}

TEST_F(CharacterScreenTest, TheArrowsBrowseOneEachAndHideAtTheEnds) {
    CharacterScroller* s = Open(0);
    const int last = static_cast<int>(s->listCharacter.size()) - 1;
    // Click() answers with an empty string when the press went through, and otherwise with the
    // reason it did not, here "hidden".
    EXPECT_EQ(UI::Click("previousCharacterBtn"), "hidden");
    // Two presses close together: the second snap starts while the first still slides, and the line
    // still ends with the third character exactly at the centre.
    ASSERT_EQ(UI::Click("nextCharacterBtn"), "");
    // Four frames are about 0.07 s of a 0.3 s snap, so the second press arrives while the line is
    // still sliding.
    Step(4);
    ASSERT_EQ(UI::Click("nextCharacterBtn"), "");
    Step(60);
    EXPECT_EQ(IndexOf(*s, s->currentCharacter), 2);
    EXPECT_NEAR(s->currentCharacter->transform().position().x, 0.0f, 1e-4f);
    // Checks that the rest of the line kept its spacing: two slots of 10 units put the first
    // character at -20. An interrupted snap that lost part of its distance would show here.
    EXPECT_NEAR(s->listCharacter[0]->transform().position().x, -20.0f, 1e-4f);
    ASSERT_EQ(UI::Click("previousCharacterBtn"), "");
    Step(40);
    EXPECT_EQ(IndexOf(*s, s->currentCharacter), 1);
    Restart();
    // The restart destroyed the old screen and its scroller with it, so s is replaced before it is
    // used again. The index in last stays valid because the full list is loaded both times.
    s = Open(last);
    Step();
    EXPECT_EQ(UI::Click("nextCharacterBtn"), "hidden");
    EXPECT_EQ(UI::Click("previousCharacterBtn"), "");
}

TEST_F(CharacterScreenTest, CarouselStandsAroundTheStoredSelection) {
    // With three characters the selection is clamped to 0..2: a stored 7 centres the last one and
    // a stored -3 the first.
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
            // For selection 1 the line stands at -10, 0 and 10; for selection 7, clamped to 2, it
            // stands at -20, -10 and 0. The centred character alone is pushed to z = 2 and
            // enlarged to 1.5.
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
    // The third character has to be one that must be bought, otherwise the cases with and without
    // its owned flag would not differ.
    ASSERT_FALSE(looks[2].free);
    const std::string ownedKey = CharacterInfo::OwnedFlagKey(looks[2].name);
    // The case with -1 has the owned flag set, which shows that the range check does not depend on
    // ownership. The logged texts are beginnings of lines, so the number of characters that
    // follows in the message is not fixed here.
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
        // The gameplay screen is loaded a second time with the same bad value still stored: the
        // ball has to be dressed again, but the message must not be logged again.
        SceneManager::LoadScene(screens::Gameplay);
        Step(2);
        const GameObject* look = CharacterManager::Instance()->characters[c.worn].original();
        // The ball shares the mesh of the character's original, so comparing the pointers is
        // enough to tell which character it wears.
        EXPECT_EQ(PlayerController::Instance()->meshFilter->sharedMesh,
                  look->GetComponent<MeshFilter>()->sharedMesh);
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.rfind("characters: ", 0) == 0) lines.push_back(line);
        ASSERT_EQ(lines.size(), c.logged.empty() ? 0u : 1u);
        if (!c.logged.empty()) {
            EXPECT_EQ(lines[0].rfind(c.logged, 0), 0u) << lines[0];
            // The message also names the owned flag key of the first character, in brackets, which
            // ties the line to the character that is worn instead.
            EXPECT_NE(lines[0].find("(" + CharacterInfo::OwnedFlagKey(looks[0].name) + ")"),
                      std::string::npos)
                << lines[0];
        }
        // Falling back to the first character changes what is worn, not what is stored. The next
        // check makes sure that it does not create an owned flag either.
        EXPECT_EQ(Prefs::GetInt(CharacterManager::Selected_Character_Key), c.stored)
            << "left as it was stored";
        EXPECT_EQ(Prefs::HasKey(ownedKey), c.owned);
    }
}

TEST_F(CharacterScreenTest, ScaleAndPushFallOffToHalfASpacing) {
    CharacterScroller* s = Open(0, 3);
    Transform& t = s->listCharacter[1]->transform();  // at x = 10
    // Moves the second character from 10 to 5, half a spacing from the centre, where both effects
    // have just run out. The next move takes it to 2.5, halfway between there and the centre, and
    // gives half of each: scale 1.25 between 1 and 1.5, and z = 1 between 0 and 2.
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
    // Four pixels in four frames is one pixel a frame. The position is compared as well as the
    // tick, since the line could creep along with the pointer without ever snapping.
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
    // Shifts the line from -10, 0, 10 to -17, -7, 3, which makes the third character the nearest
    // to the centre.
    for (GameObject* c : s->listCharacter) s->MoveAndScaleCharacter(c->transform(), {-7.0f, 0.0f, 0.0f});
    // The last one now stands 3 units right of the centre: a press and a release that count as moving.
    TraceCapture trace;
    Input::QueuePointerDown(270.0f, 480.0f);
    Step();
    // The pointer is pressed and released at the same spot, so the flag is set by hand between the
    // two. Without it the release would count as a plain press and start no snap.
    s->isMoving = true;
    Input::QueuePointerUp(270.0f, 480.0f);
    Step();
    EXPECT_EQ(s->currentCharacter, s->listCharacter[2]);
    const int frames =
        StepUntil([&] { return std::abs(s->listCharacter[2]->transform().position().x) < 1e-4f; });
    // The snap lasts 0.3 s whatever the distance left, here 3 units. That is 18 frames, with two
    // frames allowed for where the count starts and ends.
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
    // Lets the snap finish before the clock is frozen, so that any later change of position could
    // only come from the second drag.
    Step(40);
    EXPECT_NEAR(s->listCharacter[2]->transform().position().x, 0.0f, 1e-4f);

    // Two samples at one moment have no speed: nothing moves, nothing divides by zero.
    Time::SetTimeScale(0.0f);
    const float before = s->listCharacter[2]->transform().position().x;
    // With a time scale of 0 the frames still run and still read input, but game time stands
    // still, so every sample of this drag carries the same time.
    Drag(100.0f, 400.0f, 3);
    EXPECT_FLOAT_EQ(s->listCharacter[2]->transform().position().x, before);
    for (GameObject* c : s->listCharacter) EXPECT_TRUE(std::isfinite(c->transform().position().x));
    Time::SetTimeScale(1.0f);
}

TEST_F(CharacterScreenTest, TheTurnBackRunsOnRawAnglesAt180DegreesASecond) {
    CharacterScroller* s = Open(0, 3);
    Transform& t = s->currentCharacter->transform();
    // Ends the rotation without the turn back, so that the angle set by hand is not changed before
    // the turn back is asked for.
    s->StopRotateCurrentCharacter(false);
    t.SetEulerAngles({0.0f, 350.0f, 0.0f});
    s->StopRotateCurrentCharacter(true);
    Step();
    // One frame at 180 degrees a second is 3 degrees, so the angle should be near 347. Taking the
    // short way round would raise it above 350 or wrap it to a small value, and the two bounds
    // rule out both.
    EXPECT_LT(t.eulerAngles().y, 350.0f);
    EXPECT_GT(t.eulerAngles().y, 300.0f);  // back through 349, not on to 360
    // The comparison with 0 is exact, so the turn has to land on zero and not merely come close.
    // 350 degrees take about 1.94 s, or 117 frames, well within the limit of 200.
    const int frames = StepUntil([&] { return t.eulerAngles().y == 0.0f; }, 200);
    EXPECT_NEAR(frames / 60.0, 350.0 / 180.0, 2.0 / 60.0);
}

TEST_F(CharacterScreenTest, BuyingWithExactlyThePriceLeavesNothingAndShowsSelect) {
    // The preferences are kept in a real folder here because the test reads the file back. It is
    // emptied first, as an owned flag left by an earlier run would make the character already
    // bought, and it is opened before Open() stores the selection.
    const auto dir = std::filesystem::path(TUMBLERON_TEST_TMP) / "buying";
    std::filesystem::remove_all(dir);
    Prefs::Open(dir);
    CharacterScroller* s = Open(1);
    auto* info = s->currentCharacter->GetComponent<CharacterInfo>();
    ASSERT_FALSE(info->isFree);
    // A copy of the colour, taken while the character is still locked, to compare with the one
    // shown after the purchase.
    const Color lockedLook = s->currentCharacter->GetComponent<MeshRenderer>()->sharedMaterial->color;

    // One coin short is the nearest balance that must not be enough; the exact price is tried
    // further down.
    CoinManager::Instance()->SetCoins(info->characterPrice - 1);
    s->lastCurrentCharacter = nullptr;  // the buttons follow the balance until the next release
    Step();
    EXPECT_FALSE(s->unlockButtonObject->activeSelf());
    EXPECT_FALSE(s->unlockBtn->interactable);
    EXPECT_TRUE(s->characterPriceUI->activeSelf());
    EXPECT_EQ(s->characterPriceTxt->text, std::to_string(info->characterPrice));

    // Not owned: shown in its own colour, a little muted, under a padlock.
    const Color own = CharacterManager::Instance()
                          ->characters[1]
                          .original()
                          ->GetComponent<MeshRenderer>()
                          ->sharedMaterial->color;
    EXPECT_GE(lockedLook.r, own.r * 0.7f);
    EXPECT_GE(lockedLook.g, own.g * 0.7f);
    EXPECT_GE(lockedLook.b, own.b * 0.7f);
    EXPECT_TRUE(UI::Find("lockedBadge")->gameObject().activeInHierarchy());

    CoinManager::Instance()->SetCoins(info->characterPrice);
    Step();
    ASSERT_TRUE(s->unlockButtonObject->activeSelf());
    // The price is on the button that spends it.
    EXPECT_EQ(UI::Find("unlockBtn")->gameObject().GetComponentInChildren<Text>()->text,
              "UNLOCK " + std::to_string(info->characterPrice));
    // When the coins are taken, the owned flag is stored already, on disk too.
    int ownedWhenPaid = -1, ownedOnDiskWhenPaid = -1;
    // The order is tested from inside the payment: this runs when the balance changes, and the
    // flag must be there by then. If it were stored afterwards, a process that ended in between
    // would have taken the coins without giving the character.
    CoinManager::CoinsUpdated.Subscribe(this, [&](int32_t) {
        ownedWhenPaid = Prefs::GetInt(info->characterName);
        // Waits for pending writes before reading the file. The parse is told not to throw, so a
        // missing or half-written file gives a value that is not an object and counts as not
        // owned.
        Prefs::WaitForWrites();
        const auto stored = nlohmann::json::parse(testfiles::ReadText(dir / "prefs.json"), nullptr, false);
        ownedOnDiskWhenPaid = stored.is_object() ? stored.value(info->characterName, 0) : 0;
    });
    EXPECT_EQ(UI::Click("unlockBtn"), "");
    Step(2);
    // The handler refers to local variables of this test, so it must be gone before they are.
    CoinManager::CoinsUpdated.Unsubscribe(this);
    EXPECT_EQ(ownedWhenPaid, 1);
    EXPECT_EQ(ownedOnDiskWhenPaid, 1);
    EXPECT_EQ(CoinManager::Instance()->Coins(), 0);
    EXPECT_EQ(Prefs::GetInt(info->characterName), 1);
    EXPECT_TRUE(s->selectButonObject->activeSelf());
    EXPECT_FALSE(s->unlockButtonObject->activeSelf());
    // Owned: shown in its own colour, and the price stays on show.
    EXPECT_NE(s->currentCharacter->GetComponent<MeshRenderer>()->sharedMaterial->color, lockedLook);
    EXPECT_TRUE(s->characterPriceUI->activeSelf());
    EXPECT_FALSE(UI::Find("lockedBadge")->gameObject().activeInHierarchy());
    // Bought once, never charged again.
    CoinManager::Instance()->SetCoins(5);
    EXPECT_TRUE(info->Unlock());
    EXPECT_EQ(CoinManager::Instance()->Coins(), 5);
}

TEST_F(CharacterScreenTest, AFreeCharacterHidesItsPriceAndOffersSelect) {
    CharacterScroller* s = Open(0);
    // Far more coins than are needed, so the unlock button cannot be hidden merely because the
    // balance is too low.
    CoinManager::Instance()->SetCoins(100000);
    Step();
    EXPECT_TRUE(s->currentCharacter->GetComponent<CharacterInfo>()->isFree);
    EXPECT_FALSE(s->characterPriceUI->activeSelf());
    EXPECT_FALSE(s->unlockButtonObject->activeSelf());
    EXPECT_TRUE(s->selectButonObject->activeSelf());
}

TEST_F(CharacterScreenTest, SelectStoresTheIndexAndTheBallWearsTheCharacter) {
    const auto dir = std::filesystem::path(TUMBLERON_TEST_TMP) / "selecting";
    std::filesystem::remove_all(dir);
    Prefs::Open(dir);
    CharacterScroller* s = Open(2);
    // The third character is marked as owned so that Select is offered for it, and the stored
    // selection is put back to 0 so that the 2 found later can only have come from the button.
    // Clearing lastCurrentCharacter makes the scroller set its buttons again.
    Prefs::SetInt(s->currentCharacter->GetComponent<CharacterInfo>()->characterName, 1);
    Prefs::SetInt(CharacterManager::Selected_Character_Key, 0);
    s->lastCurrentCharacter = nullptr;
    Step();
    ASSERT_EQ(UI::Click("selectButonObject"), "");
    Step(3);
    EXPECT_EQ(Prefs::GetInt(CharacterManager::Selected_Character_Key), 2);
    // On disk at once, not left to the store's later write.
    Prefs::WaitForWrites();
    const auto stored = nlohmann::json::parse(testfiles::ReadText(dir / "prefs.json"), nullptr, false);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored.value(CharacterManager::Selected_Character_Key, -1), 2);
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
        // A later copy that loaded its characters into the surviving manager would make the list
        // longer, although the instance would still be the same.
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
    // Recording starts before the scene is loaded, so the first digit is not missed. The digits
    // appear around frames 30, 90 and 150 and the button around 210.
    TraceCapture trace;
    SceneManager::LoadScene(screens::Splash);
    // Pressing where the button will be does nothing while it is hidden.
    Step(60);
    EXPECT_EQ(UI::Click("StartBtn"), "hidden");
    // This brings the count to 210 frames, the last point at which the button must still be
    // hidden; two frames later it has to accept the press.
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
        // Keeps the first frame on which the button is shown and ignores later events for it; -1
        // means that it has not been seen yet.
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

TEST_F(GameFixture, TheSplashsStartAndTheCharacterSelectEachAskForAnInterstitial) {
    struct Case {
        const char* name;
        const char* screen;
        const char* button;
    };
    for (const Case& c : {Case{"the splash's start", screens::Splash, "StartBtn"},
                          Case{"the character screen's select", screens::Character, "selectButonObject"}}) {
        SCOPED_TRACE(c.name);
        Restart();
        // Has to follow Restart(), which sets the networks back to filling nothing.
        FillAds();
        SceneManager::LoadScene(c.screen);
        Step();
        auto* interstitials = OrvaneManagerInt::Instance();
        ASSERT_NE(interstitials, nullptr);
        // The interstitial has to be loaded before the button is pressed, otherwise there would be
        // nothing to show when it is asked for.
        StepUntil([&] { return interstitials->interstitial && interstitials->interstitial->IsLoaded(); });
        // The condition does the pressing itself: it tries the button after every frame and stops
        // at the first press that is accepted. The limit of 400 leaves room for the splash's
        // countdown of about 210 frames.
        StepUntil([&] { return UI::Click(c.button).empty(); }, 400);
        Step(2);
        EXPECT_TRUE(Logged("AdShow"));
        ASSERT_NE(ads::Showing(), nullptr);
        EXPECT_EQ(ads::Showing()->kind, ads::AdKind::Interstitial);
        EXPECT_EQ(ads::Showing()->network, ads::Network::Orvane);
        EXPECT_EQ(SceneManager::activeSceneName(), "Gameplay");
    }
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
    // Read after the dialog has opened, so the 30 frames that follow are compared with the place
    // where the ball was frozen.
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
    // Time::time() is game time, so its advance shows that the clock really runs again, beyond the
    // time scale reading 1.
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

TEST_F(GameFixture, TheGameplayScreensBackKeySaysAndDoesWhatEachStateMeans) {
    enum class Outcome { QuitsTheApp, HomeMenu };
    // reach takes the game from the home menu to the state under test. asks tells whether the key
    // opens the dialog there; when it does not, as after a game over, the key leads straight to
    // the outcome and the three texts are not compared.
    struct Case {
        const char* name;
        int storedLevel;
        std::function<void(GameManager&)> reach;
        bool asks;
        const char* title;
        const char* message;
        const char* yes;
        Outcome outcome;
    };
    // Shared by the cases that leave a run, so the level in it has to agree with their storedLevel
    // of 3.
    const char* const leave = "Your coins are kept. Play starts again at level 3.";
    const Case cases[] = {
        {"home menu", 3, [](GameManager&) {}, true, "Quit Tumbleron?", "Your coins and progress are saved.",
         "QUIT", Outcome::QuitsTheApp},
        {"play", 3, [](GameManager& gm) { gm.PlayingGame(); }, true, "Leave this run?", leave, "LEAVE",
         Outcome::HomeMenu},
        {"pause", 3,
         [](GameManager& gm) {
             gm.PlayingGame();
             UIManager::Instance()->PauseBtn();
         },
         true, "Leave this run?", leave, "LEAVE", Outcome::HomeMenu},
        // Level 4 came after passing level 3, which is not a checkpoint: play goes back to level 3.
        {"past a level that is not a checkpoint", 3,
         [](GameManager& gm) {
             GameManager::CurrentLevel = 4;
             gm.PlayingGame();
         },
         true, "Leave this run?", leave, "LEAVE", Outcome::HomeMenu},
        {"game over", 3,
         [](GameManager& gm) {
             gm.PlayingGame();
             gm.GameOver();
         },
         false, "", "", "", Outcome::HomeMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Prefs::SetInt(GameManager::MaxPassedLevel_PPK, c.storedLevel);
        LoadGameplay();
        Step();
        c.reach(*GameManager::Instance());
        Step(70);
        Input::QueueBackKey();
        Step();
        // Reads the text on the named object itself. The caption of the yes button sits on a child
        // of it, which is why that one is looked up differently below.
        auto text = [](const char* name) { return UI::Find(name)->gameObject().GetComponent<Text>()->text; };
        ASSERT_EQ(UI::Find("QuitDilog")->gameObject().activeSelf(), c.asks);
        if (c.asks) {
            EXPECT_EQ(Time::timeScale(), 0.0f);
            EXPECT_EQ(text("quitDilogTitle"), c.title);
            EXPECT_EQ(text("quitDilogText"), c.message);
            const Text* yes = UI::Find("yesQuit")->gameObject().GetComponentInChildren<Text>();
            ASSERT_NE(yes, nullptr);
            EXPECT_EQ(yes->text, c.yes);
            ASSERT_EQ(UI::Click("yesQuit"), "");
        }
        Step(3);
        if (c.outcome == Outcome::QuitsTheApp) {
            EXPECT_EQ(SceneManager::activeSceneName(), "Exit");
            EXPECT_TRUE(Application::quitRequested());
            continue;
        }
        // The home menu at the level play starts from, with no run under way.
        Step(2 * 60);
        GameManager* gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->GetGameState(), GameState::Prepare);
        EXPECT_EQ(GameManager::CurrentLevel, c.storedLevel);
        EXPECT_TRUE(UIManager::Instance()->playBtn->activeInHierarchy());
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(Application::quitRequested());
    }
}

TEST_F(GameFixture, TheBackKeyClosesTheShareOverlayAndNothingUnderIt) {
    LoadGameplay();
    Step();
    ASSERT_EQ(UI::Click("nativeShareBtn"), "");
    Step(2);
    ASSERT_NE(share::Showing(), nullptr);
    // One press must be used up by the topmost layer. If the screen below saw it as well, the
    // overlay would close and the quit dialog would open in the same frame, with the clock
    // stopped.
    Input::QueueBackKey();
    Step();
    EXPECT_EQ(share::Showing(), nullptr);
    EXPECT_FALSE(UI::Find("QuitDilog")->gameObject().activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // With the overlay gone the key is the screen's again.
    Input::QueueBackKey();
    Step();
    EXPECT_TRUE(UI::Find("QuitDilog")->gameObject().activeSelf());
}

TEST_F(GameFixture, BackKeyOnTheSplashScreenQuitsThroughTheExitScreen) {
    SceneManager::LoadScene(screens::Splash);
    Step(5);
    Input::QueueBackKey();
    Step();
    // The open dialog stops game time, so the way from the yes button to the Exit screen has to
    // work while the clock was standing still.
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
    // Works on a copy, so good stays valid for the next case. A merge patch replaces single keys,
    // merges nested objects and replaces arrays whole: a change of price keeps the name, and a new
    // colour supplies all three channels.
    const auto with = [&](const Entry& change) {
        Entry e = good;
        e.merge_patch(change);
        return e;
    };
    // Starts from an explicit empty array, so a table without characters is written as [] and not
    // as null, and fails for being empty rather than for its type.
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
    // The whole message is compared, so both the path to the bad value and the wording have to
    // match. An exception of another type is not caught here and fails the test as well.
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
        // The largest extent has to be 1, so every character fits the same ball however its
        // surface is shaped.
        EXPECT_NEAR(std::max({size.x, size.y, size.z}), 1.0f, 1e-4f) << l.name;
        // With at most 65535 vertices every index fits in 16 bits.
        EXPECT_LE(l.mesh->vertices.size(), 65535u) << l.name;
        EXPECT_EQ(l.mesh->indices.size() % 3, 0u) << l.name;
        vertexCounts.insert(l.mesh->vertices.size());
        // Faces look outwards: the mesh encloses a positive volume.
        double volume = 0;
        for (std::size_t i = 0; i + 2 < l.mesh->indices.size(); i += 3) {
            const Vector3 a = l.mesh->vertices[l.mesh->indices[i]].position,
                          b = l.mesh->vertices[l.mesh->indices[i + 1]].position,
                          c = l.mesh->vertices[l.mesh->indices[i + 2]].position;
            // Adds the signed volume of the tetrahedron between the origin and each triangle. For
            // a closed mesh the parts outside cancel out and the sum is positive when the
            // triangles wind outwards, negative when they wind inwards. A sphere of diameter 1
            // gives about 0.52, so 0.05 leaves room for thin shapes.
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
        EXPECT_GT(volume, 0.05) << l.name;
    }
    // Characters that differ in colour alone would share one vertex count and add a single entry
    // to the set.
    EXPECT_GE(vertexCounts.size(), 5u) << "shapes, not recolours";
}
