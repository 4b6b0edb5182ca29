#pragma once
// A search for a line the ball can take along a track laid ahead of it, by the ball's own rules (its
// vertical steps, its probes, its lane change, its take-off speeds: ball_motion.h and ball_rules.h). The
// track is a description, not the scene: the boxes the probes can meet, the sliding obstacles' places
// frame by frame and the ball's z after each frame. The level checker searches whole generated levels with
// it; the built-in player plans its moves with it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "player/ball_rules.h"

namespace line_search {

struct Box {
    platform::Bounds bounds;  // as its collider reports it (for a sliding obstacle: where it stood)
    uint32_t id = 0;          // the collider's: of two boxes met at the same distance, the older counts
    ball_rules::Contact kind = ball_rules::Contact::Ground;
    int slide = -1;  // a sliding obstacle's index in Track::slides
};

// Where a sliding obstacle's box centre is in x after each frame's sequences, from frame `from` on for
// `count` frames (before and after, the nearest one known).
struct Slide {
    int from = 0, count = 0;
    std::size_t offset = 0;  // into Track::slideX
};

// The ball's rules' constants for one level.
struct Ball {
    float speed = 0;  // forward, units per second
    float dt = 1.0f / 60.0f;
    float gravity = -50;  // the ball's fallingSpeed
    float turnTime = 0.25f;
    float probeLength = 0.6f;
    float maxTakeoff = 35;  // the ball's cap on take-off speed
};

struct Track {
    // The ball's z after each frame of the timeline (z[0]: where it starts), as the ball adds it up.
    std::vector<float> z;
    std::vector<Box> boxes;  // any order; Prepare() sorts them
    std::vector<Slide> slides;
    std::vector<float> slideX;

    void Clear();
    // Room for `boxes` boxes in the probes' index.
    void Reserve(std::size_t boxes);
    // Sorts the boxes along z and indexes them for the probes; call after filling it.
    void Prepare();
    // What one of the ball's probes meets nearest, with the sliding obstacles where they are after frame
    // `frame`'s sequences.
    ball_rules::Contact Probe(const platform::Vector3& origin, const platform::Vector3& dir, float length,
                              int frame) const;
    int frames() const { return static_cast<int>(z.size()); }

  private:
    std::vector<std::size_t> order_;  // every box but the walls, which are always looked at (long_)
    std::vector<std::size_t> long_;
    // order_'s boxes by stretches of z from firstZ_: stretch k's are bucketed_[bucketStart_[k] ..
    // bucketStart_[k + 1]).
    std::vector<std::size_t> bucketStart_, bucketed_;
    float firstZ_ = 0;
    float top_ = 0;  // the highest of order_'s boxes
};

// How exact the player is. Exact timing: a move's release comes when it is meant to, as strong as it is
// meant to be. A human: a release comes up to `timing` frames early or late, its take-off speed up to
// `strength` off either way.
struct Model {
    int timing = 0;
    float strength = 0;
    float fastest = 35;  // the strongest take-off the player's drags give
    int reaction = 1;    // frames from the ball being free to the earliest release of the next move
    // One more jump may follow in the air, from a swipe up. With errors in the model, the person chooses it
    // after seeing how the take-off went (and errs on it as on any move); without, it is part of the move.
    bool airJump = false;
    float lowest = 4;  // the weakest take-off worth trying
};

enum class MoveKind { Left, Right, Jump };
struct Move {
    int release = 0;  // the frame in whose input the release is seen
    MoveKind kind = MoveKind::Jump;
    float speed = 0;      // a jump's take-off speed
    int airRelease = -1;  // an air jump's release frame, or -1
    float airSpeed = 0;
    // In a plan: the frame after which the ball is free again, as meant, and its lane (0 left .. 2 right).
    int freeAt = 0, freeLane = 1;
};

struct Result {
    bool passable = false;
    // When none passes: where the lines that pass from somewhere on begin; the ball gets to none of them,
    // so what stops it lies before.
    float stuckZ = 0;
};

class Search {
  public:
    Search();
    // Searches from the ball free on the ground in lane x `startX` at frame `start` (after it). A line
    // passes when it reaches the finishing wall or the timeline's last frame. With `plan`, the moves of
    // one such line, first to last, as meant.
    Result Run(const Track& track, const Ball& ball, const Model& model, int start, float startX,
               std::vector<Move>* plan = nullptr);

  private:
    // The ball between frames.
    struct State {
        float x = 0;
        ball_rules::LaneMove move;
        bool moving = false;
        ball_motion::Fall fall;
    };
    enum class End { Dies, Free, Passes };
    struct Outcome {
        End end = End::Dies;
        int frame = 0;  // when free again
        int lane = 0;
    };
    // The ball's frame after `frame` with the given release in it (0: none); `state` carries on.
    End Frame(State& s, int frame, int releaseKind, float speed, bool swiped) const;
    Outcome Simulate(int from, int lane, const Move& m) const;
    // The same from the ball free at `from`: a roll on to the frame before the release, then the move as
    // it goes from there, which moves released in the same frame share (`variant` names the move; -1: none
    // to share).
    Outcome MoveFrom(int from, int lane, const Move& m, int variant);
    bool Good(int frame, int lane) const;
    bool RobustlyGood(int from, int lane, const Move& nominal, int speedIndex);
    // Whether a take-off released at `release` from the ground in `lane` with `speed` (variant `variant`)
    // that fails as it is can still be saved by an air jump chosen once it is under way, every erred
    // release and strength of which leads on.
    bool Rescued(int release, int lane, float speed, int variant);
    // The ball carried on from `s` after frame `k`, with an air jump's release seen in frame `k` + 1.
    Outcome AirFrom(State s, int k, float airSpeed) const;
    bool Leads(const Outcome& o) const {
        return o.end == End::Passes || (o.end == End::Free && Good(o.frame, o.lane));
    }
    bool TryMoves(int from, int lane, Move& chosen);

    // The index of a frame's and lane's entry in the per-frame lists, which start at the search's start.
    std::size_t Cell(int frame, int lane) const {
        return static_cast<std::size_t>(frame - base_) * 3 + static_cast<std::size_t>(lane);
    }

    const Track* track_ = nullptr;
    int base_ = 0;
    Ball ball_;
    Model model_;
    int last_ = 0;
    std::vector<uint8_t> good_;   // per frame and lane: a line passes from the ball free there
    std::vector<int> rollDeath_;  // per frame and lane: the frame a plain roll from there ends
    std::vector<int> nextMove_;   // per frame and lane: the frame of the next move a roll comes to
    std::vector<uint8_t> dead_;   // per frame and lane: a roll from there dies in the next frame
    std::vector<Move> chosen_;    // per frame and lane: the move taken there (release -1: roll on)
    // Per release frame, lane and variant: 0 not known yet, else the outcome's end + 1.
    std::vector<uint8_t> knownEnd_;
    std::vector<uint8_t> rescued_;  // the same, for Rescued(): 0 not known yet, 1 no, 2 yes
    std::vector<int> knownFrame_;
    std::vector<int8_t> knownLane_;
    int variants_ = 0;
    std::vector<float> speeds_;
    std::vector<int> flight_;  // frames in the air per speed of speeds_
    // The take-off strengths tried, as factors of the meant one: the extremes first (they fail most often),
    // then as meant, then between.
    std::vector<float> factors_;
    std::vector<float> airSpeeds_;  // the air jumps a person may choose
    std::vector<State> flightStates_;
    std::vector<uint8_t> airKnown_;  // per air release and strength within one Rescued(): end + 1, or 0
    std::vector<Outcome> airOutcome_;
    struct Pending {
        int release = 0, variant = 0, flight = 0;
        float speed = 0;
    };
    std::vector<Pending> pending_;  // a move's erred take-offs that only an air jump can save
};

}  // namespace line_search
