#include "app/game_sounds.h"

#include <vector>

#include "platform/audio/synth.h"

using namespace platform;

namespace {
// Semitones from A4 of a few names used below.
constexpr int C4 = -9, E4 = -5, G4 = -2, A4 = 0, C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12, B5 = 14, C6 = 15,
              D6 = 17, E6 = 19, G6 = 22;

Note N(float start, float duration, int semitone, Wave wave, float volume) {
    Note n;
    n.start = start;
    n.duration = duration;
    n.freq = Semitone(semitone);
    n.wave = wave;
    n.volume = volume;
    return n;
}
Note Glide(float start, float duration, float from, float to, Wave wave, float volume) {
    Note n;
    n.start = start;
    n.duration = duration;
    n.freq = from;
    n.freqEnd = to;
    n.wave = wave;
    n.volume = volume;
    return n;
}

std::shared_ptr<AudioClip> Background() {
    // Eight bars at 120 beats a minute, C - Am - F - G twice: a light bass, soft chords, a plucked
    // melody and a quiet hi-hat. Sixteen seconds that loop without a seam.
    const float beat = 0.5f;
    const int roots[4] = {C4 - 12, A4 - 24, C4 - 7 - 12, C4 - 5 - 12};  // C2.. : C, A, F, G
    const int chords[4][3] = {
        {C4, E4, G4}, {A4 - 12, C4, E4}, {C4 - 7, A4 - 12, C4}, {C4 - 5, C4 - 1, D5 - 12}};
    // Two bars of melody per chord pair, in eighth notes; 0 is a rest.
    const int melody[2][16] = {{E5, 0, G5, E5, D5, 0, C5, 0, A4 + 12, 0, C6, A5, G5, 0, E5, 0},
                               {C5 + 5, 0, A5, G5, E5, 0, D5, 0, B5 - 12, D5, G5, 0, D5, 0, B5 - 12, 0}};
    std::vector<Note> notes;
    for (int bar = 0; bar < 8; ++bar) {
        const int chord = bar % 4;
        const float t0 = static_cast<float>(bar) * 4.0f * beat;
        for (int b = 0; b < 4; ++b) {
            notes.push_back(
                N(t0 + b * beat, beat * 0.9f, roots[chord] + (b % 2 ? 12 : 0), Wave::Triangle, 0.32f));
            Note hat = N(t0 + b * beat + beat * 0.5f, 0.05f, 0, Wave::Noise, 0.05f);
            notes.push_back(hat);
        }
        for (int k = 0; k < 3; ++k) {
            Note pad = N(t0, 4.0f * beat, chords[chord][k], Wave::Sine, 0.07f);
            pad.attack = 0.08f;
            notes.push_back(pad);
        }
        const int* line = melody[(bar / 2) % 2];
        for (int e = 0; e < 8; ++e) {
            int note = line[(bar % 2) * 8 + e];
            if (note == 0) continue;
            Note pluck = N(t0 + e * beat * 0.5f, beat * 0.8f, note, Wave::Square, 0.09f);
            pluck.duty = 0.25f;
            notes.push_back(pluck);
            notes.push_back(N(t0 + e * beat * 0.5f, beat * 0.8f, note + 12, Wave::Sine, 0.05f));
        }
    }
    return Synthesize("background", notes, 32.0f * beat, true);
}
}  // namespace

GameSounds GameSounds::Make() {
    GameSounds s;
    s.background = Background();
    // A soft wooden tap.
    s.button = Synthesize(
        "button", {Glide(0, 0.07f, 900, 600, Wave::Sine, 0.6f), N(0, 0.03f, 0, Wave::Noise, 0.15f)}, 0.08f);
    // An upward swoop.
    s.jump = Synthesize(
        "jump",
        {Glide(0, 0.2f, 260, 720, Wave::Triangle, 0.55f), Glide(0, 0.12f, 520, 1100, Wave::Sine, 0.15f)},
        0.22f);
    // Two bright notes, the second ringing on.
    s.coin = Synthesize("coin",
                        {N(0, 0.07f, B5, Wave::Square, 0.22f), N(0.06f, 0.3f, E6, Wave::Square, 0.22f),
                         N(0.06f, 0.3f, E6 + 12, Wave::Sine, 0.1f)},
                        0.36f);
    // A rising hum with a wobble: something pulling.
    Note hum = Glide(0, 0.55f, 180, 720, Wave::Saw, 0.25f);
    hum.vibratoHz = 14;
    hum.vibratoDepth = 0.04f;
    hum.attack = 0.03f;
    s.magnet = Synthesize("magnet", {hum, Glide(0, 0.55f, 360, 1440, Wave::Sine, 0.2f)}, 0.6f);
    // A dull crash: a thump and a burst of noise.
    s.obstacle = Synthesize("obstacle",
                            {Glide(0, 0.35f, 150, 40, Wave::Sine, 0.9f), N(0, 0.25f, 0, Wave::Noise, 0.5f),
                             Glide(0, 0.15f, 300, 90, Wave::Square, 0.2f)},
                            0.4f);
    // A long falling whistle.
    s.fall = Synthesize(
        "fall", {Glide(0, 0.8f, 700, 90, Wave::Triangle, 0.5f), Glide(0, 0.8f, 1400, 180, Wave::Sine, 0.12f)},
        0.85f);
    // A quick major arpeggio up to a held top note.
    s.passLevel =
        Synthesize("passLevel",
                   {N(0.00f, 0.18f, C5, Wave::Square, 0.18f), N(0.09f, 0.18f, E5, Wave::Square, 0.18f),
                    N(0.18f, 0.18f, G5, Wave::Square, 0.18f), N(0.27f, 0.55f, C6, Wave::Square, 0.2f),
                    N(0.27f, 0.55f, C6 + 12, Wave::Sine, 0.12f), N(0.0f, 0.8f, C4, Wave::Triangle, 0.3f)},
                   0.85f);
    // A little fanfare.
    s.rewarded =
        Synthesize("rewarded",
                   {N(0.00f, 0.15f, G5, Wave::Triangle, 0.35f), N(0.12f, 0.15f, B5, Wave::Triangle, 0.35f),
                    N(0.24f, 0.15f, D6, Wave::Triangle, 0.35f), N(0.36f, 0.6f, G6, Wave::Triangle, 0.4f),
                    N(0.36f, 0.6f, G5, Wave::Square, 0.12f), N(0.36f, 0.6f, D6, Wave::Sine, 0.15f)},
                   1.0f);
    // A sparkle climbing fast.
    s.unlock = Synthesize("unlock",
                          {N(0.00f, 0.12f, E5, Wave::Sine, 0.4f), N(0.06f, 0.12f, G5 + 1, Wave::Sine, 0.4f),
                           N(0.12f, 0.12f, B5, Wave::Sine, 0.4f), N(0.18f, 0.4f, E6, Wave::Sine, 0.45f),
                           N(0.18f, 0.4f, E6, Wave::Square, 0.08f), N(0.18f, 0.3f, 0, Wave::Noise, 0.05f)},
                          0.6f);
    // The carousel's detent: a tiny high click.
    s.tick = Synthesize("tick", {Glide(0, 0.03f, 2000, 1500, Wave::Sine, 0.5f)}, 0.035f);
    return s;
}
