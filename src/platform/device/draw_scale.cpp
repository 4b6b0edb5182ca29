/*
 * Lowers the scale by one step for each slow second and raises it after enough fast seconds in a
 * row; OnSecond keeps the counters and scale() derives the factor from the step.
 */
#include "platform/device/draw_scale.h"

#include <algorithm>
#include <cmath>

namespace platform {

double DrawScale::scale() const {
    // Step 4 would give 0.4096, which max lifts to 0.5.
    return std::max(0.5, std::pow(0.8, step_));
}

bool DrawScale::OnSecond(double medianFps) {
    if (sinceUp_ >= 0 && ++sinceUp_ > kTrialSeconds) sinceUp_ = -1;
    if (medianFps < kSlowFps) {
        fastSeconds_ = 0;
        if (step_ >= kSteps) return false;
        if (sinceUp_ >= 0) wait_ = std::min(wait_ * 2, kLongestWait);
        sinceUp_ = -1;
        ++step_;
        return true;
    }
    if (medianFps < kFastFps || step_ == 0) {
        fastSeconds_ = 0;
        return false;
    }
    if (++fastSeconds_ < wait_) return false;
    fastSeconds_ = 0;
    --step_;
    sinceUp_ = 0;
    return true;
}

}  // namespace platform
