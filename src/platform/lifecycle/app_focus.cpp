/*
 * Keeps one process-wide focus flag: a report is noted for a listening recorder even when it
 * repeats the current state, and only a change is stored, traced and raised to subscribers.
 */
#include "platform/lifecycle/app_focus.h"

#include "platform/core/process_reset.h"
#include "platform/device/recording.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs.h"

namespace platform {
namespace {
bool gFocused = true;
}

Event<bool>& AppFocus::Changed() {
    static Event<bool> event;
    return event;
}

bool AppFocus::focused() {
    return gFocused;
}

void AppFocus::Report(bool focused) {
    if (Recorder::listening()) {
        RecordedInput in;
        in.kind = RecordedInput::Kind::Focus;
        in.id = focused ? 1 : 0;
        Recorder::Note(std::move(in));
    }
    if (focused == gFocused) return;
    // Stored before the event is raised, so a handler calling focused() reads the new value.
    gFocused = focused;
    Trace::Event("focus", {{"focused", focused}});
    if (!focused) Prefs::StartSave();
    Changed().Raise(focused);
}

// Raises no event and leaves subscribers attached.
void AppFocus::Reset() {
    gFocused = true;
}

const ProcessReset kReset(ResetScope::Platform, "app focus", &AppFocus::Reset);

}  // namespace platform
