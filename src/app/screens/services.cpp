// The service objects every screen brings along. They survive screen loads: the copies a later screen
// makes remove themselves, so the first ones keep their state for the whole run.
#include "app/screens/screens.h"
#include "platform/core/runtime.h"
#include "services/coin_manager.h"

using namespace platform;

void screens::BuildServices() {
    CreateObject("CoinManager")->AddComponent<KestrovGames::CoinManager>();
}
