#include "player/obstacle_controller.h"

using namespace platform;

Vector3 ObstacleController::GetSize() {
    if (!meshRender) meshRender = gameObject().GetComponentInChildren<MeshRenderer>(true);
    return meshRender ? meshRender->bounds().size : Vector3(0.0f);
}
