#include "app/game_sounds.h"

#include <cmath>
#include <vector>

#include "platform/audio/synth.h"

using namespace platform;

namespace {
// Semitones from A4 of a few names used below.
constexpr int C4 = -9, E4 = -5, G4 = -2, A4 = 0, C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12, B5 = 14, C6 = 15,
              D6 = 17, E6 = 19, G6 = 22;

float Hz(int semitone) {
    return Semitone(semitone);
}

// A note that rises at once and dies away over `decay` seconds (a pluck, a hit).
Note Pluck(float start, float duration, float freq, Wave wave, float volume, float decay) {
    Note n;
    n.start = start;
    n.duration = duration;
    n.freq = freq;
    n.wave = wave;
    n.volume = volume;
    n.attack = 0.002f;
    n.decay = decay;
    n.sustain = 0.0f;
    n.release = duration * 0.4f;
    return n;
}
// A note held at full level, with soft ends.
Note Held(float start, float duration, float freq, Wave wave, float volume) {
    Note n = Pluck(start, duration, freq, wave, volume, 1e6f);
    n.sustain = 1.0f;
    n.attack = 0.01f;
    return n;
}
Note Glide(Note n, float to, float time = 0.0f) {
    n.freqEnd = to;
    n.glideTime = time;
    return n;
}
Note LowPass(Note n, float from, float to = 0.0f, float q = 0.707f) {
    n.cutoff = from;
    n.cutoffEnd = to;
    n.resonance = q;
    return n;
}
// The whole clip turned up or down by `db`: each sound sits at the level the game's mix was balanced at.
std::vector<Note> Trim(std::vector<Note> notes, float db) {
    const float gain = std::pow(10.0f, db / 20.0f);
    for (Note& n : notes) n.volume *= gain;
    return notes;
}
Note Noise(float start, float duration, float volume, float decay, uint32_t seed) {
    Note n = Pluck(start, duration, 440.0f, Wave::Noise, volume, decay);
    n.seed = seed;
    return n;
}

// The beat: a kick (a sine that drops in pitch, with a click of noise), a snare (a pitched body and a
// band of noise) and closed hats (a brief hiss of high noise). Every hit of a kind is the same sound.
void Kick(std::vector<Note>& notes, float t) {
    notes.push_back(Glide(Pluck(t, 0.3f, 140.0f, Wave::Sine, 0.62f, 0.13f), 46.0f, 0.07f));
    notes.push_back(LowPass(Noise(t, 0.02f, 0.12f, 0.005f, 11), 2500.0f));
}
void Snare(std::vector<Note>& notes, float t) {
    notes.push_back(Glide(Pluck(t, 0.12f, 210.0f, Wave::Sine, 0.2f, 0.045f), 170.0f));
    Note hiss = LowPass(Noise(t, 0.2f, 0.28f, 0.06f, 23), 8000.0f);
    hiss.highpass = 1400.0f;
    notes.push_back(hiss);
}
void Hat(std::vector<Note>& notes, float t, float volume, uint32_t seed) {
    Note n = Noise(t, 0.06f, volume, 0.016f, seed);
    n.highpass = 7000.0f;
    n.release = 0.03f;
    notes.push_back(n);
}

std::shared_ptr<AudioClip> Background() {
    // Eight bars at 120 beats a minute, C - Am - F - G twice: a plucked bass in eighths, soft chords, a
    // square lead with an echo, and a beat. The second time round the lead gains a bell an octave up
    // and the hats double. Sixteen seconds that loop without a seam (what rings past the end wraps).
    const float beat = 0.5f, eighth = beat / 2;
    const int roots[4] = {C4 - 12, A4 - 24, C4 - 7 - 12, C4 - 5 - 12};  // C3, A2, F2, G2
    const int chords[4][3] = {
        {C4, E4, G4}, {A4 - 12, C4, E4}, {C4 - 7, A4 - 12, C4}, {C4 - 5, C4 - 1, D5 - 12}};
    const int bassLine[8] = {0, 0, 12, 0, 0, 7, 12, 0};
    // Two bars of melody per chord pair, in eighth notes; 0 is a rest.
    const int melody[2][16] = {{E5, 0, G5, E5, D5, 0, C5, 0, A4 + 12, 0, C6, A5, G5, 0, E5, 0},
                               {C5 + 5, 0, A5, G5, E5, 0, D5, 0, B5 - 12, D5, G5, 0, D5, 0, B5 - 12, 0}};
    std::vector<Note> notes;
    for (int bar = 0; bar < 8; ++bar) {
        const int chord = bar % 4;
        const bool second = bar >= 4;
        const float t0 = static_cast<float>(bar) * 4.0f * beat;
        for (int e = 0; e < 8; ++e) {
            const float t = t0 + static_cast<float>(e) * eighth;
            Note bass =
                LowPass(Pluck(t, eighth * 0.9f, Hz(roots[chord] + bassLine[e]), Wave::Saw, 0.3f, 0.2f),
                        1600.0f, 380.0f, 1.1f);
            bass.sustain = 0.35f;
            notes.push_back(bass);
            if (e == 0 || e == 4 || (bar % 2 == 1 && e == 3)) Kick(notes, t);
            if (e == 2 || e == 6) Snare(notes, t);
            if (e % 2 == 1) Hat(notes, t, 0.09f, 31 + e % 4);
            if (second) Hat(notes, t + eighth / 2, 0.035f, 37);
        }
        for (int k = 0; k < 3; ++k) {
            Note pad = Held(t0, 4.0f * beat, Hz(chords[chord][k]), Wave::Sine, 0.06f);
            pad.attack = 0.25f;
            pad.release = 0.4f;
            notes.push_back(pad);
        }
        const int* line = melody[(bar / 2) % 2];
        for (int e = 0; e < 8; ++e) {
            const int note = line[(bar % 2) * 8 + e];
            if (note == 0) continue;
            const float t = t0 + static_cast<float>(e) * eighth;
            Note lead = LowPass(Pluck(t, beat * 0.8f, Hz(note), Wave::Square, 0.13f, 0.2f), 4200.0f, 1300.0f);
            lead.duty = 0.25f;
            lead.sustain = 0.3f;
            lead.attack = 0.004f;
            notes.push_back(lead);
            // A dotted-eighth echo, quieter, so the line has a room around it.
            Note echo = lead;
            echo.start = t + 3.0f * eighth / 2.0f;
            echo.volume = 0.045f;
            notes.push_back(echo);
            if (second) notes.push_back(Pluck(t, beat * 0.8f, Hz(note + 12), Wave::Sine, 0.05f, 0.15f));
        }
    }
    return Synthesize("background", Trim(notes, -9.4f), 32.0f * beat, true);
}

// A struck bell: partials at the ratios of a real one (not whole multiples, which is what makes it ring
// like metal rather than sing), the higher ones dying first.
void Bell(std::vector<Note>& notes, float t, float freq, float volume, float ring) {
    struct Partial {
        float ratio, level, decay;
    };
    for (const Partial& p :
         {Partial{1.0f, 1.0f, 1.0f}, Partial{2.0f, 0.32f, 0.55f}, Partial{2.76f, 0.45f, 0.42f},
          Partial{5.4f, 0.22f, 0.2f}, Partial{8.93f, 0.1f, 0.1f}}) {
        Note n = Pluck(t, ring * 1.4f, freq * p.ratio, Wave::Sine, volume * p.level, ring * p.decay);
        n.attack = 0.001f;
        notes.push_back(n);
    }
}

constexpr float kStingLength = 1.1f;
constexpr float kStingTrimDb = -5.8f;

// The level's finish: five plucked notes racing up a major chord, landing on the chord an octave up with
// a bell struck over it, a low root under it and a breath of sparkle in the air.
std::vector<Note> Sting() {
    std::vector<Note> notes;
    const int rise[5] = {C5, E5, G5, C6, E6};
    const float step = 0.06f, land = 5 * step;
    for (int i = 0; i < 5; ++i) {
        const float t = step * static_cast<float>(i);
        Note pluck = LowPass(Pluck(t, 0.22f, Hz(rise[i]), Wave::Square, 0.12f, 0.07f), 6000, 2000);
        pluck.duty = 0.3f;
        notes.push_back(pluck);
        notes.push_back(Pluck(t, 0.22f, Hz(rise[i] + 12), Wave::Sine, 0.08f, 0.06f));
    }
    for (int top : {C6, E6, G6}) {
        Note chord = Pluck(land, kStingLength - land, Hz(top), Wave::Sine, 0.12f, 0.45f);
        chord.release = 0.25f;
        notes.push_back(chord);
    }
    Note shine = LowPass(Pluck(land, 0.5f, Hz(G5), Wave::Saw, 0.07f, 0.25f), 5000, 1500);
    notes.push_back(shine);
    Bell(notes, land, Hz(C6), 0.22f, 0.5f);
    Note root = Pluck(land, kStingLength - land, Hz(C4 - 12), Wave::Triangle, 0.32f, 0.35f);
    root.release = 0.3f;
    notes.push_back(root);
    Note sparkle = Noise(land, 0.45f, 0.07f, 0.12f, 29);
    sparkle.highpass = 7000;
    notes.push_back(sparkle);
    return notes;
}
}  // namespace

GameSounds GameSounds::Make() {
    GameSounds s;
    s.background = Background();
    // A soft wooden tap: a falling sine knock and a breath of dull noise.
    s.button =
        Synthesize("button",
                   Trim(std::vector<Note>{Glide(Pluck(0, 0.075f, 900, Wave::Sine, 0.75f, 0.02f), 550, 0.05f),
                                          LowPass(Noise(0, 0.025f, 0.25f, 0.006f, 3), 3000)},
                        -5.5f),
                   0.08f);
    // A rising whoosh: noise through a resonant filter sweeping up, over a soft upward swoop.
    Note whoosh = LowPass(Noise(0, 0.22f, 0.9f, 1e6f, 5), 500, 6000, 2.5f);
    whoosh.sustain = 1.0f;
    whoosh.attack = 0.03f;
    whoosh.release = 0.12f;
    whoosh.highpass = 300;
    Note swoop = Glide(Held(0, 0.21f, 260, Wave::Triangle, 0.45f), 720);
    swoop.release = 0.1f;
    s.jump = Synthesize("jump", Trim(std::vector<Note>{whoosh, swoop}, -9.8f), 0.22f);
    // Bright and short: two quick notes, the second ringing on a moment with a glint above it.
    s.coin = Synthesize(
        "coin",
        Trim(std::vector<Note>{LowPass(Pluck(0, 0.07f, Hz(B5), Wave::Square, 0.16f, 0.05f), 7000),
                               Pluck(0, 0.07f, Hz(B5), Wave::Sine, 0.2f, 0.05f),
                               LowPass(Pluck(0.06f, 0.3f, Hz(E6), Wave::Square, 0.16f, 0.09f), 7000),
                               Pluck(0.06f, 0.3f, Hz(E6), Wave::Sine, 0.22f, 0.1f),
                               Pluck(0.06f, 0.2f, Hz(E6 + 12), Wave::Sine, 0.08f, 0.04f)},
             -6.5f),
        0.36f);
    // A rising hum with a wobble: something pulling.
    Note hum = LowPass(Glide(Held(0, 0.55f, 180, Wave::Saw, 0.35f), 720), 800, 4000, 2.0f);
    hum.vibratoHz = 14;
    hum.vibratoDepth = 0.04f;
    hum.attack = 0.03f;
    hum.release = 0.12f;
    Note hum2 = Glide(Held(0, 0.55f, 360, Wave::Sine, 0.18f), 1440);
    hum2.release = 0.12f;
    s.magnet = Synthesize("magnet", Trim(std::vector<Note>{hum, hum2}, -12.5f), 0.6f);
    // A crash: a deep thud, a knock under it and a burst of noise that darkens as it dies.
    s.obstacle = Synthesize(
        "obstacle",
        Trim(std::vector<Note>{Glide(Pluck(0, 0.4f, 130, Wave::Sine, 1.0f, 0.14f), 38, 0.12f),
                               LowPass(Glide(Pluck(0, 0.2f, 260, Wave::Triangle, 0.35f, 0.06f), 70), 900),
                               LowPass(Noise(0, 0.35f, 0.8f, 0.08f, 7), 4000, 300)},
             -5.3f),
        0.4f);
    // Off the edge: a thud with a puff of noise, then a long falling whistle into the wind.
    Note whistle = LowPass(Glide(Held(0.05f, 0.8f, 700, Wave::Triangle, 0.5f), 90), 3000, 400);
    whistle.decay = 0.6f;
    whistle.sustain = 0.2f;
    whistle.release = 0.25f;
    Note wind = LowPass(Noise(0, 0.85f, 0.35f, 0.35f, 9), 2500, 200, 1.5f);
    wind.highpass = 100;
    wind.release = 0.3f;
    s.fall =
        Synthesize("fall",
                   Trim(std::vector<Note>{Glide(Pluck(0, 0.3f, 110, Wave::Sine, 0.7f, 0.1f), 40, 0.1f),
                                          LowPass(Noise(0, 0.15f, 0.35f, 0.03f, 13), 3000), whistle, wind},
                        -8.0f),
                   0.85f);
    s.passLevel = Synthesize("passLevel", Trim(Sting(), kStingTrimDb), kStingLength);
    // A little fanfare with a sparkle on its last note.
    std::vector<Note> fanfare;
    const int up[4] = {G5, B5, D6, G6};
    for (int i = 0; i < 4; ++i) {
        const float t = 0.12f * static_cast<float>(i);
        fanfare.push_back(
            Pluck(t, i == 3 ? 0.6f : 0.15f, Hz(up[i]), Wave::Triangle, 0.4f, i == 3 ? 0.35f : 0.1f));
    }
    fanfare.push_back(LowPass(Pluck(0.36f, 0.6f, Hz(G5), Wave::Square, 0.12f, 0.3f), 3500, 1200));
    fanfare.push_back(Pluck(0.36f, 0.6f, Hz(D6), Wave::Sine, 0.18f, 0.3f));
    Note sparkle = Noise(0.36f, 0.3f, 0.12f, 0.08f, 17);
    sparkle.highpass = 6000;
    fanfare.push_back(sparkle);
    s.rewarded = Synthesize("rewarded", Trim(fanfare, -5.6f), 1.0f);
    // A sparkle climbing fast.
    std::vector<Note> climb;
    const int steps[4] = {E5, G5 + 1, B5, E6};
    for (int i = 0; i < 4; ++i) {
        const float t = 0.06f * static_cast<float>(i);
        climb.push_back(Pluck(t, i == 3 ? 0.4f : 0.12f, Hz(steps[i]), Wave::Sine, i == 3 ? 0.5f : 0.45f,
                              i == 3 ? 0.2f : 0.06f));
    }
    climb.push_back(LowPass(Pluck(0.18f, 0.4f, Hz(E6), Wave::Square, 0.08f, 0.15f), 4000));
    Note shimmer = Noise(0.18f, 0.3f, 0.1f, 0.1f, 19);
    shimmer.highpass = 7000;
    climb.push_back(shimmer);
    s.unlock = Synthesize("unlock", Trim(climb, -5.1f), 0.6f);
    // The carousel's detent: a soft, short knock.
    s.tick =
        Synthesize("tick",
                   Trim(std::vector<Note>{Glide(Pluck(0, 0.034f, 1600, Wave::Sine, 0.55f, 0.01f), 1300),
                                          LowPass(Pluck(0, 0.03f, 1200, Wave::Triangle, 0.2f, 0.008f), 2500)},
                        -5.4f),
                   0.035f);
    return s;
}
