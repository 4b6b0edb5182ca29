#pragma once
// Addresses and ids of the sharing service (assets/share.json).
#include <string>

struct ShareSettings {
    std::string appUrl;             // the store page shared everywhere
    std::string storeDetailsUrl;    // opened by the rate buttons
    std::string tweetAddress;       // .../intent/tweet
    std::string feedDialogAddress;  // .../dialog/feed
    std::string fbAppID;
    std::string pictureUrl;  // may be empty
};
