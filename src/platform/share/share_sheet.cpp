/*
 * Shows one share at a time. Present offers the overlay to the system sheet if one is set; when
 * that is skipped or declines, the text goes to the clipboard and the overlay is stored as the
 * current one. Showing exposes it until CloseOverlay or Reset clears it, and NativeShare gathers
 * the fields for a Present call.
 */
#include "platform/share/share_sheet.h"

#include <filesystem>
#include <optional>

#include "platform/core/process_reset.h"
#include "platform/device/clipboard.h"
#include "platform/device/image.h"
#include "platform/device/trace.h"

namespace platform::share {
namespace {
std::optional<Overlay>& Current() {
    static std::optional<Overlay> overlay;
    return overlay;
}
}  // namespace

namespace {
SystemSheet& Sheet() {
    static SystemSheet sheet;
    return sheet;
}
}  // namespace

std::shared_ptr<Texture> LoadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    auto picture = std::make_shared<Texture>();
    std::string error;
    return LoadPngTexture(path, *picture, error) ? picture : nullptr;
}

// Points into the stored overlay, so don't keep it past CloseOverlay, Reset or the next Present.
const Overlay* Showing() {
    return Current() ? &*Current() : nullptr;
}

bool CloseOverlay() {
    if (!Current()) return false;
    Current().reset();
    Trace::Event("share", {{"action", "close"}});
    return true;
}

// Unlike CloseOverlay, leaves no trace event; the system sheet stays set.
void Reset() {
    Current().reset();
}

void SetSystemSheet(SystemSheet sheet) {
    Sheet() = std::move(sheet);
}

void Present(Overlay overlay, const char* via, bool overlayOnly) {
    // With an error code, a path that can't be examined counts as no picture instead of throwing.
    std::error_code ec;
    overlay.pictureExists =
        !overlay.picturePath.empty() && std::filesystem::is_regular_file(overlay.picturePath, ec);
    // Runs after pictureExists is filled in, so the sheet sees it.
    const bool system = !overlayOnly && Sheet() && Sheet()(overlay);
    if (!system) Clipboard::SetText(overlay.text);
    Trace::Event("share", {{"action", system ? "system" : "show"},
                           {"via", via},
                           {"title", overlay.title},
                           {"subject", overlay.subject},
                           {"text", overlay.text},
                           {"file", overlay.picturePath},
                           {"fileExists", overlay.pictureExists}});
    // Moved last, as the trace above still reads its fields.
    if (!system) Current() = std::move(overlay);
}

NativeShare& NativeShare::AddFile(const std::string& path, const std::string& /*mimeType*/) {
    overlay_.picturePath = path;
    return *this;
}
NativeShare& NativeShare::SetSubject(const std::string& subject) {
    overlay_.subject = subject;
    return *this;
}
NativeShare& NativeShare::SetText(const std::string& text) {
    overlay_.text = text;
    return *this;
}
NativeShare& NativeShare::SetTitle(const std::string& title) {
    overlay_.title = title;
    return *this;
}
// Passes a copy, so the same builder can share again.
void NativeShare::Share() {
    Present(overlay_, "sheet");
}

const ProcessReset kReset(ResetScope::Platform, "share", &Reset);

}  // namespace platform::share
