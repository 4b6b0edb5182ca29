/*
 * Advances a damped spring by one time step using a decay factor, and returns the new value while
 * updating the velocity in place. The vector form runs the scalar one on each axis with its own
 * velocity component.
 */
#include "platform/core/math.h"

namespace platform {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    // Returns before velocity is touched, so a paused frame keeps the speed for the next one.
    if (deltaTime <= 0.0f) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Pade approximation of exp(-x); accurate enough for frame-sized steps.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    // From 0 to 10 at rest, with smoothTime 0.2 and a step of 0.1: omega is 10, x is 1, decay
    // about 0.368 and temp -10, so the result is about 2.63 and the velocity 36.8.
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = deltaTime > 0.0f ? (result - target) / deltaTime : 0.0f;
    }
    return result;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace platform
