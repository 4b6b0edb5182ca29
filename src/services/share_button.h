#pragma once
// A button that shares a plain text through Android's send chooser, and the rate button.
#include <string>

#include "platform/core/runtime.h"

class ShareButton : public platform::Component {
  public:
    std::string subject = "Tumbleron";
    std::string body;      // the store page's address
    std::string storeUrl;  // the store's details page for this app

    void OnAndroidTextSharingClick();
    void OniOSTextSharingClick() {}
    void RateUs();

  private:
    platform::Sequence ShareAndroidText();
};
