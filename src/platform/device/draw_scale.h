#pragma once
// How much of the screen's resolution a device can afford to draw (a phone's browser may draw in
// software). Judged once a second by the median frame, so one hitch (a screen being built) counts for
// nothing: when slow, a fifth fewer pixels in each direction, down to half; after a while at full speed,
// a step back up, since what was slow (a full-screen panel) may be gone. A step up that turns out too
// slow makes the next one wait twice as long, so the picture does not keep changing.
namespace platform {

class DrawScale {
  public:
    static constexpr double kSlowFps = 45.0;
    static constexpr double kFastFps = 57.0;
    static constexpr int kSteps = 4;      // 1, 0.8, 0.64, 0.512, then half
    static constexpr int kFirstWait = 3;  // seconds at full speed before a step up
    static constexpr int kLongestWait = 48;
    static constexpr int kTrialSeconds = 5;  // a step up slow within this long counts as failed

    // The share of the screen's resolution to draw at in each direction, from 0.5 to 1.
    double scale() const;
    // One second's median frame rate; true when the scale changed.
    bool OnSecond(double medianFps);

  private:
    int step_ = 0;
    int fastSeconds_ = 0;
    int wait_ = kFirstWait;
    int sinceUp_ = -1;  // seconds since a step up still on trial; -1 when none is
};

}  // namespace platform
