#pragma once
// The coin wallet: the player's balance for the whole run of the app, kept in the preferences.
#include <cstdint>

#include "platform/core/event.h"
#include "platform/core/object.h"

namespace KestrovGames {

class CoinManager : public platform::Component {
  public:
    static constexpr const char* PPK_COINS = "KESTROV_COINS";

    // The one live wallet; none until the first is created.
    static CoinManager* Instance() { return instance_; }
    // Raised with the new balance after every AddCoins, RemoveCoins and AdsCoins.
    static platform::ClassEvent<int32_t> CoinsUpdated;

    // Configured: the balance of a first launch, before anything is stored.
    int32_t initialCoins = 0;

    int32_t Coins() const { return currentCoins; }
    // Shown at once, but neither stored nor announced.
    void SetCoins(int32_t value) { currentCoins = value; }

    // Amounts are not checked (callers decide what is affordable); a change that would leave the 32-bit
    // range stops at its bound.
    void AddCoins(int amount);
    void RemoveCoins(int amount);
    // The reward for watching a coin advertisement.
    void AdsCoins();
    // Back to the stored balance, or initialCoins when none is stored; no event.
    void Reset();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void Changed();

    static CoinManager* instance_;
    int32_t currentCoins = 0;
};

}  // namespace KestrovGames
