// The UI toolkit on a small screen of its own: placement, hit testing, presses that are no swipes,
// pressing by name, animators and what the trace sees.
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "support/fresh_process.h"
#include "support/trace_capture.h"

using namespace platform;

namespace {

// Fixture with one canvas and two buttons on a 540 x 960 screen. That is half the 1080 x 1920
// reference, so a length in canvas units is twice its length in pixels: a 300 x 200 button covers
// 150 x 100 pixels. Clicks and log lines are collected in vectors that the tests compare.
class UITest : public FreshProcessTest {
  protected:
    void SetUp() override {
        ResetProcess();
        Screen::SetSize(540, 960);
        Debug::SetEcho(false);
        // The sink holds a pointer to this fixture, so TearDown must replace it before the fixture
        // is destroyed.
        Debug::SetSink([this](const std::string& line) { log.push_back(line); });
        GameObject* root = CreateObject("Canvas");
        canvasRect = root->AddComponent<RectTransform>();
        canvas = root->AddComponent<Canvas>();
        // "okBtn" is centred at pixel (270, 480). "otherBtn" sits 400 units higher, at (270, 680),
        // as y grows upwards. The two do not overlap, and the corners of the screen stay free for
        // presses meant for the game.
        ok = MakeButton("okBtn", {0.0f, 0.0f});
        other = MakeButton("otherBtn", {0.0f, 400.0f});
    }
    void TearDown() override {
        ResetProcess();
        Debug::SetSink({});
        Debug::SetEcho(true);
    }
    // Builds a button the way hit testing has to cope with: a background image and, over its
    // middle, a child icon with an image of its own. A press at the centre therefore meets the
    // icon first and has to be led back to the button.
    Button* MakeButton(const std::string& name, Vector2 at) {
        RectTransform* r = UI::CreateElement(name, &canvasRect->transform());
        r->elementName = name;
        r->Place({0.5f, 0.5f}, at, {300.0f, 200.0f});
        r->gameObject().AddComponent<UIImage>();
        RectTransform* icon = UI::CreateElement("Icon", &r->transform());
        icon->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 100.0f});
        icon->gameObject().AddComponent<UIImage>()->icon = Icon::Play;
        auto* b = r->gameObject().AddComponent<Button>();
        // The name is captured by value because the callback outlives this call, and the reference
        // parameter with it.
        b->onClick.Subscribe(this, [this, name] { clicks.push_back(name); });
        return b;
    }
    // The centre is in screen pixels, so it can be queued as a pointer position without
    // conversion.
    Vector2 CentreOf(Button* b) {
        return b->gameObject().GetComponent<RectTransform>()->screenRect().center();
    }
    // What the game (not the interface) reads of the pointer in a frame.
    struct GameView {
        bool down = false, held = false, up = false;
        int touches = 0;
    };
    // Runs one frame and reads the pointer only after the step, when the interface has taken the
    // presses that are its own. One queued event is used up per frame, so a queued down, move and
    // up need three calls.
    GameView StepAndRead() {
        Input::BeginFrame();
        Runtime::Get().Step(1.0f / 60.0f);
        return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                Input::touchCount()};
    }

    RectTransform* canvasRect = nullptr;
    Canvas* canvas = nullptr;
    Button* ok = nullptr;
    Button* other = nullptr;
    // Names in the order the clicks came. Tests compare the whole vector, so a click delivered
    // twice fails as well as a missing one.
    std::vector<std::string> clicks;
    std::vector<std::string> log;
};

struct PlacementCase {
    const char* name;
    int width, height;
    // These are in reference units. The anchor is both the point on the parent and the point of
    // the element that is put there, so with anchor {1, 1} the position places the element's top
    // right corner.
    Vector2 anchor, position, size;
    Rect expected;  // pixels
};

class UIPlacementTest : public UITest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(UIPlacementTest, ScalesTheReferenceToTheScreenAndKeepsEdgesOnIt) {
    const PlacementCase& c = GetParam();
    // The canvas was set up at 540 x 960. Changing the size afterwards also checks that the
    // rectangle is worked out from the current screen.
    Screen::SetSize(c.width, c.height);
    RectTransform* r = UI::CreateElement("Probe", &canvasRect->transform());
    r->Place(c.anchor, c.position, c.size);
    Rect got = r->screenRect();
    EXPECT_NEAR(got.x, c.expected.x, 0.01f);
    EXPECT_NEAR(got.y, c.expected.y, 0.01f);
    EXPECT_NEAR(got.width, c.expected.width, 0.01f);
    EXPECT_NEAR(got.height, c.expected.height, 0.01f);
}

// The scale is the smaller of width / 1080 and height / 1920. For 1920 x 1080 that is 0.5625, so
// 100 units become 56.25 pixels and x is 1920 - 56.25 = 1863.75. For "TopRightCorner" the
// element's corner is at (1030, 1870) units, or (515, 935) pixels, and 50 pixels less on each axis
// gives (465, 885).
INSTANTIATE_TEST_SUITE_P(
    UI, UIPlacementTest,
    ::testing::Values(
        // Half the reference: everything at half size.
        PlacementCase{"CentreAtHalfSize", 540, 960, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455, 100, 50}},
        PlacementCase{"TopRightCorner", 540, 960, {1, 1}, {-50, -50}, {100, 100}, {465, 885, 50, 50}},
        // A longer phone: the width decides the scale and the top edge follows the screen's.
        PlacementCase{
            "TallScreenTopEdge", 1080, 2400, {0.5f, 1}, {0, -100}, {400, 100}, {340, 2200, 400, 100}},
        // A wide window: the height decides and the right edge follows the screen's.
        PlacementCase{
            "WideScreenRightEdge", 1920, 1080, {1, 0}, {0, 0}, {100, 100}, {1863.75f, 0, 56.25f, 56.25f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UITest, StretchedChildrenFollowTheirParentAndItsScale) {
    RectTransform* panel = UI::CreateElement("Panel", &canvasRect->transform());
    panel->Place({0.5f, 0.5f}, {0, 0}, {400, 400});
    RectTransform* inner = UI::CreateElement("Inner", &panel->transform());
    // The panel is 400 wide around x = 540, so it starts at 340. A margin of 50 on each side puts
    // the child at 390 with a width of 300.
    inner->Stretch(50.0f);
    Rect r = inner->rect();
    EXPECT_FLOAT_EQ(r.width, 300.0f);
    EXPECT_FLOAT_EQ(r.x, 390.0f);
    // Scaling the parent shrinks the child about the panel's centre: 300 becomes 150 while the
    // centre stays at 540. Fades multiply down the hierarchy, 0.5 * 0.5 = 0.25.
    panel->animScale = 0.5f;
    panel->animAlpha = 0.5f;
    inner->animAlpha = 0.5f;
    r = inner->rect();
    EXPECT_FLOAT_EQ(r.width, 150.0f);
    EXPECT_FLOAT_EQ(r.center().x, 540.0f);
    EXPECT_FLOAT_EQ(inner->alpha(), 0.25f);
}

TEST_F(UITest, APressOnAButtonIsTheButtonsAndClicksOnItsRelease) {
    Vector2 c = CentreOf(ok);
    Input::QueuePointerDown(c.x, c.y);
    Input::QueuePointerMove(c.x + 200, c.y + 300);  // a drag that would be a swipe
    // The pointer left the button on the move, but the release is 10 pixels from its centre and so
    // inside it. Where the release lands decides the click, not the path taken.
    Input::QueuePointerUp(c.x + 10, c.y + 10);
    GameView press = StepAndRead();
    EXPECT_FALSE(press.down || press.held) << "the ball must not see a press on a button";
    EXPECT_TRUE(ok->isPressed());
    EXPECT_TRUE(clicks.empty()) << "a click completes on release";
    GameView move = StepAndRead();
    EXPECT_FALSE(move.held);
    GameView release = StepAndRead();
    EXPECT_FALSE(release.up);
    EXPECT_EQ(clicks, std::vector<std::string>{"okBtn"});
    // The next press, away from every button, is the game's again.
    Input::QueuePointerDown(10, 10);
    EXPECT_TRUE(StepAndRead().down);
}

TEST_F(UITest, ReleasedElsewhereOrOnAnUnpressableButtonNothingIsClickedButNothingIsASwipe) {
    Vector2 c = CentreOf(ok);
    Input::QueuePointerDown(c.x, c.y);
    // The release at y = 780 is above "otherBtn" too, which ends at 730, so no button is under it.
    // The press began on a button, so its release is still kept from the game.
    Input::QueuePointerUp(c.x, c.y + 300);  // slid off
    EXPECT_FALSE(StepAndRead().down);
    EXPECT_FALSE(StepAndRead().up);
    // A button that cannot be pressed still takes the press. Otherwise a tap on a greyed-out
    // button would reach the game.
    other->interactable = false;
    Vector2 o = CentreOf(other);
    Input::QueuePointerDown(o.x, o.y);
    Input::QueuePointerUp(o.x, o.y);
    EXPECT_FALSE(StepAndRead().down);
    EXPECT_FALSE(StepAndRead().up);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UITest, AFingerOnAButtonIsLeftOutOfTheGamesTouches) {
    Vector2 c = CentreOf(ok);
    Input::QueueTouchBegan(3, c.x, c.y);
    Input::QueueTouchBegan(4, 20, 20);  // a second finger on the track
    // Only finger 3 has arrived in this frame, and it belongs to the button. Finger 4 follows in
    // the next one and becomes the game's touch 0, and the mouse position follows it too.
    GameView began = StepAndRead();
    EXPECT_EQ(began.touches, 0);
    GameView second = StepAndRead();
    ASSERT_EQ(second.touches, 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::mousePosition(), Vector2(20, 20));
    // The button's finger is tracked by its id, so lifting it clicks even while the other finger
    // stays down.
    Input::QueueTouchEnded(3, c.x, c.y);
    StepAndRead();
    EXPECT_EQ(clicks, std::vector<std::string>{"okBtn"});
}

TEST_F(UITest, TheTopmostGraphicTakesTheHitAndAnInvisibleOneNone) {
    Vector2 c = CentreOf(ok);
    EXPECT_EQ(UI::ButtonOf(UI::Raycast(c)), ok) << "the icon belongs to its button";
    RectTransform* cover = UI::CreateElement("Cover", &canvasRect->transform());
    // A later sibling is drawn over the earlier ones, so this cover takes the hit. It has no
    // button above it in the hierarchy, hence the null from ButtonOf.
    cover->Stretch();
    auto* img = cover->gameObject().AddComponent<UIImage>();
    EXPECT_EQ(UI::Raycast(c), img);
    EXPECT_EQ(UI::ButtonOf(UI::Raycast(c)), nullptr);
    cover->animAlpha = 0.0f;  // faded out: presses go through
    EXPECT_EQ(UI::ButtonOf(UI::Raycast(c)), ok);
    cover->animAlpha = 1.0f;
    // Unlike the fade, this leaves the cover visible and only takes it out of hit testing.
    img->raycastTarget = false;
    EXPECT_EQ(UI::ButtonOf(UI::Raycast(c)), ok);

    // Across canvases: the higher sorting order is on top, and of two with the same order the later one.
    auto coverCanvas = [](const char* name, int order) {
        GameObject* root = CreateObject(name);
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->sortingOrder = order;
        RectTransform* r = UI::CreateElement("Cover", &root->transform());
        r->Stretch();
        return r->gameObject().AddComponent<UIImage>();
    };
    // "Low" is created after "High" and must still lose, so creation order alone does not decide.
    // It only breaks the tie between "High" and "LaterHigh", both at 5, and "Middle", made last of
    // all, loses again with 2.
    UIImage* high = coverCanvas("High", 5);
    coverCanvas("Low", -1);
    EXPECT_EQ(UI::Raycast(c), high);
    UIImage* later = coverCanvas("LaterHigh", 5);
    coverCanvas("Middle", 2);
    EXPECT_EQ(UI::Raycast(c), later);
}

TEST_F(UITest, ClickByNamePressesThroughTheSameHitTestOrSaysWhyNot) {
    EXPECT_EQ(UI::Click("okBtn"), "");
    // Click does not call the button itself. The press and the release go through the input queue,
    // one a frame, so two steps are needed before the click shows.
    Step(2);
    EXPECT_EQ(clicks, std::vector<std::string>{"okBtn"});

    other->interactable = false;
    EXPECT_EQ(UI::Click("otherBtn"), "not pressable");
    other->interactable = true;
    other->gameObject().SetActive(false);
    EXPECT_EQ(UI::Click("otherBtn"), "hidden");
    other->gameObject().SetActive(true);
    other->gameObject().GetComponent<RectTransform>()->animAlpha = 0.0f;
    // An element faded to nothing counts as hidden even though its object is active.
    EXPECT_EQ(UI::Click("otherBtn"), "hidden");
    EXPECT_EQ(UI::Click("nothing"), "no such element");
    RectTransform* label = UI::CreateElement("Label", &canvasRect->transform());
    label->elementName = "label";
    EXPECT_EQ(UI::Click("label"), "not a button");
    RectTransform* cover = UI::CreateElement("Cover", &canvasRect->transform());
    cover->Stretch();
    cover->gameObject().AddComponent<UIImage>();
    // The button itself could be pressed, but the hit test at its position meets the cover first.
    EXPECT_EQ(UI::Click("okBtn"), "covered");
    // More frames than a press and a release take, so a refused click that had queued something
    // would show up here.
    Step(4);
    EXPECT_EQ(clicks, std::vector<std::string>{"okBtn"}) << "refused clicks press nothing";
    EXPECT_EQ(Input::queuedCount(), 0);
}

TEST_F(UITest, AHiddenButtonLetsGoOfItsPressWithoutAClick) {
    Vector2 c = CentreOf(ok);
    Input::QueuePointerDown(c.x, c.y);
    Step();
    ASSERT_TRUE(ok->isPressed());
    ok->gameObject().SetActive(false);
    // The release arrives while the button is inactive. The button must have dropped its press by
    // itself, or it would come back still pressed once it is shown again.
    Input::QueuePointerUp(c.x, c.y);
    Step();
    ok->gameObject().SetActive(true);
    EXPECT_FALSE(ok->isPressed());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UITest, AnimatorTweensToANamedStateInRealTime) {
    auto* anim = ok->gameObject().AddComponent<Animator>();
    // The last three values of a state are scale, alpha and duration in seconds, after the offset.
    anim->AddState("Show", {{0, 0}, 1.0f, 1.0f, 0.25f});
    anim->AddState("Hide", {{0, -300}, 0.5f, 0.0f, 0.25f});
    // SetState applies the state at once, so the alpha is 0 before any frame has run. Play moves
    // there over the state's duration.
    anim->SetState("Hide");
    auto* rt = ok->gameObject().GetComponent<RectTransform>();
    EXPECT_EQ(rt->animAlpha, 0.0f);
    Time::SetTimeScale(0.0f);  // a frozen game still animates its menus
    anim->Play("Show");
    // At 60 frames a second, 7 frames are about 0.12 s of the 0.25 s, so the fade is under way.
    // The 10 more below make about 0.28 s, past the end, where the values must be exact.
    Step(7);
    EXPECT_GT(rt->animAlpha, 0.3f);
    EXPECT_LT(rt->animAlpha, 1.0f);
    Step(10);
    EXPECT_EQ(rt->animAlpha, 1.0f);
    EXPECT_EQ(rt->animOffset, Vector2(0, 0));
    EXPECT_EQ(anim->currentState(), "Show");
    // An unknown name leaves the current state alone and is only logged.
    anim->Play("Spin");
    EXPECT_EQ(anim->currentState(), "Show");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("no state named Spin"), std::string::npos);
}

TEST_F(UITest, TheTraceReportsNamedElementsAndTextsOnlyWhenTheyChange) {
    TraceCapture trace;
    RectTransform* label = UI::CreateElement("Label", &canvasRect->transform());
    label->elementName = "scoreTxt";
    auto* text = label->gameObject().AddComponent<Text>();
    text->text = "1";
    RectTransform* level = UI::CreateElement("Level", &canvasRect->transform());
    level->elementName = "levelTxt";
    Step();
    Step();  // nothing changed
    text->text = "2";
    // A text given to an element already traced is reported too.
    level->gameObject().AddComponent<Text>()->text = "7";
    other->gameObject().SetActive(false);
    // This is the third step. The second one, with nothing changed, must leave no events, which is
    // why the expected list goes from frame 1 to frame 3.
    Step();
    other->gameObject().SetActive(true);
    other->gameObject().SetActive(false);  // back and forth within a frame: no change
    // Fading to zero is reported as hidden, just as deactivating is, and the element drops out of
    // ShownNames.
    ok->gameObject().GetComponent<RectTransform>()->animAlpha = 0.0f;
    Step();
    EXPECT_EQ(UI::ShownNames(), (std::vector<std::string>{"levelTxt", "scoreTxt"}));
    // Unnamed elements are not reported.
    UI::CreateElement("Plain", &canvasRect->transform());
    // The element is still shown when it is destroyed, so its disappearance has to be reported as
    // hidden in the next frame.
    DestroyImmediate(&label->gameObject());
    Step();

    std::vector<std::string> seen;
    // Turns each event into one string, so that a mismatch prints readably. An event carries
    // either a text or a shown flag, and the presence of "text" tells which.
    for (auto& e : trace.Events("ui"))
        seen.push_back(std::to_string(e["frame"].get<int>()) + " " + e["element"].get<std::string>() + " " +
                       (e.contains("text") ? "text " + e["text"].get<std::string>()
                                           : std::string(e["shown"] ? "shown" : "hidden")));
    EXPECT_EQ(seen, (std::vector<std::string>{"1 okBtn shown", "1 otherBtn shown", "1 scoreTxt shown",
                                              "1 scoreTxt text 1", "1 levelTxt shown", "3 otherBtn hidden",
                                              "3 scoreTxt text 2", "3 levelTxt text 7", "4 okBtn hidden",
                                              "5 scoreTxt hidden"}));
}

}  // namespace

// The scene is left undrawn only under a panel that hides all of it: solid, square, the whole screen,
// opaque enough, and shown.
TEST_F(UITest, OnlyAShownSolidPanelOverTheWholeScreenCoversIt) {
    struct Case {
        const char* name;
        // This and the element's fade are multiplied before they are held against the limit of
        // 0.95 used below. 0.96 * 1 passes, while 1 * 0.5 does not.
        float alpha;       // the panel colour's
        float groupAlpha;  // its element's fade
        float corner;
        Icon icon;
        // When false the panel is 1900 units high on a screen of 1920, which leaves 10 uncovered
        // at the top and at the bottom.
        bool whole;  // stretched over the screen, or a little short of it
        bool active;
        bool covered;
    } cases[] = {
        {"opaque backdrop", 1.0f, 1.0f, 0.0f, Icon::None, true, true, true},
        {"advertisement's cover", 0.96f, 1.0f, 0.0f, Icon::None, true, true, true},
        {"pause dim", 0.65f, 1.0f, 0.0f, Icon::None, true, true, false},
        {"fading in, half way", 1.0f, 0.5f, 0.0f, Icon::None, true, true, false},
        {"rounded corners", 1.0f, 1.0f, 40.0f, Icon::None, true, true, false},
        {"an icon", 1.0f, 1.0f, 0.0f, Icon::Play, true, true, false},
        {"short of the edge", 1.0f, 1.0f, 0.0f, Icon::None, false, true, false},
        {"hidden", 1.0f, 1.0f, 0.0f, Icon::None, true, false, false},
    };
    EXPECT_FALSE(UI::ScreenCovered(0.95f)) << "buttons alone cover nothing";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* panel = UI::CreateElement("Panel", &canvasRect->transform());
        if (c.whole)
            panel->Stretch();
        else
            panel->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {1080.0f, 1900.0f});
        panel->animAlpha = c.groupAlpha;
        auto* image = panel->gameObject().AddComponent<UIImage>();
        image->color = {0.1f, 0.1f, 0.2f, c.alpha};
        image->cornerRadius = c.corner;
        image->icon = c.icon;
        panel->gameObject().SetActive(c.active);
        EXPECT_EQ(UI::ScreenCovered(0.95f), c.covered);
        // Removed at once, so that a covering panel from one case cannot answer for the next.
        DestroyImmediate(&panel->gameObject());
    }
}

// The veil a renderer may lay itself is the last plain panel over the whole screen in drawing order; it
// is tintable only while nothing under it is a picture, which no colour can stand for.
TEST_F(UITest, TheVeilIsTheLastPlainPanelOverTheWholeScreen) {
    // Only Plain can be the veil. Each of Shadowed, Rounded, Ring and Filled differs from it in
    // one property, Short does not reach the edges, and Picture is a different kind of graphic.
    enum class Kind { Plain, Shadowed, Rounded, Ring, Filled, Short, Picture };
    struct Layer {
        Kind kind;
        float alpha = 1.0f, groupAlpha = 1.0f;
    };
    struct Case {
        const char* name;
        std::vector<Layer> layers;  // over the fixture's buttons, in drawing order
        // An index into this case's layers, not into the drawing order, which starts with the
        // graphics of the fixture's buttons. The loop further down converts it.
        int veil;                   // which layer is the veil; -1: none
        // Opacity is the veil's alpha times its fade, 0.55 * 0.5 = 0.275. Thickest is the highest
        // such value among the plain full-screen panels: with a cover of 0.96 under a dim of 0.3
        // the veil has 0.3 and the thickest is 0.96.
        float opacity, thickest;
        bool tintable;
    } cases[] = {
        {"none", {}, -1, 0.0f, 0.0f, true},
        {"a dim", {{Kind::Plain, 0.55f}}, 0, 0.55f, 0.55f, true},
        {"a dim half faded in", {{Kind::Plain, 0.55f, 0.5f}}, 0, 0.275f, 0.275f, true},
        {"a dim faded out", {{Kind::Plain, 0.55f, 0.002f}}, -1, 0.0f, 0.0f, true},
        {"a dim, a card on it", {{Kind::Plain, 0.55f}, {Kind::Short}}, 0, 0.55f, 0.55f, true},
        {"a cover, a lighter dim over it", {{Kind::Plain, 0.96f}, {Kind::Plain, 0.3f}}, 1, 0.3f, 0.96f, true},
        {"shapes that are no plain panel",
         {{Kind::Shadowed}, {Kind::Rounded}, {Kind::Ring}, {Kind::Filled}, {Kind::Short}},
         -1,
         0.0f,
         0.0f,
         true},
        {"a picture under the dim", {{Kind::Picture}, {Kind::Plain, 0.55f}}, 1, 0.55f, 0.55f, false},
        {"a picture over the dim", {{Kind::Plain, 0.55f}, {Kind::Picture}}, 0, 0.55f, 0.55f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> made;
        for (const Layer& layer : c.layers) {
            RectTransform* r = UI::CreateElement("Layer", &canvasRect->transform());
            if (layer.kind == Kind::Short)
                r->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 1300.0f});
            else
                r->Stretch();
            r->animAlpha = layer.groupAlpha;
            Graphic* g = nullptr;
            if (layer.kind == Kind::Picture) {
                g = r->gameObject().AddComponent<RawImage>();
            } else {
                auto* image = r->gameObject().AddComponent<UIImage>();
                image->shadow = layer.kind == Kind::Shadowed;
                image->cornerRadius = layer.kind == Kind::Rounded ? 40.0f : 0.0f;
                image->ringThickness = layer.kind == Kind::Ring ? 20.0f : 0.0f;
                if (layer.kind == Kind::Filled) image->type = UIImage::Type::Filled;
                g = image;
            }
            g->color = {0.1f, 0.2f, 0.3f, layer.alpha};
            made.push_back(&r->gameObject());
        }
        // The veil's place in the drawing order, counted as a renderer draws.
        int expected = -1, at = 0;
        // Walks the same order that veil.index counts in. If the case has no veil, expected stays
        // -1, which is also what TopVeil gives for none.
        UI::ForEachGraphic([&](Graphic& g, const Rect&, float) {
            if (c.veil >= 0 && &g.gameObject() == made[static_cast<std::size_t>(c.veil)]) expected = at;
            ++at;
        });
        const UI::Veil veil = UI::TopVeil();
        EXPECT_EQ(veil.index, expected);
        if (c.veil >= 0) {
            EXPECT_NEAR(veil.color.a, c.opacity, 1e-5f);
            // The blue of the layers' colour shows that the veil carries the panel's own tint, and
            // that only its alpha is changed by the fade.
            EXPECT_FLOAT_EQ(veil.color.b, 0.3f);
        }
        EXPECT_NEAR(veil.thickest, c.thickest, 1e-5f);
        EXPECT_EQ(veil.tintable, c.tintable);
        for (GameObject* o : made) DestroyImmediate(o);
    }
}
