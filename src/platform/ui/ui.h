#pragma once
// The UI toolkit: a canvas with a portrait reference resolution scaled to the screen, rect elements
// with anchors, images, raw images, texts, buttons and animators.
//
// Placement is in the canvas's reference units (1080 x 1920 by default), origin bottom left, y up; the
// canvas scales them to screen pixels by whichever of width or height is the tighter fit, and lets the
// other dimension grow, so nothing anchored to an edge leaves the screen on a longer or wider display.
// An inactive element neither draws nor takes input. Draw order is the hierarchy, depth first: a child
// draws over its parent, a later sibling over an earlier one.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/texture.h"

namespace platform {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class Canvas;
class Button;
class Text;

class RectTransform : public Component {
  public:
    RectTransform();
    ~RectTransform() override;

    // Where the element sits in its parent's rect: anchors are fractions of the parent's rect, the
    // anchored position is the pivot's offset from the anchor point, the size delta adds to the span of
    // the anchors (with both anchors at one point it is the size).
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};
    // Named elements are the interface's public face: the trace reports them and scripts press them.
    std::string elementName;

    // Set by animators and buttons on top of the layout: an offset in reference units, a scale about
    // the pivot and an opacity, each passed on to the children.
    Vector2 animOffset{0.0f, 0.0f};
    float animScale = 1.0f;
    float animAlpha = 1.0f;
    float pressScale = 1.0f;

    // Anchors at one point with this size, the pivot at that point.
    void Place(Vector2 anchor, Vector2 position, Vector2 size) {
        anchorMin = anchorMax = pivot = anchor;
        anchoredPosition = position;
        sizeDelta = size;
    }
    // Stretched over the parent, inset by `margin` reference units on every side.
    void Stretch(float margin = 0.0f) {
        anchorMin = {0.0f, 0.0f};
        anchorMax = {1.0f, 1.0f};
        pivot = {0.5f, 0.5f};
        anchoredPosition = {0.0f, 0.0f};
        sizeDelta = {-2.0f * margin, -2.0f * margin};
    }

    Rect rect() const;        // reference units, ancestors' scales included
    Rect screenRect() const;  // pixels
    float alpha() const;      // opacity, ancestors' included
    float scale() const;      // product of the scales up to the canvas
    Canvas* canvas() const;
    RectTransform* parentRect() const;

    void OnDestroy() override;

  private:
    friend class UI;
    // The object's own canvas and text, looked up again only when a component was added: components go
    // only with their whole object, so a pointer found here lives as long as this element.
    void LookUpOwn() const;
    Canvas* ownCanvas() const;
    Text* ownText() const;
    mutable Canvas* ownCanvas_ = nullptr;
    mutable Text* ownText_ = nullptr;
    mutable std::size_t lookedUpWith_ = 0;  // component count at the last look-up; 0 = never
    int traceSlot_ = -1;
};

class Canvas : public Component {
  public:
    Canvas();
    ~Canvas() override;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    int sortingOrder = 0;  // higher draws over lower

    // Pixels per reference unit.
    float scaleFactor() const;
    // The canvas's size in reference units: the reference resolution, one side grown to fit the screen.
    Vector2 size() const;

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    // Ahead of everything that reads the pointer: a press on a button is claimed before the ball sees it.
    int ExecutionOrder() const override { return -10000; }

  private:
    Sequence TraceAtEndOfFrame();
};

// Anything drawn.
class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    // Takes part in hit testing: it can be pressed (with a button on it or above it) and it covers
    // what lies under it.
    bool raycastTarget = true;
    RectTransform* rectTransform() const { return gameObject().GetComponent<RectTransform>(); }
};

// Simple vector icons the renderer knows how to draw.
enum class Icon {
    None,
    Play,
    Pause,
    Restart,
    SoundOn,
    SoundOff,
    MusicOn,
    MusicOff,
    Share,
    Gift,
    Video,
    Character,
    Settings,
    Back,
    Star,
    Coin,
    Close,
    Facebook,
    Lock,
    Previous,
    Next,
    Rays,  // a burst of light: rays round a glow
};

class UIImage : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;  // 0 to 1, for filled images
    // Rounded corners in reference units; half the shorter side makes a pill or a circle.
    float cornerRadius = 0.0f;
    // A ring this many reference units thick instead of a solid shape (0: solid).
    float ringThickness = 0.0f;
    // Drawn as this icon in `color` instead of a plain shape.
    Icon icon = Icon::None;
    float rotation = 0.0f;  // degrees clockwise, for an icon turning about its middle (the rays)
    bool shadow = false;    // a soft drop shadow under the shape

    void SetFillAmount(float f) { fillAmount = Clamp01(f); }
};

// Shows a texture stretched over its rect.
class RawImage : public Graphic {
  public:
    RawImage() { raycastTarget = false; }
    std::shared_ptr<Texture> texture;
};

class Text : public Graphic {
  public:
    enum class Align { Left, Center, Right };
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 60.0f;  // reference units, the height of a line
    Align alignment = Align::Center;
    bool bold = true;
    bool shadow = true;  // a soft shadow keeps it legible over the scene
    // A rim of this colour round every glyph (alpha 0: none), for text with no panel behind it.
    Color outline{0, 0, 0, 0};
};

class Button : public Component {
  public:
    ~Button() override;
    // Pressable: an unpressable button still takes the press (it is no swipe) but does nothing.
    bool interactable = true;
    Event<> onClick;

    bool isPressed() const { return pressed_; }
    // What a press released over the button does: runs the click handlers.
    void Click();

    void Update() override;
    void OnDisable() override;

  private:
    friend class UI;
    bool pressed_ = false;
};

// Plays named states: each a short tween of the element's offset, scale and opacity, in real time so a
// frozen game does not freeze its menus.
class Animator : public Component {
  public:
    struct State {
        Vector2 offset{0.0f, 0.0f};
        float scale = 1.0f;
        float alpha = 1.0f;
        float duration = 0.25f;
    };
    void AddState(const std::string& name, State s) { states_.emplace_back(name, s); }
    // Tweens towards the state; an unknown name is logged and changes nothing.
    void Play(const std::string& name);
    // Jumps to the state at once (the layout's starting look).
    void SetState(const std::string& name);
    const std::string& currentState() const { return current_; }
    bool isPlaying() const { return elapsed_ < duration_; }

    void Update() override;

  private:
    const State* Find(const std::string& name) const;
    std::vector<std::pair<std::string, State>> states_;
    std::string current_;
    State from_, to_;
    float elapsed_ = 0.0f, duration_ = 0.0f;
};

// The toolkit as a whole: hit testing, pressing by name, drawing order and the trace.
class UI {
  public:
    // A new element under `parent` (none: a root), with a RectTransform.
    static RectTransform* CreateElement(const std::string& name, Transform* parent);

    // The topmost visible graphic that takes hits at a screen position, or none.
    static Graphic* Raycast(Vector2 screenPos);
    // The button a graphic belongs to: on its object or an ancestor, below the canvas.
    static Button* ButtonOf(Graphic* g);

    // A live named element, active or not.
    static RectTransform* Find(const std::string& name);
    // Presses a named button the way a finger would, at its centre: queues the press and the release,
    // which then go through the same hit test as any pointer. Returns "" when queued, otherwise why
    // nothing happens: "no such element", "not a button", "hidden", "not pressable", "covered".
    static std::string Click(const std::string& name);
    // Sorted names of the named elements shown now: active and not faded out with their group.
    static std::vector<std::string> ShownNames();

    // A graphic whose group is this faint or fainter is not drawn.
    static constexpr float kFaintest = 0.003f;
    // Every graphic to draw, in order, with its rect in pixels and its opacity.
    template <typename F>
    static void ForEachGraphic(F&& f) {
        for (Canvas* c : SortedCanvases()) VisitDrawable(c->gameObject(), f);
    }

    // True when a shown plain panel (a solid, square-cornered shape) covers the whole screen at this
    // opacity or more: the scene under it would not be seen, so it need not be drawn.
    static bool ScreenCovered(float minOpacity);

    // The last shown plain panel (solid, square-cornered, unshadowed) over the whole screen, in drawing
    // order: the scene and every graphic drawn before it are seen only through its one colour, so a
    // renderer can lay it once over a still picture of what lies under it.
    struct Veil {
        int index = -1;                       // its place in ForEachGraphic's order; -1: none
        Color color{0.0f, 0.0f, 0.0f, 0.0f};  // with its group's opacity
        float thickest = 0.0f;                // the most opaque such panel's opacity, up to this one
        // Everything under it is drawn in flat colours (no raw image), so it can be drawn after the veil
        // in colours mixed towards it, to the same effect.
        bool tintable = true;
    };
    static Veil TopVeil();

    // Frame hooks, run by the canvases: pointer presses in Update, trace at the end of the frame.
    static void ProcessInput();
    static void TraceChanges();
    // Forgets pressed buttons and what the trace has seen (a fresh run, tests).
    static void Reset();

  private:
    friend class RectTransform;
    friend class Canvas;
    friend class Button;
    static const std::vector<Canvas*>& SortedCanvases();
    template <typename F>
    static void VisitDrawable(GameObject& o, F& f) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled() || g->isDestroyed()) continue;
            if (RectTransform* rt = g->rectTransform()) f(*g, rt->screenRect(), rt->alpha());
        }
        for (Transform* child : o.transform().children()) VisitDrawable(child->gameObject(), f);
    }
};

}  // namespace platform
