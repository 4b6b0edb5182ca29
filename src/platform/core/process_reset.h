#pragma once
// Back to what a fresh process starts from (tests run many in one process). Every service that keeps
// state of its own registers how to forget it, in the file that keeps it, so none can be left out: the
// platform's services with ResetScope::Platform, the game's with ResetScope::Game.
#include <string_view>

namespace platform {

enum class ResetScope { Platform, Game };

class ProcessReset {
  public:
    // A static object in the service's file registers it. Lower `order` first (the runtime, whose objects'
    // hooks still use the other services as they are destroyed, goes first); ties by name, so the order
    // never depends on how the program was linked.
    ProcessReset(ResetScope scope, std::string_view name, void (*reset)(), int order = 0);

    // Every reset of the platform's services, then of the game's.
    static void Platform();
    static void Game();
};

}  // namespace platform
