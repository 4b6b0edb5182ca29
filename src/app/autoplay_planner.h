#pragma once
// What the built-in player sees and decides. It writes down the track as it is laid ahead of the ball
// (TrackRecorder), and plans a line through what it has seen with the level checker's own search, by the
// ball's own rules: once for each new stretch of track, the plan then followed frame by frame. It decides;
// the driver turns a decision into a drag.
#include <vector>

#include "game_flow/track_recorder.h"
#include "player/line_search.h"

class AutoplayPlanner {
  public:
    enum class Move { None, Left, Right, Jump };
    struct Decision {
        Move move = Move::None;
        float jumpSpeed = 0;  // take-off speed, for a jump
    };

    // Frames from the ball being free to the release of a move the player plans: time for its hand to
    // start a drag and let it go.
    static constexpr int kReaction = 7;
    // The strongest take-off it asks for: under the ball's cap, so the drag decides the speed.
    static constexpr float kFastest = 33.0f;
    // Frames a newly laid tile takes to fill (an obstacle, coin or magnet a frame, then the obstacles'
    // motion drawn): the planner waits for them before it plans anew.
    static constexpr int kSettle = 5;
    // The frames a plan must still reach beyond the ball's next free moment: the longest move and the
    // time to start it, and some.
    static constexpr int kLookAhead = 150;
    // Frames after which the written timeline starts again at the next moment between moves.
    static constexpr int kLongestTimeline = 4096;

    AutoplayPlanner();

    // Call at the start of every frame's input during play: writes down what the last frame laid, and
    // plans anew when the track calls for it.
    void Observe();
    // With the ball free on the ground and in its lane: the move whose drag, begun now, is released
    // `releaseDelay` frames from now (1 = the coming frame), or None to wait.
    Decision Plan(int releaseDelay);

    int plansMade() const { return plans_; }

  private:
    void Replan(int from, float x);

    TrackRecorder recorder_;
    line_search::Search search_;
    std::vector<line_search::Move> plan_;
    std::size_t next_ = 0;
    bool begun_ = false, stale_ = true;
    bool planned_ = false;  // a plan holds for the timeline (maybe of no moves, or finding no line)
    float dt_ = 1.0f / 60.0f;
    int lastWrite_ = 0;
    int horizon_ = 0;    // the last frame the plan reaches
    int busyUntil_ = 0;  // the frame after which the move last begun leaves the ball free, as planned
    int busyLane_ = 1;
    int plans_ = 0;
};
