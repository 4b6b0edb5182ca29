// The back key's confirmation dialog: a dimmed screen that takes every touch, and a card with the
// question and two answers, the safe one big and first under the thumb.
#include "app/screens/screens.h"
#include "app/screens/ui_kit.h"

using namespace platform;
using namespace ui_kit;

screens::Dialog screens::BuildQuitDialog(const std::string& title, const std::string& message,
                                         const std::string& yesCaption, const std::string& noCaption) {
    // Above every other canvas of the screen.
    RectTransform* canvas = MakeCanvas("DialogCanvas", 100);
    RectTransform* dim = Panel("QuitDilog", canvas, "QuitDilog");
    Shape(dim, kDim, 0.0f);
    // Presses outside the card go nowhere: not to the buttons below, not to the ball as swipes.
    dim->gameObject().AddComponent<Button>();

    RectTransform* card = Element("Card", dim);
    card->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 820.0f});
    Shape(card, kCard, 60.0f, true);
    card->gameObject().AddComponent<Button>();
    Text* heading =
        LabelIn(card, "Title", title, 96.0f, kWhite, {0.0f, 270.0f}, {820.0f, 130.0f}, "quitDilogTitle");
    Text* body =
        LabelIn(card, "Message", message, 52.0f, kMuted, {0.0f, 140.0f}, {820.0f, 90.0f}, "quitDilogText");
    body->bold = false;

    Dialog d;
    d.root = &dim->gameObject();
    d.no = MakeButton(card, "noQuit", {0.5f, 0.5f}, {0.0f, -60.0f}, {700.0f, kBig}, kGo, Icon::Play, {},
                      noCaption);
    d.yes = MakeButton(card, "yesQuit", {0.5f, 0.5f}, {0.0f, -290.0f}, {700.0f, 170.0f}, kSoft, Icon::Close,
                       {}, yesCaption);
    d.title = heading;
    d.message = body;
    for (Transform* child : d.yes->gameObject().transform().children())
        if (auto* t = child->gameObject().GetComponent<Text>()) d.yesCaption = t;
    d.root->SetActive(false);
    return d;
}
