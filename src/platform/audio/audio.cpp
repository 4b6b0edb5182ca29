#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/device/trace.h"

namespace platform {
namespace {
class Silence : public AudioDevice {
  public:
    void PlayOneShot(const std::shared_ptr<AudioClip>&, float) override {}
    void PlayMusic(const std::shared_ptr<AudioClip>&, bool) override {}
    void PauseMusic() override {}
    void ResumeMusic() override {}
    void StopMusic() override {}
    void SetMuted(bool) override {}
};

// The output set by the backend; none means silence, which needs nothing made for it.
std::unique_ptr<AudioDevice>& Device() {
    static std::unique_ptr<AudioDevice> device;
    return device;
}

const char* ClipName(const std::shared_ptr<AudioClip>& c) {
    return c ? c->name.c_str() : "";
}
}  // namespace

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
    Device() = std::move(device);
}

AudioDevice& Audio::device() {
    static Silence silence;
    return Device() ? *Device() : silence;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    volumeScale = std::clamp(volumeScale, 0.0f, 1.0f);
    // Every coin plays one: the event is built only for an open trace, so play allocates nothing.
    if (Trace::IsOpen()) {
        if (mute_)
            Trace::Event("sound", {{"name", oneShot->name}, {"volume", volumeScale}, {"muted", true}});
        else
            Trace::Event("sound", {{"name", oneShot->name}, {"volume", volumeScale}});
    }
    Audio::device().PlayOneShot(oneShot, volumeScale);
}

// The music's events are built only for an open trace: every level starts and stops the tune in play.
void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    time_ = 0.0f;
    if (Trace::IsOpen())
        Trace::Event("music", {{"action", "play"}, {"clip", ClipName(clip)}, {"loop", loop}});
    Audio::device().PlayMusic(clip, loop);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (Trace::IsOpen())
        Trace::Event("music", {{"action", "pause"}, {"clip", ClipName(clip)}, {"time", time_}});
    Audio::device().PauseMusic();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (Trace::IsOpen())
        Trace::Event("music", {{"action", "resume"}, {"clip", ClipName(clip)}, {"time", time_}});
    Audio::device().ResumeMusic();
}

void AudioSource::Stop() {
    bool was = playing_;
    playing_ = paused_ = false;
    time_ = 0.0f;
    if (!was) return;
    if (Trace::IsOpen()) Trace::Event("music", {{"action", "stop"}, {"clip", ClipName(clip)}});
    Audio::device().StopMusic();
}

void AudioSource::SetMute(bool m) {
    if (m == mute_) return;
    mute_ = m;
    if (Trace::IsOpen()) Trace::Event("music", {{"action", "mute"}, {"muted", m}});
    Audio::device().SetMuted(m);
}

void AudioSource::Update() {
    // The music's own clock: real time, as a sound card plays on while the game is frozen.
    if (!isPlaying() || !clip) return;
    time_ += Time::unscaledDeltaTime();
    float len = clip->length();
    if (time_ >= len) {
        if (loop && len > 0.0f) {
            time_ = std::fmod(time_, len);
        } else {
            playing_ = false;
            time_ = 0.0f;
        }
    }
}

void AudioSource::OnDestroy() {
    if (playing_) Audio::device().StopMusic();
    if (mute_) Audio::device().SetMuted(false);
}

}  // namespace platform
