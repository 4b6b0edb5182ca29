/*
 * Hands button clicks over to other apps: the subject and body go out through an Android chooser
 * started from the current activity, and rating opens the configured store address.
 */
#include "services/share_button.h"

#include "platform/device/url.h"
#include "platform/share/android_intent.h"

using namespace platform;
using platform::android::Intent;

void ShareButton::OnAndroidTextSharingClick() {
    StartSequence(ShareAndroidText());
}

Sequence ShareButton::ShareAndroidText() {
    co_await EndOfFrame{};
    Intent intent;
    intent.setAction(Intent::ACTION_SEND);
    // The type narrows the chooser to apps that accept plain text.
    intent.setType("text/plain");
    intent.putExtra(Intent::EXTRA_SUBJECT, subject);
    intent.putExtra(Intent::EXTRA_TEXT, body);
    Intent chooser = Intent::createChooser(intent, "Share Via");
    android::currentActivity().startActivity(chooser);
}

void ShareButton::RateUs() {
    Url::Open(storeUrl);
}
