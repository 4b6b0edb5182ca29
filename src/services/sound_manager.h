#pragma once
// The sound service: effects and background music through one audio source, at most seven plays of
// one effect at a time, and the player's two switches (all sound muted, music off) kept in the
// preferences. Lives on an object that survives screen loads; a later copy destroys itself.
#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace KestrovGames {

class SoundManager : public platform::Component {
  public:
    // One named sound; its count covers every caller that plays it.
    struct Sound {
        std::shared_ptr<platform::AudioClip> clip;
        int simultaneousPlayCount = 0;  // plays currently counted as sounding
    };
    enum class PlayingState : int32_t { Playing = 0, Paused = 1, Stopped = 2 };

    static constexpr const char* MUTE_PREF_KEY = "MutePreference";
    static constexpr int MUTED = 1;
    static constexpr int UN_MUTED = 0;
    static constexpr const char* MUSIC_PREF_KEY = "MusicPreference";
    static constexpr int MUSIC_OFF = 0;
    static constexpr int MUSIC_ON = 1;

    using OnMuteStatusChanged = platform::Event<bool>;
    using OnMusicStatusChanged = platform::Event<bool>;
    static OnMuteStatusChanged MuteStatusChanged;    // isMuted
    static OnMusicStatusChanged MusicStatusChanged;  // isOn

    static SoundManager* Instance() { return instance_; }

    Sound background, button, jump, coin, magnet, obstacle, fall, passLevel, rewarded, unlock, tick;
    PlayingState musicState = PlayingState::Stopped;

    platform::AudioSource* AudioSource();

    void PlaySound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1.0f);
    platform::Sequence CRPlaySound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1.0f);
    void PlayMusic(Sound& music, bool loop = true);
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();
    bool IsMuted() const;
    bool IsMusicOff() const;
    void ToggleMute();
    void ToggleMusic();
    void SetMute(bool isMuted);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static SoundManager* instance_;
    platform::AudioSource* audioSource = nullptr;
};

// Plays one of the service's named sounds (PlaySound with the defaults every caller uses), when the
// service lives: `PlaySoundEffect(&SoundManager::coin)`.
void PlaySoundEffect(SoundManager::Sound SoundManager::*sound);

}  // namespace KestrovGames
