/*
 * Turns an Android-style text send into a share overlay. The setters fill an Intent, createChooser
 * wraps a copy of it under a title, and startActivity unwraps that and hands title, subject and
 * text to share::Present.
 */
#include "platform/share/android_intent.h"

#include "platform/device/debug.h"
#include "platform/share/share_sheet.h"

namespace platform::android {

Intent& Intent::setAction(const std::string& action) {
    action_ = action;
    return *this;
}
Intent& Intent::setType(const std::string& type) {
    type_ = type;
    return *this;
}
Intent& Intent::putExtra(const std::string& key, const std::string& value) {
    extras_[key] = value;
    return *this;
}
// A missing key reads the same as one stored empty.
std::string Intent::extra(const std::string& key) const {
    auto it = extras_.find(key);
    return it == extras_.end() ? std::string() : it->second;
}

Intent Intent::createChooser(const Intent& target, const std::string& title) {
    Intent chooser;
    chooser.setAction(ACTION_CHOOSER).putExtra(EXTRA_TITLE, title);
    chooser.target_ = std::make_shared<Intent>(target);
    return chooser;
}

void Activity::startActivity(const Intent& intent) {
    // A chooser built without createChooser has no target, so this is null and the log names the
    // outer action instead.
    const Intent* send = intent.action() == Intent::ACTION_CHOOSER ? intent.target() : &intent;
    if (!send || send->action() != Intent::ACTION_SEND || send->type() != "text/plain") {
        Debug::Log("startActivity: no activity handles " + (send ? send->action() : intent.action()));
        return;
    }
    // "Share" titles a bare send only; an untitled chooser stays untitled.
    std::string title =
        intent.action() == Intent::ACTION_CHOOSER ? intent.extra(Intent::EXTRA_TITLE) : "Share";
    share::Present({title, send->extra(Intent::EXTRA_SUBJECT), send->extra(Intent::EXTRA_TEXT), "", false},
                   "intent");
}

Activity& currentActivity() {
    static Activity activity;
    return activity;
}

}  // namespace platform::android
