#include "platform/input/input.h"

#include <algorithm>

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
    std::vector<Touch> touches;  // this frame's
    InputState() {
        queue.reserve(64);
        touches.reserve(10);
    }
};
InputState& S() {
    static InputState s;
    return s;
}
}  // namespace

bool Input::GetMouseButtonDown(int b) {
    return b == 0 && S().down;
}
bool Input::GetMouseButton(int b) {
    return b == 0 && S().held;
}
bool Input::GetMouseButtonUp(int b) {
    return b == 0 && S().up;
}
Vector2 Input::mousePosition() {
    return S().pointer;
}
int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int i) {
    auto& t = S().touches;
    return i >= 0 && i < static_cast<int>(t.size()) ? t[i] : Touch{};
}
bool Input::backKeyDown() {
    return S().back;
}

void Input::QueuePointerDown(float x, float y) {
    S().queue.push_back({Kind::Down, {x, y}, 0, {}});
}
void Input::QueuePointerMove(float x, float y) {
    S().queue.push_back({Kind::Move, {x, y}, 0, {}});
}
void Input::QueuePointerUp(float x, float y) {
    S().queue.push_back({Kind::Up, {x, y}, 0, {}});
}
void Input::QueueTouch(int finger, TouchPhase phase, float x, float y) {
    S().queue.push_back({Kind::Touch, {x, y}, finger, phase});
}
void Input::QueueBackKey() {
    S().queue.push_back({Kind::Back, {}, 0, {}});
}

void Input::BeginFrame() {
    auto& s = S();
    s.down = s.up = s.back = false;
    // Touches that ended last frame are gone; the others carry on as stationary until they move.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) t.phase = TouchPhase::Stationary;
    for (const auto& e : s.queue) {
        switch (e.kind) {
            case Kind::Down:
                s.down = s.held = true;
                s.pointer = e.pos;
                break;
            case Kind::Move:
                s.pointer = e.pos;
                break;
            case Kind::Up:
                s.up = true;
                s.held = false;
                s.pointer = e.pos;
                break;
            case Kind::Back:
                s.back = true;
                break;
            case Kind::Touch: {
                auto it = std::find_if(s.touches.begin(), s.touches.end(),
                                       [&](const Touch& t) { return t.fingerId == e.finger; });
                if (it == s.touches.end()) {
                    s.touches.push_back({e.finger, e.pos, e.phase});
                } else {
                    // A touch that began this frame stays "began" even if it moved already.
                    if (it->phase != TouchPhase::Began || e.phase == TouchPhase::Ended ||
                        e.phase == TouchPhase::Canceled)
                        it->phase = e.phase;
                    it->position = e.pos;
                }
                if (!s.touches.empty()) s.pointer = s.touches.front().position;
                break;
            }
        }
    }
    s.queue.clear();
}

void Input::Reset() {
    auto& s = S();
    s.queue.clear();
    s.touches.clear();
    s.held = s.down = s.up = s.back = false;
    s.pointer = Vector2(0.0f);
}

}  // namespace platform
