#pragma once
// Sound: clips and the audio source that plays them on the device's output.
//
// One AudioSource plays any number of overlapping one-shots at a volume each, and one music clip
// that can loop, pause, resume and stop. Muting the source silences both without stopping anything.
// Every play and every change of the music is written to the trace (`sound`, `music`) whatever the
// device, so a run can be checked without listening to it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace platform {

// Mono 16-bit samples.
class AudioClip {
  public:
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    // Seconds.
    float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

// Where the sound goes: a sound card, or nowhere. Called on the frame thread only.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume) = 0;
    // From the start, replacing any music that plays.
    virtual void PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop) = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    virtual void StopMusic() = 0;
    virtual void SetMuted(bool muted) = 0;
};

class Audio {
  public:
    // The device every audio source plays on; none installed (or null) is silence.
    static void SetDevice(std::unique_ptr<AudioDevice> device);
    static AudioDevice& device();
};

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;  // the music
    bool loop = false;

    // Overlaps whatever already plays, music included. `volumeScale` 0 to 1.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // The music clip from the start.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Seconds into the music clip (wraps when it loops).
    float time() const { return time_; }

    bool mute() const { return mute_; }
    void SetMute(bool m);

    void Update() override;
    void OnDestroy() override;

  private:
    bool playing_ = false;
    bool paused_ = false;
    bool mute_ = false;
    float time_ = 0.0f;
};

}  // namespace platform
