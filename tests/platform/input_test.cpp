// The input snapshot: what one frame sees of the events queued since the last one.
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Input;
using platform::TouchPhase;

// "down 1 2", "move 1 2", "up 1 2", "began F 1 2", "moved F 1 2", "ended F 1 2", "back".
void Queue(const std::string& event) {
    // Splits the text on spaces and passes it to the matching Input call. An unknown word queues
    // nothing and reports nothing, so a typo in a case shows up as a wrong snapshot.
    std::istringstream in(event);
    std::string kind;
    in >> kind;
    int finger = 0;
    float x = 0, y = 0;
    // Touch events alone carry a finger number before the position. Reading one for the mouse
    // would shift the values: "down 1 2" would give finger 1 and x = 2.
    if (kind == "began" || kind == "moved" || kind == "ended") in >> finger;
    in >> x >> y;
    if (kind == "down") Input::QueuePointerDown(x, y);
    if (kind == "move") Input::QueuePointerMove(x, y);
    if (kind == "up") Input::QueuePointerUp(x, y);
    if (kind == "began") Input::QueueTouchBegan(finger, x, y);
    if (kind == "moved") Input::QueueTouchMoved(finger, x, y);
    if (kind == "ended") Input::QueueTouchEnded(finger, x, y);
    if (kind == "back") Input::QueueBackKey();
}

// The switch has no default, so compilers that check enum switches can point out a phase without a
// case. The "?" after it covers a value outside the listed phases.
const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "still";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
    }
    return "?";
}

// The frame's snapshot in one line: the mouse's edges, held, the pointer, each touch, the back key.
std::string Snapshot() {
    // The edges and the held state come first, each with a trailing space, then the pointer after
    // "@". Streams print whole floats without a fraction, so a press at 100, 500 reads "down held
    // @100,500".
    std::ostringstream out;
    if (Input::GetMouseButtonDown(0)) out << "down ";
    if (Input::GetMouseButtonUp(0)) out << "up ";
    if (Input::GetMouseButton(0)) out << "held ";
    out << "@" << Input::mousePosition().x << "," << Input::mousePosition().y;
    for (int i = 0; i < Input::touchCount(); ++i) {
        // The index is a place in this frame's list, not the finger's number, which is why
        // fingerId is printed. Once finger 0 has gone, finger 1 is found at index 0.
        const auto t = Input::GetTouch(i);
        out << " [" << t.fingerId << " " << PhaseName(t.phase) << " " << t.position.x << "," << t.position.y
            << "]";
    }
    if (Input::backKeyDown()) out << " back";
    return out.str();
}

// Input's state is static and outlives a test. Resetting on both sides keeps a held button or a
// waiting event from reaching the next test, or from being inherited from code that ran before.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, EveryEdgeIsSeenAtItsOwnPositionAtMostOneFrameApart) {
    const struct {
        const char* name;
        // The whole list is queued before the first BeginFrame, so the input code itself has to
        // spread the events over frames.
        std::vector<std::string> queued;  // all between two frames
        // One entry per BeginFrame. In the flick case, frame 1 shows the press at 100,500, frame 2
        // merges the move with the release at 300,500, and frame 3 has no edge left. Many cases
        // end with such a quiet frame to show that an edge lasts a single frame.
        std::vector<std::string> frames;  // the snapshots of the frames that follow
    } cases[] = {
        {"flick inside one frame keeps its press point",
         {"down 100 500", "move 300 500", "up 300 500"},
         {"down held @100,500", "up @300,500", "@300,500"}},
        {"moves before a press merge",
         {"move 10 10", "move 20 20", "down 30 30"},
         {"down held @30,30", "held @30,30"}},
        {"moves before a release merge", {"down 1 1", "move 5 5"}, {"down held @1,1", "held @5,5"}},
        {"release and the next press",
         {"up 40 40", "down 60 60"},
         {"up @40,40", "down held @60,60", "held @60,60"}},
        {"two taps",
         {"down 1 1", "up 1 1", "down 2 2", "up 2 2"},
         {"down held @1,1", "up @1,1", "down held @2,2", "up @2,2", "@2,2"}},
        {"touch that begins and ends in one frame",
         {"began 0 100 200", "moved 0 150 200", "ended 0 150 200"},
         {"@100,200 [0 began 100,200]", "@150,200 [0 ended 150,200]", "@150,200"}},
        {"a held touch stays still until it moves",
         {"began 0 10 10"},
         {"@10,10 [0 began 10,10]", "@10,10 [0 still 10,10]"}},
        {"one finger lifts and another lands",
         {"ended 0 5 5", "began 1 8 8"},
         {"@5,5 [0 ended 5,5]", "@8,8 [1 began 8,8]"}},
        {"a second finger lands while the first stays",
         {"began 0 5 5", "began 1 8 8", "moved 0 6 6"},
         {"@5,5 [0 began 5,5]", "@5,5 [0 still 5,5] [1 began 8,8]", "@6,6 [0 moved 6,6] [1 still 8,8]"}},
        {"the first touch lifts: the pointer follows the one left",
         {"began 0 5 5", "began 1 8 8", "ended 0 5 5"},
         {"@5,5 [0 began 5,5]", "@5,5 [0 still 5,5] [1 began 8,8]", "@5,5 [0 ended 5,5] [1 still 8,8]",
          "@8,8 [1 still 8,8]"}},
        {"two back presses", {"back", "back"}, {"@0,0 back", "@0,0 back", "@0,0"}},
        {"mouse and touch edges of one press share a frame",
         {"began 0 70 80", "down 70 80"},
         {"down held @70,80 [0 began 70,80]"}},
        {"what waits keeps its order behind the blocked event",
         {"down 1 1", "up 2 2", "back"},
         {"down held @1,1", "up @2,2 back"}},
    };
    for (const auto& c : cases) {
        // Needed between cases as well as between tests: several cases end with the button held or
        // a finger down, which would show in the next case's first snapshot.
        Input::Reset();
        for (const auto& e : c.queued) Queue(e);
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            // Takes in the next share of the queue, so it has to come before the snapshot. Calling
            // it once per expected entry keeps the two in step.
            Input::BeginFrame();
            EXPECT_EQ(Snapshot(), c.frames[f]) << c.name << ", frame " << f + 1;
        }
    }
}

TEST_F(InputTest, HeldMovesMergeIntoTheFrameAndNothingIsLeftQueued) {
    Queue("down 0 0");
    // Consumes the press first, so the button is already held when the moves arrive. Queued
    // together with the press, the moves would have to wait a frame, as in the table's case where
    // a move follows a press.
    Input::BeginFrame();
    // Fifty moves go in before one BeginFrame, and the snapshot must show the last of them, x =
    // 50, with no edge.
    for (int i = 1; i <= 50; ++i) Queue("move " + std::to_string(i) + " 0");
    Input::BeginFrame();
    EXPECT_EQ(Snapshot(), "held @50,0");
    // The snapshot shows where the pointer ended up. The count adds that no move is still waiting,
    // which would otherwise make the pointer lag further behind with each busy frame.
    EXPECT_EQ(Input::queuedCount(), 0);
}

}  // namespace
