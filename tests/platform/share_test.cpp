// Device services of sharing: URL escaping, the share-sheet and plain-text-send stand-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/clipboard.h"
#include "platform/device/url.h"
#include "platform/share/android_intent.h"
#include "platform/share/share_sheet.h"

using namespace platform;

// A space becomes a plus sign, so a real plus has to be written as %2b to stay distinct. Other
// escaped bytes become a percent sign and two lowercase hex digits: a colon followed by a space
// gives %3a+. Characters outside ASCII are escaped one byte at a time, so one letter can yield
// several escapes.
TEST(UrlEscape, IsFormStyleOverUtf8Bytes) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Hey Guys! Check out my score: ", "Hey+Guys%21+Check+out+my+score%3a+"},
        {"en", "en"},
        {"a-b_c.d~e*f(g)", "a-b_c.d~e*f(g)"},  // unreserved punctuation stays
        {"!\"#$%&'+,/:;<=>?@[\\]^`{|}",
         "%21%22%23%24%25%26%27%2b%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
        {"\t\x7f", "%09%7f"},
        {"caf\xc3\xa9", "caf%c3%a9"},  // é, byte by byte
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Url::Escape(c.in), c.out) << c.in;
}

TEST(ShareSheet, ShowsWhatIsSharedAndPutsTheTextOnTheClipboard) {
    share::Reset();
    // The setters only collect the request and return the object for chaining; Share hands it
    // over. A picture path that does not exist is kept and flagged through pictureExists, and the
    // overlay still appears.
    share::NativeShare()
        .AddFile("/nowhere/screenshot.png")
        .SetSubject("Share Via")
        .SetText("Beat me")
        .Share();
    const share::Overlay* o = share::Showing();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->subject, "Share Via");
    EXPECT_EQ(o->text, "Beat me");
    EXPECT_EQ(o->picturePath, "/nowhere/screenshot.png");
    EXPECT_FALSE(o->pictureExists);
    EXPECT_EQ(Clipboard::text(), "Beat me");
    // The result tells whether there was an overlay to close, so the second call returns false.
    EXPECT_TRUE(share::CloseOverlay());
    EXPECT_FALSE(share::CloseOverlay());
}

TEST(ShareSheet, APlainTextSendThroughAChooserShowsTheChoosersTitle) {
    share::Reset();
    using android::Intent;
    Intent send;
    send.setAction(Intent::ACTION_SEND).setType("text/plain");
    send.putExtra(Intent::EXTRA_SUBJECT, "Tumbleron").putExtra(Intent::EXTRA_TEXT, "https://example.org/app");
    // The title comes from the chooser, while the subject and text come from the intent it wraps.
    android::currentActivity().startActivity(Intent::createChooser(send, "Share Via"));
    ASSERT_NE(share::Showing(), nullptr);
    EXPECT_EQ(share::Showing()->title, "Share Via");
    EXPECT_EQ(share::Showing()->subject, "Tumbleron");
    EXPECT_EQ(share::Showing()->text, "https://example.org/app");
    share::Reset();
    // Anything else has no activity to handle it.
    Intent view;
    view.setAction("android.intent.action.VIEW");
    android::currentActivity().startActivity(view);
    EXPECT_EQ(share::Showing(), nullptr);
}

TEST(ShareSheet, TheDevicesOwnSheetTakesWhatItCanAndLeavesTheRestToTheOverlay) {
    share::Reset();
    // Clears text left by an earlier test, so the empty check below proves that a request taken by
    // the system sheet leaves the clipboard alone.
    Clipboard::SetText("");
    std::vector<std::string> offered;
    bool takes = true;
    share::SetSystemSheet([&](const share::Overlay& o) {
        offered.push_back(o.subject + "|" + o.text + "|" + o.picturePath);
        return takes;
    });
    share::NativeShare().AddFile("/nowhere/shot.png").SetSubject("Tumbleron").SetText("Beat me").Share();
    EXPECT_EQ(share::Showing(), nullptr) << "the device's sheet took it";
    EXPECT_EQ(Clipboard::text(), "");
    // A sheet that declines (a browser without Web Share for it) leaves it to the overlay.
    takes = false;
    share::NativeShare().SetText("Again").Share();
    ASSERT_NE(share::Showing(), nullptr);
    EXPECT_EQ(share::Showing()->text, "Again");
    EXPECT_EQ(Clipboard::text(), "Again");
    share::Reset();
    // A sheet that failed after taking a request shows the overlay without being asked again.
    takes = true;
    // The last argument skips the system sheet. The sheet would accept at this point, so being
    // asked again would leave no overlay and add a third entry to offered.
    share::Present({"Share", "", "Late", "", false}, "sheet", true);
    ASSERT_NE(share::Showing(), nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{"Tumbleron|Beat me|/nowhere/shot.png", "|Again|"}));
    // The callback refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    share::SetSystemSheet({});
    share::Reset();
}
