#pragma once
// Sound through the browser's Web Audio: each clip becomes one AudioBuffer the first time it plays, one-shots
// overlap, the music loops, pauses where it was and resumes from there. Browsers keep sound off until the
// player first touches the page; everything played before that is silent, never queued up.
#include <memory>
#include <unordered_map>

#include "platform/audio/audio.h"

namespace platform {

class WebAudioDevice : public AudioDevice {
  public:
    WebAudioDevice();
    ~WebAudioDevice() override;
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop) override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    void SetMuted(bool muted) override;

    // Starts the audio context: to be called from inside a touch, click or key handler.
    static void Unlock();

  private:
    // The clip's buffer id on the page, uploading it first if needed.
    int BufferOf(const std::shared_ptr<AudioClip>& clip);
    std::unordered_map<const AudioClip*, int> buffers_;
    std::unordered_map<const AudioClip*, std::weak_ptr<AudioClip>> alive_;
};

}  // namespace platform
