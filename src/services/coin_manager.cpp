#include "services/coin_manager.h"

#include <algorithm>
#include <limits>

#include "platform/core/runtime.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs.h"

using namespace platform;

namespace KestrovGames {

CoinManager* CoinManager::instance_ = nullptr;
ClassEvent<int32_t> CoinManager::CoinsUpdated;

namespace {
// Signed overflow is undefined behaviour, not a wrap: the balance stops at the edge of its range.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

void CoinManager::Awake() {
    // The first wallet lives for the whole run; a copy made by a later screen load goes at once.
    KeepFirstForTheRun(instance_, this);
}

void CoinManager::OnDestroy() {
    ReleaseIfKept(instance_, this);
}

void CoinManager::Start() {
    Reset();
}

void CoinManager::Reset() {
    currentCoins = Prefs::HasKey(PPK_COINS) ? Prefs::GetInt(PPK_COINS, initialCoins) : initialCoins;
}

void CoinManager::AddCoins(int amount) {
    currentCoins = Saturate(int64_t{currentCoins} + amount);
    Changed();
}

void CoinManager::RemoveCoins(int amount) {
    currentCoins = Saturate(int64_t{currentCoins} - amount);
    Changed();
}

void CoinManager::AdsCoins() {
    currentCoins = Saturate(int64_t{currentCoins} + 100);
    Changed();
}

void CoinManager::Changed() {
    // Left for the store to flush with its next write.
    Prefs::SetInt(PPK_COINS, currentCoins);
    // Built only for an open trace: a coin collected in play allocates nothing.
    if (Trace::IsOpen()) Trace::Event("coins", {{"value", currentCoins}});
    CoinsUpdated.Raise(currentCoins);
}

}  // namespace KestrovGames
