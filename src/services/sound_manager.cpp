/*
 * Plays effects and music through one audio source, found on first use, and reads both sound
 * switches from the preferences. Each effect runs as a sequence that counts overlapping plays of
 * its Sound, so later ones start quieter and further ones are dropped. Music follows musicState,
 * which decides whether a pause or resume does anything. The toggles write the preference before
 * telling listeners, so a handler that reads IsMuted or IsMusicOff sees the new value.
 */
#include "services/sound_manager.h"

#include "platform/core/process_reset.h"
#include "platform/core/runtime.h"
#include "platform/prefs/prefs.h"

using namespace platform;

namespace KestrovGames {

SoundManager* SoundManager::instance_ = nullptr;
SoundManager::OnMuteStatusChanged SoundManager::MuteStatusChanged;
SoundManager::OnMusicStatusChanged SoundManager::MusicStatusChanged;

namespace {
// Whoever listened in a run is gone with it.
const platform::ProcessReset kReset(platform::ResetScope::Game, "sound manager", [] {
    SoundManager::MuteStatusChanged.Clear();
    SoundManager::MusicStatusChanged.Clear();
});
}  // namespace

void SoundManager::Awake() {
    KeepFirstForTheRun(instance_, this);
}

void SoundManager::OnDestroy() {
    ReleaseIfKept(instance_, this);
}

void SoundManager::Start() {
    SetMute(IsMuted());
}

platform::AudioSource* SoundManager::AudioSource() {
    if (!audioSource) audioSource = gameObject().GetComponent<platform::AudioSource>();
    return audioSource;
}

void SoundManager::PlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
    StartSequence(CRPlaySound(sound, autoScaleVolume, maxVolumeScale));
}

Sequence SoundManager::CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
    // Tested before the increment: counts 0 to 6 pass, and an eighth overlapping play is dropped.
    if (sound.simultaneousPlayCount > 6) co_return;
    sound.simultaneousPlayCount += 1;
    float volume = maxVolumeScale;
    // The new play counts itself: with a maximum of 1.0 the first starts at 1.0, the second at
    // 0.5, the fourth at 0.25.
    if (autoScaleVolume) volume = maxVolumeScale / static_cast<float>(sound.simultaneousPlayCount);
    AudioSource()->PlayOneShot(sound.clip, volume);
    // The place is given back after 70% of the clip: a 2 second effect counts for 1.4 seconds.
    // `sound` is a reference held across the wait, so it must outlive it.
    co_await Seconds{0.7f * sound.clip->length()};
    sound.simultaneousPlayCount -= 1;
}

void SoundManager::PlayMusic(Sound& music, bool loop) {
    // A request made while music is off is dropped, not remembered: neither the clip nor
    // musicState changes.
    if (IsMusicOff()) return;
    auto* source = AudioSource();
    source->clip = music.clip;
    source->loop = loop;
    source->Play();
    musicState = PlayingState::Playing;
}

void SoundManager::PauseMusic() {
    if (musicState != PlayingState::Playing) return;
    AudioSource()->Pause();
    musicState = PlayingState::Paused;
}

void SoundManager::ResumeMusic() {
    if (musicState != PlayingState::Paused) return;
    AudioSource()->UnPause();
    musicState = PlayingState::Playing;
}

void SoundManager::StopMusic() {
    AudioSource()->Stop();
    musicState = PlayingState::Stopped;
}

bool SoundManager::IsMuted() const {
    return Prefs::GetInt(MUTE_PREF_KEY, UN_MUTED) == MUTED;
}

bool SoundManager::IsMusicOff() const {
    return Prefs::GetInt(MUSIC_PREF_KEY, MUSIC_ON) == MUSIC_OFF;
}

void SoundManager::ToggleMute() {
    bool m = IsMuted();
    if (!m) {
        Prefs::SetInt(MUTE_PREF_KEY, MUTED);
        if (MuteStatusChanged.SubscriberCount() > 0) MuteStatusChanged.Raise(true);
    } else {
        Prefs::SetInt(MUTE_PREF_KEY, UN_MUTED);
        if (MuteStatusChanged.SubscriberCount() > 0) MuteStatusChanged.Raise(false);
    }
    AudioSource()->SetMute(!m);
}

void SoundManager::ToggleMusic() {
    if (!IsMusicOff()) {
        Prefs::SetInt(MUSIC_PREF_KEY, MUSIC_OFF);
        if (musicState == PlayingState::Playing) PauseMusic();
        if (MusicStatusChanged.SubscriberCount() > 0) MusicStatusChanged.Raise(false);
    } else {
        Prefs::SetInt(MUSIC_PREF_KEY, MUSIC_ON);
        // Only paused music comes back; from Stopped, nothing sounds until PlayMusic is called.
        if (musicState == PlayingState::Paused) ResumeMusic();
        if (MusicStatusChanged.SubscriberCount() > 0) MusicStatusChanged.Raise(true);
    }
}

void PlaySoundEffect(SoundManager::Sound SoundManager::*sound) {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->*sound, true, 1.0f);
}

void SoundManager::SetMute(bool isMuted) {
    AudioSource()->SetMute(isMuted);
}

}  // namespace KestrovGames
