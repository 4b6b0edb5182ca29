/*
 * Works out where interface elements lie, finds what a pointer hits, turns presses and releases
 * into button clicks, tweens named states and reports visible changes to the trace. Elements and
 * canvases enter themselves in one process-wide state when constructed, and the hit tests, name
 * look-ups and trace pass all work from its lists. Each canvas drives the whole toolkit from its
 * own Update and end-of-frame sequence; frame stamps let just the first call in a frame do the
 * work, so several canvases do not repeat it. Rects, scales and opacities are computed on demand
 * by climbing the parents. Buttons and animators write the animation fields that this climb reads.
 */
#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/core/process_reset.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/input/input.h"

namespace platform {
namespace {

// What the trace last reported of a named element.
struct TraceEntry {
    std::string name;
    bool shown = false;
    std::string text;
    // Cleared before each walk and set when an element of this name is met, so an entry still
    // false afterwards has lost its element.
    bool seen = false;
};

// A pointer or finger holding a button down.
struct Press {
    bool mouse;
    int finger;
    // Null once the button was disabled while held. The entry stays, so the later release still
    // finds it and ends there without a click.
    Button* button;
};

struct UIState {
    std::vector<RectTransform*> rects;  // every live element, creation order
    std::vector<Canvas*> canvases;
    // Scratch list that SortedCanvases refills and returns by reference. A ForEachGraphic callback
    // must not start another walk, as that would clear the list under the running loop.
    std::vector<Canvas*> sorted;
    std::vector<TraceEntry> trace;
    std::vector<Press> presses;
    // Starts at -1 so that frame 0 is not taken for one already handled.
    int64_t inputFrame = -1;
    int64_t traceFrame = -1;
    UIState() {
        rects.reserve(256);
        presses.reserve(8);
    }
};
// Built on first use, so a caller that runs during static initialisation still finds it
// constructed.
UIState& S() {
    static UIState s;
    return s;
}

constexpr float kPressedScale = 0.92f;
// The way down takes as long. At 60 frames a second a step is 0.08 * 0.0167 / 0.08, about 0.017 of
// scale, so the 0.08 between the two sizes takes about five frames.
constexpr float kPressSpring = 0.08f;  // seconds back to full size

// On screen: active, and not faded out with its group (a graphic's own colour does not count, so a
// transparent cover is still shown).
bool IsShown(const RectTransform& r) {
    return r.gameObject().activeInHierarchy() && r.alpha() > 0.01f;
}

// Fast at first, slow at the end: half the time gives 1 - 0.5 * 0.5 * 0.5 = 0.875 of the way.
float EaseOutCubic(float t) {
    float u = 1.0f - Clamp01(t);
    return 1.0f - u * u * u;
}

}  // namespace

// ---------------------------------------------------------------- RectTransform

RectTransform::RectTransform() {
    S().rects.push_back(this);
}
RectTransform::~RectTransform() {
    std::erase(S().rects, this);
}
// Leaves the list already here, so no walk meets the element between this call and its destructor.
// The second erase there finds nothing and does no harm.
void RectTransform::OnDestroy() {
    std::erase(S().rects, this);
}

// Null for a root, and also when the direct parent has no RectTransform: the climb ends there even
// if an object higher up has one.
RectTransform* RectTransform::parentRect() const {
    Transform* p = gameObject().transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// The component count is the cache key. A null result is kept too, so an element with neither
// canvas nor text costs one comparison per call until a component is added.
void RectTransform::LookUpOwn() const {
    const GameObject& o = gameObject();
    if (o.components().size() == lookedUpWith_) return;
    lookedUpWith_ = o.components().size();
    ownCanvas_ = o.GetComponent<Canvas>();
    ownText_ = o.GetComponent<Text>();
}

Canvas* RectTransform::ownCanvas() const {
    // On its way out the object's components are marked gone one by one: ask them, not the cache.
    if (gameObject().destroyed()) return gameObject().GetComponent<Canvas>();
    LookUpOwn();
    return ownCanvas_;
}

Text* RectTransform::ownText() const {
    if (gameObject().destroyed()) return gameObject().GetComponent<Text>();
    LookUpOwn();
    return ownText_;
}

Canvas* RectTransform::canvas() const {
    for (const RectTransform* r = this; r; r = r->parentRect())
        if (auto* c = r->ownCanvas()) return c;
    return nullptr;
}

// The climb ends at the nearest canvas, after that canvas's own animation scale has been
// multiplied in. A nested canvas therefore takes nothing from the scales above it.
float RectTransform::scale() const {
    float s = animScale * pressScale;
    if (ownCanvas()) return s;
    if (RectTransform* p = parentRect()) s *= p->scale();
    return s;
}

// Multiplies like scale() and ends at the same canvas: an element at 0.5 in a group at 0.5 has an
// opacity of 0.25.
float RectTransform::alpha() const {
    float a = animAlpha;
    if (ownCanvas()) return a;
    if (RectTransform* p = parentRect()) a *= p->alpha();
    return a;
}

Rect RectTransform::rect() const {
    // A canvas's own rect is the whole canvas.
    if (Canvas* c = ownCanvas()) {
        Vector2 sz = c->size();
        return {0.0f, 0.0f, sz.x, sz.y};
    }
    RectTransform* p = parentRect();
    Rect parent = p ? p->rect() : Rect{0.0f, 0.0f, 1080.0f, 1920.0f};
    float s = p ? p->scale() : 1.0f;
    float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    float own = animScale * pressScale;
    // The anchor span comes from the parent's rect, which is already scaled, so just the size
    // delta needs the parent's scale. Stretched with a margin of 20 over a parent shrunk from 1000
    // to 500, the width is 500 - 40 * 0.5 = 480, half of the full-size 960.
    float w = ((ax1 - ax0) + sizeDelta.x * s) * own;
    float h = ((ay1 - ay0) + sizeDelta.y * s) * own;
    // The pivot's position, free of the element's own scale, so a pressed button shrinks about it.
    // Centred on a 1080 canvas at position 100, the pivot is at 640; a width of 200 pressed to 184
    // moves the left edge from 540 to 548.
    float px = ax0 + (ax1 - ax0) * pivot.x + (anchoredPosition.x + animOffset.x) * s;
    float py = ay0 + (ay1 - ay0) * pivot.y + (anchoredPosition.y + animOffset.y) * s;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

// Canvas and screen share their origin, so multiplying is enough. Without a canvas, reference
// units pass as pixels.
Rect RectTransform::screenRect() const {
    Rect r = rect();
    Canvas* c = canvas();
    float k = c ? c->scaleFactor() : 1.0f;
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas() {
    S().canvases.push_back(this);
}
Canvas::~Canvas() {
    std::erase(S().canvases, this);
}
void Canvas::OnDestroy() {
    std::erase(S().canvases, this);
}

// A 1080 x 2400 screen gives min(1, 1.25) = 1 and a canvas of 1080 x 2400 units; 1920 x 1080 gives
// 0.5625 and about 3413 x 1920. A screen without width or height gives 1, which keeps size() from
// dividing by zero.
float Canvas::scaleFactor() const {
    float sx = static_cast<float>(Screen::width()) / referenceResolution.x;
    float sy = static_cast<float>(Screen::height()) / referenceResolution.y;
    float k = std::min(sx, sy);
    return k > 0.0f ? k : 1.0f;
}

Vector2 Canvas::size() const {
    float k = scaleFactor();
    return {static_cast<float>(Screen::width()) / k, static_cast<float>(Screen::height()) / k};
}

void Canvas::OnEnable() {
    StartSequence(TraceAtEndOfFrame());
}

void Canvas::Update() {
    UI::ProcessInput();
}

// Compares what stands at the end of each frame, so an element shown and hidden again within one
// frame goes unreported.
Sequence Canvas::TraceAtEndOfFrame() {
    for (;;) {
        co_await EndOfFrame{};
        UI::TraceChanges();
    }
}

// ---------------------------------------------------------------- Button

Button::~Button() {
    // Drops the whole entry, since its pointer would dangle. A later release then matches nothing.
    std::erase_if(S().presses, [this](const Press& p) { return p.button == this; });
}

void Button::Click() {
    onClick.Raise();
}

void Button::OnDisable() {
    // A hidden button lets go: its press ends without a click.
    for (auto& p : S().presses)
        if (p.button == this) p.button = nullptr;
    pressed_ = false;
    if (auto* rt = gameObject().GetComponent<RectTransform>()) rt->pressScale = 1.0f;
}

void Button::Update() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    // Pressed buttons sink a little and spring back when let go.
    float target = pressed_ ? kPressedScale : 1.0f;
    float step = (1.0f - kPressedScale) * Time::unscaledDeltaTime() / kPressSpring;
    // Both branches stop at the target, so a long frame cannot overshoot it.
    if (rt->pressScale < target)
        rt->pressScale = std::min(target, rt->pressScale + step);
    else
        rt->pressScale = std::max(target, rt->pressScale - step);
}

// ---------------------------------------------------------------- Animator

const Animator::State* Animator::Find(const std::string& name) const {
    for (auto& [n, s] : states_)
        if (n == name) return &s;
    return nullptr;
}

void Animator::Play(const std::string& name) {
    const State* s = Find(name);
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!s || !rt) {
        Debug::Log("Animator on " + gameObject().name + ": no state named " + name);
        return;
    }
    current_ = name;
    // Starts from the present look, even halfway through another tween, so changing states midway
    // does not jump.
    from_ = {rt->animOffset, rt->animScale, rt->animAlpha, 0.0f};
    to_ = *s;
    elapsed_ = 0.0f;
    duration_ = std::max(s->duration, 0.0f);
    // Update returns at once when the duration is zero, so the state has to be applied here.
    if (duration_ == 0.0f) {
        rt->animOffset = to_.offset;
        rt->animScale = to_.scale;
        rt->animAlpha = to_.alpha;
    }
}

void Animator::SetState(const std::string& name) {
    Play(name);
    elapsed_ = duration_;
    // The name is looked up again because Play does not report failure: for an unknown one, to_
    // still holds an earlier target, which must not be applied.
    if (auto* rt = gameObject().GetComponent<RectTransform>(); rt && Find(name)) {
        rt->animOffset = to_.offset;
        rt->animScale = to_.scale;
        rt->animAlpha = to_.alpha;
    }
}

void Animator::Update() {
    // Also guards the division below: past this line the duration is above zero.
    if (elapsed_ >= duration_) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    elapsed_ = std::min(duration_, elapsed_ + Time::unscaledDeltaTime());
    float t = EaseOutCubic(elapsed_ / duration_);
    rt->animOffset = from_.offset + (to_.offset - from_.offset) * t;
    rt->animScale = from_.scale + (to_.scale - from_.scale) * t;
    rt->animAlpha = from_.alpha + (to_.alpha - from_.alpha) * t;
}

// ---------------------------------------------------------------- UI

RectTransform* UI::CreateElement(const std::string& name, Transform* parent) {
    GameObject* o = CreateObject(name, parent);
    return o->AddComponent<RectTransform>();
}

const std::vector<Canvas*>& UI::SortedCanvases() {
    auto& s = S();
    s.sorted.clear();
    for (Canvas* c : s.canvases)
        if (!c->isDestroyed()) s.sorted.push_back(c);
    // By sorting order, ties in creation order. An insertion sort: a screen has a handful of canvases,
    // and unlike std::stable_sort it needs no buffer, so drawing and pressing allocate nothing.
    for (std::size_t i = 1; i < s.sorted.size(); ++i)
        for (std::size_t j = i; j > 0 && s.sorted[j]->sortingOrder < s.sorted[j - 1]->sortingOrder; --j)
            std::swap(s.sorted[j], s.sorted[j - 1]);
    return s.sorted;
}

Graphic* UI::Raycast(Vector2 p) {
    // Graphics arrive in drawing order, so each hit replaces the one beneath it and the last is
    // the topmost.
    Graphic* top = nullptr;
    ForEachGraphic([&](Graphic& g, const Rect& r, float alpha) {
        // Invisible things take no hits: a faded-out group or a transparent cover lets presses through.
        if (g.raycastTarget && alpha > 0.01f && r.Contains(p)) top = &g;
    });
    return top;
}

// Climbing lets a press on a button's label or icon count for the button. The canvas's own object
// is still checked before the climb ends.
Button* UI::ButtonOf(Graphic* g) {
    if (!g) return nullptr;
    for (Transform* t = &g->gameObject().transform(); t; t = t->parent()) {
        if (auto* b = t->gameObject().GetComponent<Button>()) return b;
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

RectTransform* UI::Find(const std::string& name) {
    for (RectTransform* r : S().rects)
        if (!r->isDestroyed() && !r->gameObject().destroyed() && r->elementName == name) return r;
    return nullptr;
}

bool UI::ScreenCovered(float minOpacity) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    bool covered = false;
    ForEachGraphic([&](Graphic& g, const Rect& r, float alpha) {
        if (covered || g.color.a * alpha < minOpacity) return;
        auto* image = dynamic_cast<UIImage*>(&g);
        if (!image || image->icon != Icon::None || image->ringThickness > 0.0f ||
            image->cornerRadius > 0.0f || image->type != UIImage::Type::Simple)
            return;
        // One panel has to cover everything alone; two halves do not count. The half pixel absorbs
        // rounding in the scaled rects: on a 1080 wide screen a right edge at 1079.5 is enough.
        covered = r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= w - 0.5f && r.y + r.height >= h - 0.5f;
    });
    return covered;
}

UI::Veil UI::TopVeil() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Veil veil;
    bool tintable = true;
    int index = 0;
    ForEachGraphic([&](Graphic& g, const Rect& r, float alpha) {
        // Counted before anything is skipped, so the index matches the position in
        // ForEachGraphic's order.
        const int at = index++;
        const float opacity = g.color.a * alpha;
        // What is not drawn neither covers nor spoils anything.
        if (alpha <= kFaintest || opacity <= 0.0f) return;
        auto* image = dynamic_cast<UIImage*>(&g);
        const bool plain = image && image->icon == Icon::None && image->ringThickness <= 0.0f &&
                           image->cornerRadius <= 0.0f && image->type == UIImage::Type::Simple &&
                           !image->shadow;
        // A later panel replaces the earlier one, but thickest keeps the maximum: panels of 0.8
        // and then 0.5 leave a colour opacity of 0.5 and a thickest of 0.8. The tintable flag is
        // copied here, so a raw image drawn above the last veil does not affect it.
        if (plain && r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= w - 0.5f && r.y + r.height >= h - 0.5f) {
            veil.index = at;
            veil.color = {g.color.r, g.color.g, g.color.b, opacity};
            veil.thickest = std::max(veil.thickest, opacity);
            veil.tintable = tintable;
        }
        if (dynamic_cast<RawImage*>(&g)) tintable = false;
    });
    return veil;
}

std::string UI::Click(const std::string& name) {
    RectTransform* r = Find(name);
    if (!r) return "no such element";
    auto* button = r->gameObject().GetComponent<Button>();
    if (!button) return "not a button";
    if (!r->gameObject().activeInHierarchy()) return "hidden";
    if (!button->interactable || !button->enabled()) return "not pressable";
    Vector2 c = r->screenRect().center();
    // Tests the hit now so that the caller learns the reason. A faded group takes no hits either,
    // and its opacity tells it apart; a centre where no graphic of the button takes hits also
    // counts as covered.
    if (ButtonOf(Raycast(c)) != button) return r->alpha() <= 0.01f ? "hidden" : "covered";
    Input::QueuePointerDown(c.x, c.y);
    Input::QueuePointerUp(c.x, c.y);
    return "";
}

std::vector<std::string> UI::ShownNames() {
    std::vector<std::string> names;
    for (RectTransform* r : S().rects)
        if (!r->isDestroyed() && !r->elementName.empty() && IsShown(*r)) names.push_back(r->elementName);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void UI::ProcessInput() {
    auto& s = S();
    if (s.inputFrame == Time::frameCount()) return;
    s.inputFrame = Time::frameCount();

    auto press = [&](bool mouse, int finger, Vector2 at) {
        Button* b = ButtonOf(Raycast(at));
        if (!b) return;
        // The button's, not the game's: no swipe, no jump.
        if (mouse)
            Input::ClaimPointer();
        else
            Input::ClaimTouch(finger);
        // A second finger on a held button is claimed but not recorded, so its release does
        // nothing and the first finger decides the click.
        if (!b->interactable || b->pressed_) return;
        b->pressed_ = true;
        s.presses.push_back({mouse, finger, b});
    };
    auto release = [&](bool mouse, int finger, Vector2 at, bool cancelled) {
        for (std::size_t i = 0; i < s.presses.size(); ++i) {
            Press p = s.presses[i];
            if (p.mouse != mouse || (!mouse && p.finger != finger)) continue;
            // Copied and erased before the click, because a handler may hide or destroy buttons
            // and so change this list. The loop ends right after the click for the same reason.
            s.presses.erase(s.presses.begin() + static_cast<std::ptrdiff_t>(i));
            if (!p.button) return;
            p.button->pressed_ = false;
            // A click needs the release over the same, still pressable button.
            if (!cancelled && p.button->interactable && ButtonOf(Raycast(at)) == p.button) p.button->Click();
            return;
        }
    };

    // The release goes first, so when one press ends and the next begins in the same frame, the
    // new one is not ended at once.
    if (Input::RawMouseButtonUp()) release(true, 0, Input::RawPointerPosition(), false);
    if (Input::RawMouseButtonDown()) press(true, 0, Input::RawPointerPosition());
    for (int i = 0; i < Input::rawTouchCount(); ++i) {
        Touch t = Input::GetRawTouch(i);
        if (t.phase == TouchPhase::Began)
            press(false, t.fingerId, t.position);
        else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            release(false, t.fingerId, t.position, t.phase == TouchPhase::Canceled);
    }
}

void UI::TraceChanges() {
    auto& s = S();
    // With no trace there is no one to tell: the walk and its look-ups are skipped (a trace opens before
    // the first frame, or else its first walk reports what is shown then).
    if (!Trace::IsOpen() || s.traceFrame == Time::frameCount()) return;
    s.traceFrame = Time::frameCount();
    for (auto& e : s.trace) e.seen = false;
    for (RectTransform* r : s.rects) {
        if (r->isDestroyed() || r->elementName.empty()) continue;
        // The slot is a remembered index, checked on each use: it goes stale when Reset empties
        // the list or the element is renamed, and is then found again by name.
        if (r->traceSlot_ < 0 || r->traceSlot_ >= static_cast<int>(s.trace.size()) ||
            s.trace[r->traceSlot_].name != r->elementName) {
            auto it = std::find_if(s.trace.begin(), s.trace.end(),
                                   [&](const TraceEntry& e) { return e.name == r->elementName; });
            if (it == s.trace.end()) {
                // Starts as hidden and without text, so an element first met while hidden and
                // textless reports nothing, and a shown one reports at once.
                s.trace.push_back({r->elementName, false, {}, false});
                it = s.trace.end() - 1;
            }
            r->traceSlot_ = static_cast<int>(it - s.trace.begin());
        }
        // Taken after the list may have grown, since push_back could move the entries and leave
        // the reference dangling.
        TraceEntry& e = s.trace[r->traceSlot_];
        if (e.seen) continue;  // two elements of one name: the first speaks for both
        e.seen = true;
        bool shown = IsShown(*r);
        if (shown != e.shown) {
            e.shown = shown;
            Trace::Event("ui", {{"element", e.name}, {"shown", shown}});
        }
        // Compared for hidden elements too, so a text set before its screen opens is reported when
        // it is set.
        if (auto* t = r->ownText(); t && t->text != e.text) {
            e.text = t->text;
            Trace::Event("ui", {{"element", e.name}, {"text", e.text}});
        }
    }
    // An element that went away with its screen is no longer shown.
    for (auto& e : s.trace) {
        if (!e.seen && e.shown) {
            // The text is kept, so an element that comes back under this name with the same text
            // reports just that it is shown.
            e.shown = false;
            Trace::Event("ui", {{"element", e.name}, {"shown", false}});
        }
    }
}

// Live elements and canvases stay listed, as they take themselves out when destroyed. Clearing the
// stamps lets both passes run again even within the current frame.
void UI::Reset() {
    auto& s = S();
    s.trace.clear();
    s.presses.clear();
    s.inputFrame = s.traceFrame = -1;
}

const ProcessReset kReset(ResetScope::Platform, "ui", &UI::Reset);

}  // namespace platform
