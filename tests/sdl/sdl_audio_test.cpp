// The window's sound on SDL_mixer's channels, on SDL's dummy output: each play keeps the volume it was
// started with, a crowd of effects never silences the music, and a clip is played from its own samples.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using platform::AudioClip;

// Long enough to be still playing when the test looks.
std::shared_ptr<AudioClip> Tone(const char* name) {
    return std::make_shared<AudioClip>(name, 44100, std::vector<int16_t>(44100 * 10, 1000));
}

// What a channel is heard at: its own volume times its chunk's, out of MIX_MAX_VOLUME.
int HeardVolume(int channel) {
    return Mix_Volume(channel, -1) * Mix_VolumeChunk(Mix_GetChunk(channel), -1) / MIX_MAX_VOLUME;
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        device = platform::OpenSdlAudio();
        ASSERT_NE(device, nullptr) << "the dummy output opens anywhere";
    }
    void TearDown() override { device.reset(); }
    // The channels playing now, lowest first.
    static std::vector<int> Playing() {
        std::vector<int> out;
        for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
            if (Mix_Playing(c)) out.push_back(c);
        return out;
    }
    std::unique_ptr<platform::AudioDevice> device;
};

TEST_F(SdlAudioTest, TwoPlaysOfOneSoundKeepTheirOwnVolumes) {
    auto coin = Tone("coin");
    device->PlayOneShot(coin, 1.0f);
    device->PlayOneShot(coin, 0.5f);
    const auto playing = Playing();
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(HeardVolume(playing[0]), MIX_MAX_VOLUME);
    EXPECT_EQ(HeardVolume(playing[1]), MIX_MAX_VOLUME / 2);
}

TEST_F(SdlAudioTest, WhenEveryEffectChannelIsBusyTheOldestEffectMakesRoomNeverTheMusic) {
    auto music = Tone("music"), effect = Tone("effect"), last = Tone("last");
    device->PlayMusic(music, true);
    const int channels = Mix_AllocateChannels(-1);
    // The first effect is the oldest by a few milliseconds (the mixer tells ages apart by its clock).
    for (int i = 0; i < channels - 1; ++i) {
        device->PlayOneShot(effect, 1.0f);
        if (i == 0) SDL_Delay(5);
    }
    ASSERT_EQ(static_cast<int>(Playing().size()), channels);
    const Mix_Chunk* musicChunk = Mix_GetChunk(0);
    const Mix_Chunk* effectChunk = Mix_GetChunk(1);
    device->PlayOneShot(last, 0.25f);
    EXPECT_EQ(static_cast<int>(Playing().size()), channels);
    // The music plays on at its own volume; the oldest effect (the first played took the first effect
    // channel) made room for the new one, which is heard at its own volume.
    ASSERT_TRUE(Mix_Playing(0));
    EXPECT_EQ(Mix_GetChunk(0), musicChunk);
    EXPECT_EQ(HeardVolume(0), MIX_MAX_VOLUME);
    const Mix_Chunk* replaced = Mix_GetChunk(1);
    EXPECT_NE(replaced, effectChunk);
    EXPECT_NE(replaced, musicChunk);
    EXPECT_EQ(HeardVolume(1), MIX_MAX_VOLUME / 4);
}

TEST_F(SdlAudioTest, AClipPlaysFromItsOwnSamplesWithNoCopyOfThem) {
    // The mixer works in the clips' own format, so no converted copy of a sound (the music's is the
    // largest) is held beside the clip's samples.
    auto music = Tone("music");
    device->PlayMusic(music, true);
    const Mix_Chunk* chunk = Mix_GetChunk(0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(static_cast<const void*>(chunk->abuf), static_cast<const void*>(music->samples().data()));
    EXPECT_EQ(chunk->alen, music->samples().size() * sizeof(int16_t));
    // A clip of another rate is converted as before.
    auto slow = std::make_shared<AudioClip>("slow", 22050, std::vector<int16_t>(22050, 1000));
    device->PlayOneShot(slow, 1.0f);
    const auto playing = Playing();
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_NE(static_cast<const void*>(Mix_GetChunk(playing[1])->abuf),
              static_cast<const void*>(slow->samples().data()));
    EXPECT_EQ(Mix_GetChunk(playing[1])->alen, 44100 * sizeof(int16_t));
}

}  // namespace
