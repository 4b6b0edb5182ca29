#include "game_flow/platform_controller.h"

void PlatformController::HandlePlatform(float obstacleFrequency, float coinFrequency, float magnetFrequency,
                                        float obstacleZScale) {
    lastObstacleFrequency = obstacleFrequency;
    lastCoinFrequency = coinFrequency;
    lastMagnetFrequency = magnetFrequency;
    lastObstacleZScale = obstacleZScale;
    ++handleCount;
}
