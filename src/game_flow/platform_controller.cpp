/*
 * Fills a laid tile by rolling a chance per free cell, first for obstacles, then coins, then
 * magnets. HandlePlatform notes the request and starts the sequence, which gathers the cell
 * positions into listGroundPos. TakeSpot removes each position it hands out, so no two things
 * share a cell and later kinds roll only for what is left. The sequence pauses for a frame after
 * each thing placed, while a failed roll costs no frame.
 */
#include "game_flow/platform_controller.h"

#include <cstddef>

#include "game_flow/game_manager.h"
#include "platform/core/random.h"
#include "player/item_controller.h"
#include "player/obstacle_controller.h"

using namespace platform;

namespace {
const Vector3 kForward(0.0f, 0.0f, 1.0f);
const Vector3 kBack(0.0f, 0.0f, -1.0f);
}  // namespace

void PlatformController::HandlePlatform(float obstacleFrequency, float coinFrequency, float magnetFrequency,
                                        float obstacleZScale) {
    lastObstacleFrequency = obstacleFrequency;
    lastCoinFrequency = coinFrequency;
    lastMagnetFrequency = magnetFrequency;
    lastObstacleZScale = obstacleZScale;
    ++handleCount;
    StartSequence(HandlingPlatform(obstacleFrequency, coinFrequency, magnetFrequency, obstacleZScale));
}

// Needs a non-empty list. The loops keep to this by rolling once per spot counted at their start
// and taking at most one spot a roll.
Vector3 PlatformController::TakeSpot() {
    const auto index = static_cast<std::size_t>(Random::Range(0, static_cast<int>(listGroundPos.size())));
    const Vector3 spot = listGroundPos[index];
    // Order kept: the next index is drawn over the spots left in cell order.
    listGroundPos.erase(listGroundPos.begin() + static_cast<std::ptrdiff_t>(index));
    return spot;
}

Sequence PlatformController::HandlingPlatform(float obstacleFrequency, float coinFrequency,
                                              float magnetFrequency, float obstacleZScale) {
    GameManager* gm = GameManager::Instance();
    if (grounds.empty() || !gm) co_return;
    listGroundPos.clear();
    for (MeshRenderer* cell : grounds) listGroundPos.push_back(cell->transform().position());
    zGroundSize = grounds.front()->bounds().size.z;

    // Obstacles first; each is pushed off its cell's centre, the pushes alternating after the first.
    int obstacleNumber = static_cast<int>(listGroundPos.size());
    // Zero means no obstacle has been placed yet, so the first direction is random; a failed roll
    // leaves it unchanged.
    Vector3 previousDir(0.0f);
    while (obstacleNumber > 0) {
        if (Random::value() <= obstacleFrequency) {
            const Vector3 spot = TakeSpot();
            ObstacleController* obstacle = gm->CreateObstacle(spot);
            obstacle->transform().SetLocalScale({1.0f, 1.0f, obstacleZScale});
            // Never less than the scale itself off the centre; the bounds may cross over for deep obstacles.
            const float distance =
                Random::Range(obstacleZScale, zGroundSize * 0.5f - obstacle->GetSize().z * 0.5f);
            Vector3 dir;
            if (previousDir == Vector3(0.0f))
                dir = Random::value() <= 0.5f ? kForward : kBack;
            else
                dir = previousDir == kForward ? kBack : kForward;
            previousDir = dir;
            obstacle->transform().Translate(dir * distance);
            co_await NextFrame{};
        }
        --obstacleNumber;
    }

    // Then coins on the spots left, then magnets on what is left after them.
    for (int phase = 0; phase < 2; ++phase) {
        const float frequency = phase == 0 ? coinFrequency : magnetFrequency;
        // Counted afresh for each phase: with 5 cells and 2 obstacles placed, coins get 3 rolls,
        // and if 1 coin lands, magnets get 2.
        int coinNumber = static_cast<int>(listGroundPos.size());
        while (coinNumber > 0) {
            if (Random::value() < frequency) {
                const Vector3 spot = TakeSpot() + Vector3(0.0f, 0.2f, 0.0f);
                ItemController* item = phase == 0 ? gm->CreateCoin(spot) : gm->CreateMagnet(spot);
                // Half the cell's depth less half the item's limits the push: a depth of 4 and an
                // item of 0.4 allow at most 1.8 either way.
                const float distance = Random::Range(0.0f, zGroundSize * 0.5f - item->GetSize().z * 0.5f);
                item->transform().Translate((Random::value() <= 0.5f ? kForward : kBack) * distance);
                co_await NextFrame{};
            }
            --coinNumber;
        }
    }
}
