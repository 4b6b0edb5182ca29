/*
 * Writes the finishing platform's caption and, when the wall is hit, lifts it frame by frame in a
 * coroutine that ends at once if there is no caption.
 */
#include "game_flow/end_platform_controller.h"

#include <string>

#include "platform/core/runtime.h"

using namespace platform;

void EndPlatformController::SetNextLevelText(int nextLevel) {
    if (nextLevelText) nextLevelText->text = "LEVEL " + std::to_string(nextLevel);
}

void EndPlatformController::HandlePlayHitEndWall() {
    StartSequence(Handling());
}

Sequence EndPlatformController::Handling() {
    if (!nextLevelText) co_return;
    Transform& caption = nextLevelText->transform();
    Vector3 startPos = caption.position();
    Vector3 endPos = startPos + Vector3(0.0f, 10.0f, 0.0f);
    const float fadingTime = 0.7f;
    float t = 0;
    do {
        t += Time::deltaTime();
        // The last step usually overshoots: at t = 0.714 the ratio 1.02 is cut to 1, so the
        // caption stops at endPos.
        caption.SetPosition(Lerp(startPos, endPos, std::min(t / fadingTime, 1.0f)));
        co_await NextFrame{};
    } while (t < fadingTime);
}
