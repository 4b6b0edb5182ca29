#pragma once
// Sound: clips and the audio source that plays them on the device's output.
//
// One AudioSource plays any number of overlapping one-shots at a volume each, and one music clip
// that can loop, pause, resume and stop. Muting the source silences both without stopping anything.
// Every play and every change of the music is written to the trace (`sound`, `music`) whatever the
// device, so a run can be checked without listening to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace platform {

// Mono 16-bit samples. A clip may be made on first use: its length is known at once, its samples only
// when a device asks for them (a run that plays nothing aloud never renders them).
class AudioClip {
  public:
    AudioClip() = default;
    AudioClip(std::string n, int rate, std::vector<int16_t> s)
        : name(std::move(n)), sampleRate(rate), frames_(s.size()), samples_(std::move(s)), rendered_(true) {}
    AudioClip(std::string n, int rate, std::size_t frames, std::function<std::vector<int16_t>()> render)
        : name(std::move(n)), sampleRate(rate), frames_(frames), render_(std::move(render)) {}

    std::string name;
    int sampleRate = 44100;
    // Seconds.
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames_) / static_cast<float>(sampleRate) : 0.0f;
    }
    std::size_t frameCount() const { return frames_; }
    const std::vector<int16_t>& samples() const {
        if (!rendered_) {
            if (render_) samples_ = render_();
            samples_.resize(frames_);
            rendered_ = true;
        }
        return samples_;
    }

  private:
    std::size_t frames_ = 0;
    std::function<std::vector<int16_t>()> render_;
    mutable std::vector<int16_t> samples_;
    mutable bool rendered_ = false;
};

// Where the sound goes: a sound card, or nowhere. Called on the frame thread only.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Readies a clip ahead of its first play (a sound card converts it once, before play starts).
    virtual void Prepare(const std::shared_ptr<AudioClip>& /*clip*/) {}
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
