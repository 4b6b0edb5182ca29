#pragma once
// A small synthesiser: clips made of notes, each a band-limited waveform with a pitch glide, an
// envelope and filters of its own. Bright notes (noise, a saw or square left open) also pass a steep
// low-pass, so that no clip holds energy near the top of what its samples can carry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Note {
    float start = 0.0f;      // seconds into the clip
    float duration = 0.1f;   // seconds, attack to the end of the release
    float freq = 440.0f;     // Hz at the start
    float freqEnd = 0.0f;    // Hz at the end of the glide (0: no glide); the glide is exponential
    float glideTime = 0.0f;  // seconds the glide takes (0: the whole note)
    Wave wave = Wave::Sine;
    float volume = 0.5f;
    // The envelope: a smooth rise over `attack`, then a fall towards `sustain` (a fraction of the peak)
    // by a factor e every `decay` seconds, and a smooth fade to silence over the last `release` seconds.
    float attack = 0.005f;
    float decay = 1e6f;
    float sustain = 1.0f;
    float release = 0.02f;
    // A resonant low-pass (0: open) whose cutoff glides to `cutoffEnd` over the note (0: it stays), and
    // a high-pass (0: none), which together shape noise into hats, snares and whooshes.
    float cutoff = 0.0f;
    float cutoffEnd = 0.0f;
    float resonance = 0.707f;  // the low-pass's Q
    float highpass = 0.0f;
    float vibratoHz = 0.0f;     // pitch wobble rate
    float vibratoDepth = 0.0f;  // as a fraction of the pitch
    float duty = 0.5f;          // square waves: the high part of a cycle
    uint32_t seed = 1;          // noise: the same hiss every run
};

// A clip `length` seconds long of the notes, rendered when first asked for its samples. When `loop` is
// set, what rings past the end wraps to the start, so the clip repeats without a seam.
std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<Note>& notes, float length,
                                      bool loop = false, int sampleRate = 44100);

// Frequency of a note given in semitones from A4 (440 Hz).
float Semitone(int fromA4);

}  // namespace platform
