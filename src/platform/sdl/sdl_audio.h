#pragma once
// Sound through SDL_mixer: one-shots on a pool of channels, the music on a channel of its own.
#include <memory>

#include "platform/audio/audio.h"

namespace platform {

// Opens the default output. Without one (no sound card, a server without audio) it logs one line and
// returns null: the game then carries on silently.
std::unique_ptr<AudioDevice> OpenSdlAudio();

}  // namespace platform
