// The character screen: the carousel in the middle, lit on a pedestal; the coin balance and the way
// back at the top; the centred character's name and price under it; select or buy low in the thumb's
// reach. The back key returns to play without choosing.
#include <algorithm>

#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "app/screens/ui_kit.h"
#include "platform/scene/scene.h"
#include "ui/back_key.h"
#include "ui/character_scroller.h"

using namespace platform;
using namespace ui_kit;

void screens::BuildCharacter() {
    BuildServices();
    const GameAssets& a = GameAssets::Get();

    // Looking back along -z at the centre slot, which the centred character leaves towards the viewer.
    GameObject* cam = CreateObject("Main Camera");
    cam->transform().SetPosition({0.0f, 1.1f, 8.5f});
    cam->transform().SetEulerAngles({8.0f, 180.0f, 0.0f});
    auto* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = {0.11f, 0.13f, 0.25f, 1.0f};
    camera->fieldOfView = 50.0f;

    static const std::shared_ptr<Material> pedestal =
        std::make_shared<Material>("Pedestal", Color{0.24f, 0.27f, 0.45f, 1.0f});
    GameObject* stand = CreateObject("Pedestal");
    stand->transform().SetPosition({0.0f, -0.95f, 2.0f});
    stand->transform().SetLocalScale({2.8f, 0.2f, 2.8f});
    stand->AddComponent<MeshFilter>()->sharedMesh = a.cylinder;
    stand->AddComponent<MeshRenderer>()->sharedMaterial = pedestal;

    RectTransform* canvas = MakeCanvas("Canvas");
    auto* scroller = canvas->gameObject().AddComponent<CharacterScroller>();
    // The drag's gain is set for a 540-pixel-wide screen: the same flick of the thumb moves the line
    // as far on any screen.
    scroller->scrollingSpeed *= 540.0f / static_cast<float>(std::max(1, Screen::width()));
    // Not owned: the character's own colour, a little muted, with a padlock over it.
    scroller->lockedColor = {0.78f, 0.8f, 0.88f, 1.0f};
    // A flick of about 5 % of the width browses one character, on any screen.
    scroller->flickDistance = 0.05f * static_cast<float>(Screen::width());

    // ---- top bar: back on the left, the balance on the right.
    RectTransform* top = Element("TopBar", canvas);
    top->anchorMin = {0.0f, 1.0f};
    top->anchorMax = {1.0f, 1.0f};
    top->pivot = {0.5f, 1.0f};
    top->anchoredPosition = {0.0f, -kMargin};
    top->sizeDelta = {-2.0f * kMargin, kSmall};
    MakeButton(top, "backBtn", {0.0f, 0.5f}, {kSmall * 0.5f, 0.0f}, {kSmall, kSmall}, kPanel, Icon::Back,
               [scroller] { scroller->BackBtn(); });
    RectTransform* coins = Element("Coins", top);
    coins->Place({1.0f, 0.5f}, {0.0f, 0.0f}, {320.0f, 110.0f});
    Shape(coins, kPanel, 55.0f);
    IconIn(coins, Icon::Coin, kGold, {-105.0f, 0.0f}, 76.0f);
    scroller->totalCoinsTxt =
        LabelIn(coins, "TotalCoinsTxt", "0", 62.0f, kWhite, {35.0f, 0.0f}, {200.0f, 100.0f}, "totalCoinsTxt");

    OnScene(LabelIn(canvas, "Title", "CHOOSE YOUR BALL", 84.0f, kWhite, {0.0f, 0.0f}, {980.0f, 120.0f}))
        ->gameObject()
        .GetComponent<RectTransform>()
        ->Place({0.5f, 0.86f}, {0.0f, 0.0f}, {980.0f, 120.0f});
    Text* hint = OnScene(
        LabelIn(canvas, "Hint", "drag sideways to browse", 46.0f, kWhite, {0.0f, 0.0f}, {980.0f, 70.0f}));
    hint->bold = false;
    hint->gameObject().GetComponent<RectTransform>()->Place({0.5f, 0.815f}, {0.0f, 0.0f}, {980.0f, 70.0f});

    // ---- under the character: its name and, for any that costs coins, the price.
    RectTransform* info = Element("Info", canvas);
    info->Place({0.5f, 0.3f}, {0.0f, 0.0f}, {900.0f, 260.0f});
    scroller->characterNameTxt = OnScene(LabelIn(info, "CharacterNameTxt", "", 96.0f, kWhite, {0.0f, 70.0f},
                                                 {900.0f, 130.0f}, "characterNameTxt"));
    RectTransform* price = Element("CharacterPriceUI", info, "characterPriceUI");
    price->Place({0.5f, 0.5f}, {0.0f, -60.0f}, {320.0f, 110.0f});
    Shape(price, kPanel, 55.0f);
    IconIn(price, Icon::Coin, kGold, {-105.0f, 0.0f}, 76.0f);
    scroller->characterPriceTxt = LabelIn(price, "CharacterPriceTxt", "", 62.0f, kGold, {35.0f, 0.0f},
                                          {200.0f, 100.0f}, "characterPriceTxt");
    scroller->characterPriceUI = &price->gameObject();

    // ---- beside the line: an arrow each way, and the padlock over a character not owned.
    constexpr float kLineY = 0.47f;  // the centred character's height on a 9:16 screen
    scroller->previousBtnObject =
        &MakeButton(canvas, "previousCharacterBtn", {0.0f, kLineY}, {kMargin + kSmall * 0.5f, 0.0f},
                    {kSmall, kSmall}, kPanel, Icon::Previous, [scroller] { scroller->PreviousBtn(); })
             ->gameObject();
    scroller->nextBtnObject =
        &MakeButton(canvas, "nextCharacterBtn", {1.0f, kLineY}, {-kMargin - kSmall * 0.5f, 0.0f},
                    {kSmall, kSmall}, kPanel, Icon::Next, [scroller] { scroller->NextBtn(); })
             ->gameObject();
    RectTransform* lock = Element("LockedBadge", canvas, "lockedBadge");
    lock->Place({0.5f, kLineY}, {170.0f, 190.0f}, {130.0f, 130.0f});
    Shape(lock, kPanel, 65.0f, true)->raycastTarget = false;
    IconIn(lock, Icon::Lock, kWhite, {0.0f, 0.0f}, 80.0f);
    scroller->lockedBadge = &lock->gameObject();

    // ---- select, or buy: one big button in the same place, low in the thumb's reach and under the price
    // with room between, over the band an ad banner takes on the other screens; the buy button carries
    // the price too.
    constexpr float kActionY = 330.0f;
    Button* select = MakeButton(
        canvas, "selectButonObject", {0.5f, 0.0f}, {0.0f, kActionY}, {640.0f, kBig}, kGo, Icon::Play,
        [scroller] { scroller->SelectBtn(); }, "SELECT");
    scroller->selectButonObject = &select->gameObject();
    RectTransform* unlock = Element("UnlockButtonObject", canvas, "unlockButtonObject");
    unlock->Place({0.5f, 0.0f}, {0.0f, kActionY}, {640.0f, kBig});
    unlock->pivot = {0.5f, 0.5f};
    Button* buy = MakeButton(
        unlock, "unlockBtn", {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, kBig}, kGold, Icon::Coin,
        [scroller] { scroller->UnlockBtn(); }, "UNLOCK");
    for (Transform* child : buy->gameObject().transform().children())
        if (auto* t = child->gameObject().GetComponent<Text>()) scroller->unlockCaptionTxt = t;
    scroller->unlockButtonObject = &unlock->gameObject();
    scroller->unlockBtn = buy;
    select->gameObject().SetActive(false);
    unlock->gameObject().SetActive(false);

    canvas->gameObject().AddComponent<CharacterEscap>();
}
