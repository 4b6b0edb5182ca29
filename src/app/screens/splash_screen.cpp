// The splash screen: the game's name over a calm backdrop, the big countdown, then the start button low
// in the thumb's reach. The back key asks whether to quit the app.
#include "ui/splash_screen.h"
#include "app/screens/screens.h"
#include "app/screens/ui_kit.h"
#include "platform/scene/scene.h"
#include "ui/back_key.h"

using namespace platform;
using namespace ui_kit;

void screens::BuildSplash() {
    BuildServices();

    GameObject* cam = CreateObject("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = {0.09f, 0.11f, 0.21f, 1.0f};

    RectTransform* canvas = MakeCanvas("Canvas");
    RectTransform* backdrop = Panel("Backdrop", canvas);
    Shape(backdrop, kInk, 0.0f)->raycastTarget = false;

    RectTransform* title = Element("Title", canvas);
    title->Place({0.5f, 0.74f}, {0.0f, 0.0f}, {980.0f, 420.0f});
    RectTransform* ball = Element("Ball", title);
    ball->Place({0.5f, 0.5f}, {0.0f, 150.0f}, {150.0f, 150.0f});
    Shape(ball, kAccent, 75.0f, true)->raycastTarget = false;
    LabelIn(title, "Name", "TUMBLERON", 170.0f, kWhite, {0.0f, -20.0f}, {980.0f, 200.0f}, "gameNameTxt");
    Text* hint = LabelIn(title, "Hint", "swipe to roll, flick up to jump", 48.0f, kMuted, {0.0f, -150.0f},
                         {980.0f, 80.0f}, "hintTxt");
    hint->bold = false;

    auto* splash = canvas->gameObject().AddComponent<SplashScreen>();
    RectTransform* count = Element("CountDown", canvas, "CountDown");
    count->Place({0.5f, 0.42f}, {0.0f, 0.0f}, {600.0f, 460.0f});
    auto* digits = count->gameObject().AddComponent<Text>();
    digits->fontSize = 380.0f;
    digits->color = kGold;
    PopInOnShow(count);
    count->gameObject().SetActive(false);
    splash->CountDown = digits;

    splash->StartBtn = MakeButton(
        canvas, "StartBtn", {0.5f, 0.0f}, {0.0f, 420.0f}, {640.0f, kBig}, kGo, Icon::Play,
        [splash] { splash->StartBtnClick(); }, "START");
    SlideInOnShow(splash->StartBtn->gameObject().GetComponent<RectTransform>());

    auto* back = canvas->gameObject().AddComponent<ExitGameEscap>();
    Dialog d =
        BuildQuitDialog("Quit Tumbleron?", "Your coins and progress are saved.", "QUIT", "KEEP PLAYING");
    back->QuitDilog = d.root;
    d.yes->onClick.Subscribe(back, [back] { back->YesQuit(); });
    d.no->onClick.Subscribe(back, [back] { back->NoQuit(); });
}

void screens::BuildExit() {
    CreateObject("Exit")->AddComponent<ReloadExit>();
}
