/*
 * Draws the placeholder advertisement, the network banners and the share card over the game's
 * interface. Build creates all elements once and leaves the panels and banners hidden; Update then
 * polls the ads and share modules each frame and shows, fills or hides them to match. Control
 * flows back through the close buttons, which call CloseShowing or CloseOverlay, and through the
 * close button's rectangle, which Update reports to the ads module. The overlay remembers the
 * advertisement, second and picture it last displayed, so costly changes happen only when these
 * differ.
 */
#include "platform/ads/stand_in_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ad_networks.h"
#include "platform/core/frame_services.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/share/share_sheet.h"

namespace platform {

StandInOverlay* StandInOverlay::instance_ = nullptr;

namespace {
constexpr Color kCover{0.06f, 0.07f, 0.12f, 0.96f};
constexpr Color kCard{0.96f, 0.96f, 0.98f, 1.0f};
constexpr Color kInk{0.10f, 0.12f, 0.22f, 1.0f};
constexpr Color kWhite{0.98f, 0.97f, 0.95f, 1.0f};
constexpr Color kMuted{0.70f, 0.72f, 0.80f, 1.0f};
constexpr Color kBanner{0.98f, 0.90f, 0.55f, 1.0f};
// Four percent of the 1080-unit reference width, which is 43.2 units.
constexpr float kMargin = 0.04f * 1080.0f;

RectTransform* Element(const std::string& name, RectTransform* parent, const std::string& elementName = "") {
    RectTransform* r = UI::CreateElement(name, parent ? &parent->transform() : nullptr);
    r->elementName = elementName;
    return r;
}

Text* LabelAt(RectTransform* parent, const std::string& name, float size, Color color, Vector2 anchor,
              Vector2 position, Vector2 box) {
    RectTransform* r = Element(name, parent);
    r->Place(anchor, position, box);
    r->pivot = {0.5f, 0.5f};
    auto* t = r->gameObject().AddComponent<Text>();
    t->fontSize = size;
    t->color = color;
    return t;
}

UIImage* Fill(RectTransform* r, Color color, float corner = 0.0f) {
    auto* img = r->gameObject().AddComponent<UIImage>();
    img->color = color;
    img->cornerRadius = corner;
    return img;
}

RectTransform* CloseButton(RectTransform* parent, const std::string& elementName, Color color,
                           Color iconColor, std::function<void()> onClick) {
    const float side = 150.0f;
    RectTransform* r = Element(elementName, parent, elementName);
    // Anchored to the top right corner with the pivot in the middle. The centre lies 43.2 + 75 =
    // 118.2 units in from both edges, which leaves the margin free outside the button.
    r->Place({1.0f, 1.0f}, {-kMargin - side * 0.5f, -kMargin - side * 0.5f}, {side, side});
    r->pivot = {0.5f, 0.5f};
    // A corner radius of half the side makes the square a circle.
    Fill(r, color, side * 0.5f);
    auto* button = r->gameObject().AddComponent<Button>();
    button->onClick.Subscribe(r, std::move(onClick));
    RectTransform* icon = Element("Icon", r);
    icon->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {side * 0.5f, side * 0.5f});
    UIImage* i = Fill(icon, iconColor);
    i->icon = Icon::Close;
    return r;
}

void Show(RectTransform* r, bool shown) {
    // Called every frame, so the active state is set only when it changes. A null element is
    // ignored.
    if (r && r->gameObject().activeSelf() != shown) r->gameObject().SetActive(shown);
}
}  // namespace

StandInOverlay* StandInOverlay::Create() {
    GameObject* root = CreateObject("StandInOverlay");
    // Build fetches this RectTransform from the object, so it has to be there before the overlay
    // component is added.
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;  // over the game's own interface
    return root->AddComponent<StandInOverlay>();
}

void StandInOverlay::Awake() {
    // An overlay that is not the one kept for the run stops here and builds no elements.
    if (!KeepFirstForTheRun(instance_, this)) return;
    Build();
    // The share overlay covers the screen, as the advertisement does: the back key closes it and
    // reaches nothing under it. Right after the input, before any game code reads the key; one tick
    // for the run, whichever overlay registered it.
    static const int backKeyTick = 0;
    // The address of the static serves as the key of the tick. The lambda captures nothing, so it
    // does not depend on the overlay that registered it. With no share overlay open, the key is
    // left for the game.
    FrameServices::Add(&backKeyTick, [] {
        if (share::Showing() && Input::backKeyDown()) {
            share::CloseOverlay();
            Input::ConsumeBackKey();
        }
    });
}

void StandInOverlay::OnDestroy() {
    ReleaseIfKept(instance_, this);
}

void StandInOverlay::Build() {
    RectTransform* root = gameObject().GetComponent<RectTransform>();

    // Banners first, so a full-screen advertisement covers them.
    for (int i = 0; i < 2; ++i) {
        // Index 0 is Orvane and index 1 Pellar; Update relies on the same order.
        banners_[i] =
            Element(i == 0 ? "OrvaneBanner" : "PellarBanner", root, i == 0 ? "orvaneBanner" : "pellarBanner");
        Fill(banners_[i], kBanner, 18.0f);
        bannerLabels_[i] =
            LabelAt(banners_[i], "Label", 44.0f, kInk, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 120.0f});
        bannerLabels_[i]->text = i == 0 ? "Ad - Orvane test banner" : "Ad - Pellar test banner";
        Show(banners_[i], false);
    }

    // The placeholder advertisement: the whole screen, its countdown and its close button.
    adPanel_ = Element("AdPanel", root, "adPanel");
    adPanel_->Stretch();
    Fill(adPanel_, kCover);
    adTitle_ = LabelAt(adPanel_, "Title", 110.0f, kWhite, {0.5f, 0.62f}, {0.0f, 0.0f}, {1000.0f, 160.0f});
    adNetwork_ = LabelAt(adPanel_, "Network", 52.0f, kMuted, {0.5f, 0.55f}, {0.0f, 0.0f}, {1000.0f, 90.0f});
    adCountdown_ =
        LabelAt(adPanel_, "Countdown", 260.0f, kWhite, {0.5f, 0.42f}, {0.0f, 0.0f}, {600.0f, 300.0f});
    adHint_ = LabelAt(adPanel_, "Hint", 48.0f, kMuted, {0.5f, 0.32f}, {0.0f, 0.0f}, {1000.0f, 90.0f});
    // The button only asks for the end. The panel goes away in Update, once Showing returns null.
    adClose_ =
        CloseButton(adPanel_, "adCloseBtn", {1.0f, 1.0f, 1.0f, 0.18f}, kWhite, [] { ads::CloseShowing(); });
    Show(adPanel_, false);

    // The share overlay: a card with what would be shared.
    sharePanel_ = Element("SharePanel", root, "sharePanel");
    sharePanel_->Stretch();
    Fill(sharePanel_, {0.04f, 0.05f, 0.10f, 0.6f});
    RectTransform* card = Element("Card", sharePanel_);
    card->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 1300.0f});
    card->pivot = {0.5f, 0.5f};
    Fill(card, kCard, 48.0f)->shadow = true;
    shareTitle_ = LabelAt(card, "Title", 72.0f, kInk, {0.5f, 1.0f}, {0.0f, -110.0f}, {800.0f, 110.0f});
    RectTransform* picture = Element("Picture", card, "sharePicture");
    // A 9:16 frame. On the 1300-unit card its centre is 650 + 120 = 770 from the bottom, so it
    // reaches from 410 to 1130, between the subject, which ends at 340, and the title, which
    // starts at 1135.
    picture->Place({0.5f, 0.5f}, {0.0f, 120.0f}, {405.0f, 720.0f});
    picture->pivot = {0.5f, 0.5f};
    sharePicture_ = picture->gameObject().AddComponent<RawImage>();
    shareSubject_ = LabelAt(card, "Subject", 52.0f, kInk, {0.5f, 0.0f}, {0.0f, 300.0f}, {800.0f, 80.0f});
    shareText_ = LabelAt(card, "Text", 36.0f, {0.30f, 0.32f, 0.42f, 1.0f}, {0.5f, 0.0f}, {0.0f, 190.0f},
                         {820.0f, 130.0f});
    shareText_->bold = false;
    // This text is the same for each share, so a local pointer is enough and Update never touches
    // it.
    Text* copied = LabelAt(card, "Copied", 32.0f, {0.30f, 0.62f, 1.0f, 1.0f}, {0.5f, 0.0f}, {0.0f, 90.0f},
                           {800.0f, 60.0f});
    copied->text = "The text is on the clipboard";
    copied->bold = false;
    CloseButton(sharePanel_, "shareCloseBtn", {0.13f, 0.15f, 0.27f, 0.9f}, kWhite,
                [] { share::CloseOverlay(); });
    Show(sharePanel_, false);
}

void StandInOverlay::Update() {
    const ads::FullScreenAd* ad = ads::Showing();
    Show(adPanel_, ad != nullptr);
    // Forgotten between advertisements, so the next one counts as new even if it is stored at the
    // same address.
    if (!ad) shownAd_ = nullptr;
    if (ad) {
        // Texts change only when there is something new to say: the frame loop allocates nothing.
        const bool rewarded = ad->kind == ads::AdKind::Rewarded;
        if (shownAd_ != ad || adTitle_->text.empty()) {
            shownAd_ = ad;
            // Remaining time is never below zero, so -1 matches no countdown value and forces the
            // first number to be written.
            shownSeconds_ = -1;
            adTitle_->text = rewarded ? "Rewarded video" : "Advertisement";
            adNetwork_->text =
                std::string(ad->network == ads::Network::Orvane ? "Orvane" : "Pellar") + " test ad";
            adHint_->text = rewarded ? "Watch to the end for your reward" : "Closes by itself";
        }
        // Rounded up, so a started second still counts: 4.2 s left reads 5, 0.3 s reads 1, and 0
        // appears only when no time remains.
        const int left = static_cast<int>(std::ceil(ad->remaining()));
        if (left != shownSeconds_) {
            shownSeconds_ = left;
            adCountdown_->text = std::to_string(left);
        }
        // The stand-in's own hit test of the close button follows the element.
        const Rect r = adClose_->screenRect();
        // Sent every frame while an advertisement shows, so a change of layout or screen size
        // moves the clickable area along with the drawn button.
        ads::SetCloseButtonRect({r.x, r.y, r.width, r.height});
    }

    // Banners stack up from the bottom, scaled to fit the width.
    ads::VisibleBanners(banners);
    float y = 8.0f;
    for (int i = 0; i < 2; ++i) {
        const ads::Network network = i == 0 ? ads::Network::Orvane : ads::Network::Pellar;
        // Each network has one slot, so the first visible banner of a network is the one that gets
        // drawn.
        auto it = std::find_if(banners.begin(), banners.end(),
                               [&](const ads::VisibleBanner& b) { return b.network == network; });
        Show(banners_[i], it != banners.end());
        if (it == banners.end()) continue;
        // A little over two reference units to a device-independent pixel; never wider than 90 %.
        float w = std::min(it->width * 2.2f, 1080.0f * 0.9f);
        // The height keeps the banner's proportions; w is a float, so nothing is lost to integer
        // division. Orvane's 468 x 60 would be 1029.6 wide, is held to 972 and becomes about 124.6
        // high. Pellar's 320 x 50 becomes 704 x 110.
        float h = w * it->height / it->width;
        banners_[i]->Place({0.5f, 0.0f}, {0.0f, y}, {w, h});
        banners_[i]->pivot = {0.5f, 0.0f};
        // Only a visible banner moves the next one up. With Orvane's shown, Pellar's starts at
        // about 8 + 124.6 + 12 = 144.6; without it, at 8.
        y += h + 12.0f;
    }

    const share::Overlay* o = share::Showing();
    Show(sharePanel_, o != nullptr);
    if (o) {
        shareTitle_->text = o->title;
        shareSubject_->text = o->subject;
        shareText_->text = o->text;
        // Loading a picture is too much work for each frame, so it happens only when the path
        // changes.
        if (shownPicture_ != o->picturePath) {
            shownPicture_ = o->picturePath;
            sharePicture_->texture = share::LoadPicture(o->picturePath);
        }
        // Without a texture the picture element is hidden, and the card shows its texts alone.
        Show(sharePicture_->rectTransform(), sharePicture_->texture != nullptr);
    } else {
        // Sharing the same path again then loads the picture anew, in case the file behind it has
        // changed.
        shownPicture_.clear();
    }
}

}  // namespace platform
