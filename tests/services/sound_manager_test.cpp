// The sound service on the headless runtime, with a device that records what would be heard.
#include <gtest/gtest.h>

#include "app/game_sounds.h"
#include "platform/audio/synth.h"
#include "platform/core/runtime.h"
#include "platform/prefs/prefs.h"
#include "services/sound_manager.h"
#include "support/fresh_process.h"
#include "support/trace_capture.h"

using namespace platform;
using KestrovGames::SoundManager;

namespace {

// Kept apart from the device because the audio layer takes ownership of that, while the tests
// still need to read the calls.
struct Heard {
    std::vector<std::string> calls;
};

class RecordingDevice : public AudioDevice {
  public:
    explicit RecordingDevice(Heard& h) : heard(h) {}
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float v) override {
        // The volume is cut to five characters, so 1.0 is recorded as "1.000".
        heard.calls.push_back("shot " + c->name + " " + std::to_string(v).substr(0, 5));
    }
    void PlayMusic(const std::shared_ptr<AudioClip>& c, bool loop) override {
        heard.calls.push_back("music " + c->name + (loop ? " loop" : ""));
    }
    void PauseMusic() override { heard.calls.push_back("pause"); }
    void ResumeMusic() override { heard.calls.push_back("resume"); }
    void StopMusic() override { heard.calls.push_back("stop"); }
    void SetMuted(bool m) override { heard.calls.push_back(m ? "mute" : "unmute"); }
    // A reference to the fixture's record, so the device must be gone before the fixture is.
    Heard& heard;
};

std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    // Clips are synthesized, so no sound files are needed and a test can pick the exact length its
    // timing relies on.
    return Synthesize(name, {Note{0.0f, seconds, 440.0f}}, seconds);
}

class SoundManagerTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        ResetProcess();
        Audio::SetDevice(std::make_unique<RecordingDevice>(heard));
    }
    void TearDown() override {
        // The process is reset while the recorder is still in place; the device is then dropped
        // before the record it writes to is destroyed.
        ResetProcess();
        Audio::SetDevice(nullptr);
    }
    SoundManager* Make() {
        GameObject* o = CreateObject("SoundManager");
        // The source goes on the object ahead of the service that plays through it. The clips are
        // set before the first step, so they are ready when the service starts.
        o->AddComponent<AudioSource>();
        auto* sm = o->AddComponent<SoundManager>();
        sm->coin.clip = Clip("coin", 0.3f);
        sm->jump.clip = Clip("jump", 0.2f);
        sm->background.clip = Clip("background", 2.0f);
        return sm;
    }
    Heard heard;
};

TEST_F(SoundManagerTest, EightPlaysInOneFrameSoundSevenSharingTheVolumeAndDropTheEighth) {
    SoundManager* sm = Make();
    Step();
    TraceCapture trace;
    // All eight calls fall in one frame, so no held play can expire between them; the count stops
    // at seven and the last call makes no sound.
    for (int i = 0; i < 8; ++i) sm->PlaySound(sm->coin);
    sm->PlaySound(sm->jump);  // another sound has its own count
    EXPECT_EQ(sm->coin.simultaneousPlayCount, 7);
    EXPECT_EQ(sm->jump.simultaneousPlayCount, 1);
    std::vector<double> volumes;
    for (auto& e : trace.Events("sound"))
        if (e["name"] == "coin") volumes.push_back(e["volume"].get<double>());
    ASSERT_EQ(volumes.size(), 7u);
    // Each further play is quieter: 1, then 0.5, then 0.333, down to about 0.143 for the seventh.
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(volumes[i], 1.0 / (i + 1), 1e-6);
    EXPECT_EQ(heard.calls.back(), "shot jump 1.000");

    // The count is held for 70 % of the clip (0.21 s of 0.3 s), in game time.
    Step(12);
    // Twelve frames are 0.2 s at 60 a second, just short of the 0.21 s hold.
    EXPECT_EQ(sm->coin.simultaneousPlayCount, 7);
    Time::SetTimeScale(0.0f);
    // Half a second of real frames, far beyond the hold, adds no game time at scale zero.
    Step(30);
    EXPECT_EQ(sm->coin.simultaneousPlayCount, 7) << "a frozen game holds the count";
    Time::SetTimeScale(1.0f);
    // Fourteen moving frames in all make about 0.233 s, past the hold, so the count is back to
    // zero and the next play has full volume.
    Step(2);
    EXPECT_EQ(sm->coin.simultaneousPlayCount, 0);
    sm->PlaySound(sm->coin);
    EXPECT_EQ(heard.calls.back(), "shot coin 1.000");
}

TEST_F(SoundManagerTest, FirstLaunchHasSoundAndMusicOnAndMutingTwiceComesBack) {
    SoundManager* sm = Make();
    Step();
    EXPECT_FALSE(sm->IsMuted());
    EXPECT_FALSE(sm->IsMusicOff());
    std::vector<bool> raised;
    // The event carries the new muted state, so two toggles raise true and then false.
    SoundManager::MuteStatusChanged.Subscribe(this, [&](bool m) { raised.push_back(m); });
    sm->ToggleMute();
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(Prefs::GetInt("MutePreference", -1), 1);
    EXPECT_TRUE(sm->AudioSource()->mute());
    sm->ToggleMute();
    EXPECT_EQ(Prefs::GetInt("MutePreference", -1), 0);
    EXPECT_FALSE(sm->AudioSource()->mute());
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"mute", "unmute"}));
}

TEST_F(SoundManagerTest, StoredSwitchesTakeEffectAtStartAndOddValuesCountAsOn) {
    // Stored before the service is made, because the switches are applied when it starts.
    Prefs::SetInt("MutePreference", 1);
    Prefs::SetInt("MusicPreference", 7);
    SoundManager* sm = Make();
    Step();
    EXPECT_TRUE(sm->AudioSource()->mute());
    EXPECT_FALSE(sm->IsMusicOff());
    // Just 1 means muted, so 2 leaves the sound on. The answer changes without a step, so it
    // follows the stored value.
    Prefs::SetInt("MutePreference", 2);
    EXPECT_FALSE(sm->IsMuted());
}

TEST_F(SoundManagerTest, TurningMusicOffPausesItAndOnAgainResumesWhereItWas) {
    SoundManager* sm = Make();
    Step();
    std::vector<bool> raised;
    // This event carries whether music is on, the opposite sense to the mute event, so turning it
    // off raises false.
    SoundManager::MusicStatusChanged.Subscribe(this, [&](bool on) { raised.push_back(on); });
    sm->PlayMusic(sm->background, true);
    Step(30);
    const float at = sm->AudioSource()->time();
    EXPECT_NEAR(at, 0.5f, 0.02f);
    sm->ToggleMusic();
    EXPECT_EQ(Prefs::GetInt("MusicPreference", -1), 0);
    EXPECT_EQ(sm->musicState, SoundManager::PlayingState::Paused);
    Step(60);
    // A second passes while paused, and the position must not move.
    EXPECT_FLOAT_EQ(sm->AudioSource()->time(), at);
    sm->ToggleMusic();
    EXPECT_EQ(Prefs::GetInt("MusicPreference", -1), 1);
    EXPECT_EQ(sm->musicState, SoundManager::PlayingState::Playing);
    // No step comes between the toggle and this check, so resuming must keep the exact position
    // rather than restart the tune.
    EXPECT_FLOAT_EQ(sm->AudioSource()->time(), at);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"music background loop", "pause", "resume"}));
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
}

TEST_F(SoundManagerTest, MusicOffAtPlayStaysSilentUntilTheNextPlay) {
    Prefs::SetInt("MusicPreference", 0);
    SoundManager* sm = Make();
    Step();
    sm->PlayMusic(sm->background, true);
    EXPECT_EQ(sm->musicState, SoundManager::PlayingState::Stopped);
    sm->ToggleMusic();
    // The play request made while music was off is not kept, so switching music on has nothing to
    // resume.
    EXPECT_EQ(sm->musicState, SoundManager::PlayingState::Stopped);
    EXPECT_TRUE(heard.calls.empty());
    sm->PlayMusic(sm->background, true);
    EXPECT_EQ(sm->musicState, SoundManager::PlayingState::Playing);
    // The state machine's no-ops.
    sm->ResumeMusic();
    sm->StopMusic();
    sm->PauseMusic();
    sm->ResumeMusic();
    EXPECT_EQ(sm->musicState, SoundManager::PlayingState::Stopped);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"music background loop", "stop"}));
}

TEST_F(SoundManagerTest, TheFirstServiceSurvivesScreenLoadsAndALaterCopyDestroysItself) {
    // Both screens build their own service, so loading the second one brings a rival copy to life
    // beside the survivor.
    SceneManager::Register("A", [this] { Make(); });
    SceneManager::Register("B", [this] { Make(); });
    SceneManager::LoadScene("A");
    Step();
    SoundManager* first = SoundManager::Instance();
    ASSERT_NE(first, nullptr);
    first->PlayMusic(first->background, true);
    SceneManager::LoadScene("B");
    // Gives the later copy time to start, find the first and be destroyed before the objects are
    // counted.
    Step(2);
    EXPECT_EQ(SoundManager::Instance(), first);
    int services = 0;
    Runtime::Get().ForEachObject([&](GameObject& o) { services += o.GetComponent<SoundManager>() ? 1 : 0; });
    EXPECT_EQ(services, 1);
    EXPECT_TRUE(first->AudioSource()->isPlaying()) << "the music plays on across the load";
}

TEST(GameSoundsTest, TenEffectsAndALoopingTuneAllAudibleAndShort) {
    GameSounds s = GameSounds::Make();
    const std::shared_ptr<AudioClip> effects[] = {s.button, s.jump,      s.coin,     s.magnet, s.obstacle,
                                                  s.fall,   s.passLevel, s.rewarded, s.unlock, s.tick};
    for (const auto& clip : effects) {
        // A missing clip ends the test here, before the lines below use the pointer.
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.02f) << clip->name;
        EXPECT_LT(clip->length(), 1.5f) << clip->name;
        int peak = 0;
        // Widened to int before taking the absolute value, so that -32768 has a positive
        // counterpart.
        for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // 3000 is about 9 % of the 16-bit full scale.
        EXPECT_GT(peak, 3000) << clip->name << " is audible";
    }
    EXPECT_GT(s.background->length(), 10.0f);
    // The loop's seam: the last and first samples are close, so it repeats without a click.
    const auto& b = s.background->samples();
    EXPECT_LT(std::abs(b.front() - b.back()), 4000);
}

}  // namespace
