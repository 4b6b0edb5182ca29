#pragma once
// A small synthesiser: clips made of notes, each a waveform with a pitch glide and an envelope.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Note {
    float start = 0.0f;     // seconds into the clip
    float duration = 0.1f;  // seconds, attack to the end of the release
    float freq = 440.0f;    // Hz at the start
    float freqEnd = 0.0f;   // Hz at the end (0: no glide); the glide is exponential
    Wave wave = Wave::Sine;
    float volume = 0.5f;
    float attack = 0.005f;      // seconds to full volume
    float vibratoHz = 0.0f;     // pitch wobble rate
    float vibratoDepth = 0.0f;  // as a fraction of the pitch
    float duty = 0.5f;          // square waves: the high part of a cycle
};

// A clip `length` seconds long of the notes, rendered when first asked for its samples. When `loop` is
// set, what rings past the end wraps to the start, so the clip repeats without a seam.
std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<Note>& notes, float length,
                                      bool loop = false, int sampleRate = 44100);

// Frequency of a note given in semitones from A4 (440 Hz).
float Semitone(int fromA4);

}  // namespace platform
