#pragma once
// Building blocks shared by the screens' interfaces: the palette, the safe margin, and elements made
// the same way on every screen (designed at 1080 x 1920, portrait).
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/screens/colour.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

namespace ui_kit {
using platform::Color;

constexpr Color kInk{0.10f, 0.12f, 0.22f, 1.0f};
constexpr Color kPanel{0.13f, 0.15f, 0.27f, 0.86f};
constexpr Color kCard{0.17f, 0.19f, 0.33f, 0.97f};
constexpr Color kWhite{0.98f, 0.97f, 0.95f, 1.0f};
constexpr Color kMuted{0.80f, 0.84f, 0.97f, 0.9f};
// Button colours are deep enough for white captions to read on them (4.5:1 and more), gold takes ink.
constexpr Color kGo{0.08f, 0.52f, 0.28f, 1.0f};
constexpr Color kGold{1.0f, 0.78f, 0.20f, 1.0f};
constexpr Color kAccent{0.12f, 0.42f, 0.85f, 1.0f};
constexpr Color kRed{0.80f, 0.20f, 0.25f, 1.0f};
constexpr Color kDim{0.04f, 0.05f, 0.10f, 0.72f};
constexpr Color kSoft{1.0f, 1.0f, 1.0f, 0.16f};

constexpr float kMargin = 0.04f * 1080.0f;  // safe margin from every edge
constexpr float kSmall = 140.0f;            // secondary buttons: about 13 mm on a phone
constexpr float kBig = 200.0f;              // primary buttons' height

// A screen's canvas: the root every element hangs from.
inline platform::RectTransform* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    platform::GameObject* root = platform::CreateObject(name);
    auto* rect = root->AddComponent<platform::RectTransform>();
    root->AddComponent<platform::Canvas>()->sortingOrder = sortingOrder;
    return rect;
}

inline platform::RectTransform* Element(const std::string& name, platform::RectTransform* parent,
                                        const std::string& elementName = "") {
    platform::RectTransform* r = platform::UI::CreateElement(name, parent ? &parent->transform() : nullptr);
    r->elementName = elementName;
    return r;
}

inline platform::RectTransform* Panel(const std::string& name, platform::RectTransform* parent,
                                      const std::string& elementName = "") {
    platform::RectTransform* r = Element(name, parent, elementName);
    r->Stretch();
    return r;
}

inline platform::UIImage* Shape(platform::RectTransform* r, Color color, float corner, bool shadow = false) {
    auto* img = r->gameObject().AddComponent<platform::UIImage>();
    img->color = color;
    img->cornerRadius = corner;
    img->shadow = shadow;
    return img;
}

inline platform::UIImage* IconIn(platform::RectTransform* parent, platform::Icon icon, Color color,
                                 platform::Vector2 position, float size) {
    platform::RectTransform* r = Element("Icon", parent);
    r->Place({0.5f, 0.5f}, position, {size, size});
    auto* img = r->gameObject().AddComponent<platform::UIImage>();
    img->icon = icon;
    img->color = color;
    img->raycastTarget = false;
    return img;
}

// Ink or white, whichever reads better on `background`.
inline Color InkFor(Color background) {
    return colour::Contrast(kInk, background) > colour::Contrast(kWhite, background) ? kInk : kWhite;
}

// Text with nothing behind it but the scene gets a rim of ink, so it reads over the brightest sky or track.
inline platform::Text* OnScene(platform::Text* t) {
    t->outline = kInk;
    return t;
}

// Text on an element of its own (centred, as a label's is unless told otherwise).
inline platform::Text* Label(platform::RectTransform* r, const std::string& text, float size, Color color) {
    auto* t = r->gameObject().AddComponent<platform::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    return t;
}

inline platform::Text* LabelIn(platform::RectTransform* parent, const std::string& name,
                               const std::string& text, float size, Color color, platform::Vector2 position,
                               platform::Vector2 box, const std::string& elementName = "") {
    platform::RectTransform* r = Element(name, parent, elementName);
    r->Place({0.5f, 0.5f}, position, box);
    return Label(r, text, size, color);
}

// A pill or round button with an icon, and a caption beside it when there is one; the element is named
// so scripts can press it.
inline platform::Button* MakeButton(platform::RectTransform* parent, const std::string& elementName,
                                    platform::Vector2 anchor, platform::Vector2 position,
                                    platform::Vector2 size, Color color, platform::Icon icon,
                                    std::function<void()> handler, const std::string& caption = "") {
    platform::RectTransform* r = Element(elementName, parent, elementName);
    r->Place(anchor, position, size);
    r->pivot = {0.5f, 0.5f};
    Shape(r, color, std::min(size.x, size.y) * 0.5f, true);
    auto* b = r->gameObject().AddComponent<platform::Button>();
    // See-through buttons show the dimmed scene through them: white reads on that.
    const Color ink = color.a >= 0.9f ? InkFor(color) : kWhite;
    if (caption.empty()) {
        // The glyph takes a little under 60 % of the button.
        IconIn(r, icon, ink, {0.0f, 0.0f}, std::min(size.x, size.y) * 0.62f);
    } else if (icon == platform::Icon::None) {
        LabelIn(r, "Caption", caption, size.y * 0.40f, ink, {0.0f, 0.0f}, size);
    } else {
        IconIn(r, icon, ink, {-size.x * 0.5f + size.y * 0.55f, 0.0f}, size.y * 0.5f);
        LabelIn(r, "Caption", caption, size.y * 0.36f, ink, {size.y * 0.25f, 0.0f},
                {size.x - size.y, size.y});
    }
    if (handler) b->onClick.Subscribe(b, std::move(handler));
    return b;
}

// A panel sliding up and fading in over a quarter of a second, in real time, so it moves while game
// time is frozen.
inline void SlideIn(platform::RectTransform* r) {
    auto* a = r->gameObject().AddComponent<platform::Animator>();
    a->AddState("Hidden", {{0.0f, -120.0f}, 0.92f, 0.0f, 0.0f});
    a->AddState("Shown", {{0.0f, 0.0f}, 1.0f, 1.0f, 0.25f});
}
}  // namespace ui_kit

namespace ui_kit {
// Plays an element's entrance each time it is shown: from "Hidden" to "Shown" (see SlideIn and PopIn).
class EntranceOnShow : public platform::Component {
  public:
    void OnEnable() override {
        if (auto* a = gameObject().GetComponent<platform::Animator>()) {
            a->SetState("Hidden");
            a->Play("Shown");
        }
    }
};

inline void SlideInOnShow(platform::RectTransform* r) {
    SlideIn(r);
    r->gameObject().AddComponent<EntranceOnShow>();
}

// A label that lands from slightly larger, for a countdown's digits.
inline void PopInOnShow(platform::RectTransform* r) {
    auto* a = r->gameObject().AddComponent<platform::Animator>();
    a->AddState("Hidden", {{0.0f, 0.0f}, 1.6f, 0.0f, 0.0f});
    a->AddState("Shown", {{0.0f, 0.0f}, 1.0f, 1.0f, 0.3f});
    r->gameObject().AddComponent<EntranceOnShow>();
}

// Lays the shown children of a row side by side, `step` apart between middles and centred on the row, so
// a hidden one leaves no hole. Each child carries a RowMember, which lays the row out again the moment it
// is shown or hidden: the row is right on the very frame that changes it.
class CentredRow : public platform::Component {
  public:
    float step = 0.0f;
    void OnEnable() override { Lay(); }
    void Lay() {
        const auto& children = transform().children();
        int shown = 0;
        for (platform::Transform* c : children)
            if (c->gameObject().activeSelf()) ++shown;
        float x = -0.5f * step * static_cast<float>(shown - 1);
        for (platform::Transform* c : children) {
            auto* r = c->gameObject().GetComponent<platform::RectTransform>();
            if (!r || !c->gameObject().activeSelf()) continue;
            r->anchoredPosition.x = x;
            x += step;
        }
    }
};

class RowMember : public platform::Component {
  public:
    void OnEnable() override { LayRow(); }
    void OnDisable() override { LayRow(); }

  private:
    void LayRow() const {
        if (platform::Transform* p = transform().parent())
            if (auto* row = p->gameObject().GetComponent<CentredRow>()) row->Lay();
    }
};

inline CentredRow* MakeRow(platform::RectTransform* r, float step) {
    auto* row = r->gameObject().AddComponent<CentredRow>();
    row->step = step;
    return row;
}
inline void JoinRow(platform::RectTransform* child) {
    child->gameObject().AddComponent<RowMember>();
}

// What an unpressable button looks like: its colour gone grey (the same lightness), a little see-through,
// and its glyph faint, so the player sees at a glance it cannot be pressed yet.
inline Color Unlit(Color c) {
    const float grey = std::pow(colour::Luminance(c), 1.0f / 2.2f);
    return {grey, grey, grey, c.a * 0.75f};
}
inline Color UnlitGlyph(Color c) {
    return {c.r, c.g, c.b, c.a * 0.45f};
}

// Gives a button that look while it is unpressable, and its own colours back when it can be pressed again.
// Its caption, which may say why (a countdown), keeps its colour.
class DimWhenUnpressable : public platform::Component {
  public:
    // Puts one on `b`, which keeps the colours its shape and glyph have now as its lit look.
    static DimWhenUnpressable* On(platform::Button* b) {
        auto* d = b->gameObject().AddComponent<DimWhenUnpressable>();
        d->button_ = b;
        d->shape_ = b->gameObject().GetComponent<platform::UIImage>();
        if (d->shape_) d->shapeLit_ = d->shape_->color;
        for (platform::Transform* c : b->transform().children()) {
            auto* img = c->gameObject().GetComponent<platform::UIImage>();
            if (img && img->icon != platform::Icon::None) {
                d->glyph_ = img;
                d->glyphLit_ = img->color;
                break;
            }
        }
        return d;
    }
    void Update() override {
        const bool lit = button_->interactable;
        if (lit == lit_) return;
        lit_ = lit;
        if (shape_) shape_->color = lit ? shapeLit_ : Unlit(shapeLit_);
        if (glyph_) glyph_->color = lit ? glyphLit_ : UnlitGlyph(glyphLit_);
    }
    // After whatever sets the pressable flag this frame (the interface's managers run earlier).
    int ExecutionOrder() const override { return 1000; }

  private:
    platform::Button* button_ = nullptr;
    platform::UIImage* shape_ = nullptr;
    platform::UIImage* glyph_ = nullptr;
    Color shapeLit_{}, glyphLit_{};
    bool lit_ = true;
};
}  // namespace ui_kit
