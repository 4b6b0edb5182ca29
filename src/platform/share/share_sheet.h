#pragma once
// The share sheet and Android's plain-text send. Where the device has no sheet of its own (a desktop,
// a browser without Web Share) both show an overlay with what would be shared (a title, the subject,
// the text and the picture) and put the text on the clipboard so it can be pasted anywhere. Either way
// it is traced as `share`.
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/texture.h"

namespace platform::share {

// What the overlay shows. Its close button is the element "shareCloseBtn".
struct Overlay {
    std::string title;    // the sheet's or the chooser's title
    std::string subject;  // may be empty
    std::string text;
    std::string picturePath;  // empty when there is none; may name a file that does not exist
    bool pictureExists = false;
};
const Overlay* Showing();
bool CloseOverlay();  // false when nothing is showing
void Reset();

// The share-sheet plug-in: a request with a file, a subject and a text, then the sheet.
class NativeShare {
  public:
    NativeShare& AddFile(const std::string& path, const std::string& mimeType = "");
    NativeShare& SetSubject(const std::string& subject);
    NativeShare& SetText(const std::string& text);
    NativeShare& SetTitle(const std::string& title);
    void Share();

  private:
    Overlay overlay_{"Share", "", "", "", false};
};

// The picture at `path` decoded for the overlay (a PNG), or null (no file, not a picture).
std::shared_ptr<Texture> LoadPicture(const std::string& path);

// The device's own share sheet, where it has one (a browser's Web Share): handed what would be shared,
// true when it took it over, false to leave it to the overlay. Unset, the overlay shows.
using SystemSheet = std::function<bool(const Overlay&)>;
void SetSystemSheet(SystemSheet sheet);

// What the share sheet shows: the device's own sheet when it takes it, the overlay otherwise (the
// plain-text send uses it too). `overlayOnly` skips the device's sheet, for when it failed after taking
// a request over.
void Present(Overlay overlay, const char* via, bool overlayOnly = false);

}  // namespace platform::share
