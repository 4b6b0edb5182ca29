/*
 * Collects the end state of a run into one JSON object and sends it to the trace as the "summary"
 * event. RunSummary takes just the frame count from its caller and reads the rest from the game's
 * singletons and the platform's static state, so the result describes the moment of the call.
 * FinishRun writes it after saving the preferences and before closing the trace.
 */
#include "app/run_summary.h"

#include <variant>

#include "game_flow/game_manager.h"
#include "game_flow/platform_controller.h"
#include "platform/core/runtime.h"
#include "platform/device/clock.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "player/player_controller.h"
#include "services/coin_manager.h"

using namespace platform;

void WriteRunSummary(int64_t frames) {
    Trace::Event("summary", RunSummary(frames));
}

nlohmann::json RunSummary(int64_t frames) {
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [key, value] : Prefs::All()) {
        // Anything that isn't an int is taken as a string; std::get would throw on a third type.
        if (std::holds_alternative<int>(value))
            prefs[key] = std::get<int>(value);
        else
            prefs[key] = std::get<std::string>(value);
    }
    // These zeros stay when there is no game manager. The assignment below replaces the whole
    // object, so a new pool needs its key in both places.
    nlohmann::json pools = {{"platform", 0}, {"obstacle", 0}, {"coin", 0}, {"magnet", 0}, {"coinExplode", 0}};
    nlohmann::json summary = {{"frames", frames},
                              {"screen", SceneManager::activeSceneName()},
                              {"level", GameManager::CurrentLevel},
                              {"prefs", prefs}};
    // The live balance; the stored one when no wallet was made.
    auto* wallet = KestrovGames::CoinManager::Instance();
    summary["coins"] = wallet ? wallet->Coins() : Prefs::GetInt(KestrovGames::CoinManager::PPK_COINS, 0);
    if (auto* gm = GameManager::Instance()) {
        summary["state"] = GameStateName(gm->GetGameState());
        pools = {{"platform", gm->PlatformPool().size()},
                 {"obstacle", gm->ObstaclePool().size()},
                 {"coin", gm->CoinPool().size()},
                 {"magnet", gm->MagnetPool().size()},
                 {"coinExplode", gm->CoinExplodeList().size()}};
        // Tiles in use, so a reader can compare the pool with what the track needs.
        int active = 0;
        for (auto* tile : gm->PlatformPool()) active += tile->gameObject().activeSelf() ? 1 : 0;
        summary["activePlatforms"] = active;
    } else {
        // Here "state" is null but "activePlatforms" is left out altogether, so a reader must
        // allow for the missing key.
        summary["state"] = nullptr;
    }
    summary["pools"] = pools;
    summary["ui"] = UI::ShownNames();
    // The device clock as the game sees it at the end of the run: local wall time and offset.
    summary["clock"] = FormatLocalTime(Clock::LocalNow(), Clock::UtcOffsetSeconds());
    if (auto* ball = PlayerController::Instance()) {
        Vector3 p = ball->transform().position();
        summary["ball"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
        summary["player"] = PlayerStateName(ball->GetPlayerState());
    } else {
        // Likewise "player" is absent when "ball" is null.
        summary["ball"] = nullptr;
    }
    return summary;
}
