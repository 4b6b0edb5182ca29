#pragma once
// SIGINT, SIGTERM and SIGHUP ask the run to stop as a quit does: the frame under way is finished, then
// the frame loop ends and the run closes its record (preferences saved, trace summary written). A
// second such signal while the first is handled ends the process at once, as if none was caught.
namespace platform {

class StopSignal {
  public:
    // Catches the three signals; call before a backend that would take them for itself (SDL keeps a
    // handler it finds in place).
    static void Install();
    // The signal that asked the run to stop, or 0 while none has.
    static int Received();
    // "SIGTERM" and so on, for the log.
    static const char* Name(int signal);
    // Forgets a received signal (tests).
    static void Reset();
};

}  // namespace platform
