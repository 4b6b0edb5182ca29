#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/process_reset.h"
#include "platform/device/recording.h"

namespace platform {
namespace {
enum class Kind { Down, Move, Up, Touch, Back };
struct QueuedEvent {
    Kind kind;
    Vector2 pos;
    int finger;
    TouchPhase phase;
};
struct InputState {
    std::vector<QueuedEvent> queue;
    bool held = false, down = false, up = false, back = false;
    Vector2 pointer{0.0f};
    Vector2 mouse{0.0f};         // the mouse pointer alone
    std::vector<Touch> touches;  // this frame's
    std::vector<Touch> visible;  // the touches the game sees: claimed ones left out
    bool mouseClaimed = false;
    std::vector<int> claimedFingers;
    InputState() {
        queue.reserve(64);
        touches.reserve(10);
        visible.reserve(10);
        claimedFingers.reserve(10);
    }
};
InputState& S() {
    static InputState s;
    return s;
}

bool Ends(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}
bool FingerClaimed(const InputState& s, int finger) {
    return std::find(s.claimedFingers.begin(), s.claimedFingers.end(), finger) != s.claimedFingers.end();
}
void RebuildVisible(InputState& s) {
    s.visible.clear();
    for (const Touch& t : s.touches)
        if (!FingerClaimed(s, t.fingerId)) s.visible.push_back(t);
    // The pointer follows the first finger the game sees, or the mouse.
    if (!s.visible.empty())
        s.pointer = s.visible.front().position;
    else if (!s.touches.empty())
        s.pointer = s.mouse;
}
}  // namespace

bool Input::GetMouseButtonDown(int b) {
    return b == 0 && S().down && !S().mouseClaimed;
}
bool Input::GetMouseButton(int b) {
    return b == 0 && S().held && !S().mouseClaimed;
}
bool Input::GetMouseButtonUp(int b) {
    return b == 0 && S().up && !S().mouseClaimed;
}
Vector2 Input::mousePosition() {
    return S().pointer;
}
int Input::touchCount() {
    return static_cast<int>(S().visible.size());
}
Touch Input::GetTouch(int i) {
    auto& t = S().visible;
    return i >= 0 && i < static_cast<int>(t.size()) ? t[i] : Touch{};
}

void Input::ClaimPointer() {
    auto& s = S();
    if (s.held || s.down || s.up) s.mouseClaimed = true;
}
void Input::ClaimTouch(int fingerId) {
    auto& s = S();
    if (FingerClaimed(s, fingerId)) return;
    for (const Touch& t : s.touches) {
        if (t.fingerId != fingerId) continue;
        s.claimedFingers.push_back(fingerId);
        RebuildVisible(s);
        return;
    }
}
bool Input::RawMouseButtonDown() {
    return S().down;
}
bool Input::RawMouseButtonUp() {
    return S().up;
}
Vector2 Input::RawPointerPosition() {
    return S().mouse;
}
int Input::rawTouchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetRawTouch(int i) {
    auto& t = S().touches;
    return i >= 0 && i < static_cast<int>(t.size()) ? t[i] : Touch{};
}
bool Input::backKeyDown() {
    return S().back;
}
void Input::ConsumeBackKey() {
    S().back = false;
}

namespace {
// What a device fed, for a recording of the run.
void NoteForRecording(RecordedInput::Kind kind, float x = 0, float y = 0, int id = 0, int phase = 0) {
    if (!Recorder::listening()) return;
    RecordedInput in;
    in.kind = kind;
    in.x = x;
    in.y = y;
    in.id = id;
    in.phase = phase;
    Recorder::Note(std::move(in));
}
}  // namespace

void Input::QueuePointerDown(float x, float y) {
    NoteForRecording(RecordedInput::Kind::PointerDown, x, y);
    S().queue.push_back({Kind::Down, {x, y}, 0, {}});
}
void Input::QueuePointerMove(float x, float y) {
    NoteForRecording(RecordedInput::Kind::PointerMove, x, y);
    S().queue.push_back({Kind::Move, {x, y}, 0, {}});
}
void Input::QueuePointerUp(float x, float y) {
    NoteForRecording(RecordedInput::Kind::PointerUp, x, y);
    S().queue.push_back({Kind::Up, {x, y}, 0, {}});
}
void Input::QueueTouch(int finger, TouchPhase phase, float x, float y) {
    if (phase == TouchPhase::Stationary) phase = TouchPhase::Moved;
    NoteForRecording(RecordedInput::Kind::Touch, x, y, finger, static_cast<int>(phase));
    S().queue.push_back({Kind::Touch, {x, y}, finger, phase});
}
void Input::QueueBackKey() {
    NoteForRecording(RecordedInput::Kind::BackKey);
    S().queue.push_back({Kind::Back, {}, 0, {}});
}
int Input::queuedCount() {
    return static_cast<int>(S().queue.size());
}

void Input::BeginFrame() {
    auto& s = S();
    // A claimed press ends with the frame that saw its release.
    if (s.up) s.mouseClaimed = false;
    s.down = s.up = s.back = false;
    // Touches that ended last frame are gone; the others carry on as stationary until they move.
    for (const Touch& t : s.touches)
        if (Ends(t.phase)) std::erase(s.claimedFingers, t.fingerId);
    std::erase_if(s.touches, [](const Touch& t) { return Ends(t.phase); });
    for (auto& t : s.touches) t.phase = TouchPhase::Stationary;
    if (!s.touches.empty()) s.pointer = s.touches.front().position;

    // Takes events from the front of the queue until one would undo or displace an edge (press,
    // release, began, ended) already taken in this frame; that one and the rest wait a frame.
    // One edge per source: the game reads only the first touch's phase, so a second finger's edge in
    // the same frame would be missed.
    bool mouseEdge = false, touchEdge = false;
    std::size_t taken = 0;
    for (; taken < s.queue.size(); ++taken) {
        const QueuedEvent& e = s.queue[taken];
        if (e.kind == Kind::Back) {
            if (s.back) break;
            s.back = true;
            continue;
        }
        if (e.kind != Kind::Touch) {
            if (mouseEdge) break;
            if (e.kind == Kind::Down) {
                s.down = s.held = true;
                mouseEdge = true;
            } else if (e.kind == Kind::Up) {
                s.up = true;
                s.held = false;
                mouseEdge = true;
            }
            s.pointer = s.mouse = e.pos;
            continue;
        }
        if (touchEdge) break;
        auto it = std::find_if(s.touches.begin(), s.touches.end(),
                               [&](const Touch& t) { return t.fingerId == e.finger; });
        if (it == s.touches.end()) {
            // A finger first heard of through a move or an end still counts: it is down, or was.
            s.touches.push_back({e.finger, e.pos, e.phase});
        } else {
            it->position = e.pos;
            it->phase = e.phase;
        }
        if (e.phase != TouchPhase::Moved) touchEdge = true;
        s.pointer = s.touches.front().position;
    }
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(taken));
    RebuildVisible(s);
}

void Input::Reset() {
    auto& s = S();
    s.queue.clear();
    s.touches.clear();
    s.visible.clear();
    s.claimedFingers.clear();
    s.held = s.down = s.up = s.back = s.mouseClaimed = false;
    s.pointer = s.mouse = Vector2(0.0f);
}

const ProcessReset kReset(ResetScope::Platform, "input", &Input::Reset);

}  // namespace platform
