#include "platform/device/stop_signal.h"

#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

volatile std::sig_atomic_t gReceived = 0;

extern "C" void OnStopSignal(int signal) {
    gReceived = signal;
}

}  // namespace

void StopSignal::Install() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep a read or write under way from failing with EINTR; the handler is taken away
    // after it runs, so a second signal is not caught: a run stuck on its way out can still be stopped.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal::Received() {
    return gReceived;
}

const char* StopSignal::Name(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

void StopSignal::Reset() {
    gReceived = 0;
}

}  // namespace platform
