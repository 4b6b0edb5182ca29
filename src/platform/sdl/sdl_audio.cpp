#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/device/debug.h"

namespace platform {
namespace {

constexpr int kChannels = 24;     // overlapping effects: seven of one sound, several sounds at once
constexpr int kMusicChannel = 0;  // reserved: effects never take it
constexpr int kEffects = 1;       // the group of every other channel: the effects' own
// The mixer's own format: the clips' (every sound is one channel), so a clip plays from its own samples
// with no copy converted for the device; SDL converts the mix for whatever the output wants.
constexpr int kRate = 44100;
constexpr int kMixChannels = 1;

// A clip as a WAV file in memory, which SDL_mixer converts to the mixer's format as it loads it.
std::vector<uint8_t> WavBytes(const AudioClip& clip) {
    const std::vector<int16_t>& s = clip.samples();
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * sizeof(int16_t));
    std::vector<uint8_t> out(44 + dataBytes);
    auto put32 = [&](std::size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&](std::size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    std::memcpy(&out[0], "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, static_cast<uint32_t>(clip.sampleRate));
    put32(28, static_cast<uint32_t>(clip.sampleRate) * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, dataBytes);
    if (dataBytes) std::memcpy(&out[44], s.data(), dataBytes);
    return out;
}

class SdlAudio : public AudioDevice {
  public:
    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Prepare(const std::shared_ptr<AudioClip>& clip) override { Chunk(clip); }

    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!chunk) return;
        // The volume belongs to this play's channel, set before it starts: a chunk's own volume would
        // change every copy of the sound already playing.
        int channel = Mix_GroupAvailable(kEffects);
        if (channel < 0) {
            // Every effect channel busy: the oldest effect makes room, so a new one is always heard. The
            // music's channel is in no effect group, so it is never the one stopped.
            channel = Mix_GroupOldest(kEffects);
            if (channel < 0) return;
            Mix_HaltChannel(channel);
        }
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
        Mix_PlayChannel(channel, chunk, 0);
    }
    void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!chunk) return;
        Mix_Volume(kMusicChannel, MIX_MAX_VOLUME);
        Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0);
    }
    void PauseMusic() override { Mix_Pause(kMusicChannel); }
    void ResumeMusic() override { Mix_Resume(kMusicChannel); }
    void StopMusic() override { Mix_HaltChannel(kMusicChannel); }
    void SetMuted(bool muted) override { Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME); }

  private:
    Mix_Chunk* Chunk(const std::shared_ptr<AudioClip>& clip) {
        if (!clip) return nullptr;
        auto it = chunks_.find(clip.get());
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = nullptr;
        const std::vector<int16_t>& samples = clip->samples();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) && rate == clip->sampleRate && format == AUDIO_S16SYS &&
            channels == kMixChannels && !samples.empty()) {
            // The mixer reads the clip's samples where they are (kept alive below).
            chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples.data())),
                                      static_cast<Uint32>(samples.size() * sizeof(int16_t)));
        } else {
            std::vector<uint8_t> wav = WavBytes(*clip);
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        }
        if (!chunk) Debug::Log("audio: could not load " + clip->name + ": " + Mix_GetError());
        // Clips live as long as the run's assets: the pointer stays valid for the device's life.
        chunks_[clip.get()] = chunk;
        keep_.push_back(clip);
        return chunk;
    }
    std::unordered_map<const AudioClip*, Mix_Chunk*> chunks_;
    std::vector<std::shared_ptr<AudioClip>> keep_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log(std::string("audio: no sound output (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kMixChannels, 1024, nullptr, 0) != 0) {
        Debug::Log(std::string("audio: no sound output (") + Mix_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);
    Mix_GroupChannels(kMusicChannel + 1, kChannels - 1, kEffects);
    return std::make_unique<SdlAudio>();
}

}  // namespace platform
