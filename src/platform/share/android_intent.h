#pragma once
// The few Android intent calls the game makes, for a plain-text send through a chooser. On this
// machine the chooser is the share overlay (platform/share/share_sheet.h).
#include <map>
#include <memory>
#include <string>

namespace platform::android {

class Intent {
  public:
    static constexpr const char* ACTION_SEND = "android.intent.action.SEND";
    static constexpr const char* ACTION_CHOOSER = "android.intent.action.CHOOSER";
    static constexpr const char* EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
    static constexpr const char* EXTRA_TEXT = "android.intent.extra.TEXT";
    static constexpr const char* EXTRA_TITLE = "android.intent.extra.TITLE";

    Intent& setAction(const std::string& action);
    Intent& setType(const std::string& type);
    Intent& putExtra(const std::string& key, const std::string& value);
    const std::string& action() const { return action_; }
    const std::string& type() const { return type_; }
    std::string extra(const std::string& key) const;
    const Intent* target() const { return target_.get(); }

    // A chooser wrapping `target`, titled `title`.
    static Intent createChooser(const Intent& target, const std::string& title);

  private:
    std::string action_, type_;
    std::map<std::string, std::string> extras_;
    std::shared_ptr<Intent> target_;
};

class Activity {
  public:
    // Only a chooser over a plain-text send is understood; anything else is logged and dropped.
    void startActivity(const Intent& intent);
};
// The app's current activity.
Activity& currentActivity();

}  // namespace platform::android
