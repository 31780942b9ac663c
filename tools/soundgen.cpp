// Tidy Rooms sound generator.
//
// Every sound effect and both music loops are synthesised here so they can be
// tweaked and regenerated without any audio tools or third-party assets.
//
//   g++ -std=c++20 -O2 -Itools tools/soundgen.cpp -o soundgen -lebur128 && ./soundgen assets/sounds
//
// Output: 16-bit PCM, 44100 Hz, mono WAV files, each levelled to its own loudness (EBU R128, see Levels).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "Loudness.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

int samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// One sine partial of a note: frequency ratio to the fundamental, level and
// its own exponential decay rate (1/s). Higher partials decay faster, which is
// what makes mallet and bell sounds feel soft rather than buzzy.
struct Partial {
    double ratio;
    double level;
    double decay;
};

struct Timbre {
    std::vector<Partial> partials;
    double attack = 0.004;   // seconds; never zero, so no click at the onset
    double release = 0.025;  // seconds of cosine fade at the very end of a note
    double glideFrom = 1.0;  // start pitch as a multiple of the target pitch
    double glideTime = 0.0;  // time constant of the pitch glide (s)
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;  // fraction of frequency
};

// Adds one note. The note is silent outside [start, start + length), and both
// ends ramp from zero, so notes can be stacked freely without clicks.
void addNote(Buffer& buf, double startSec, double lengthSec, double hz, double amp, const Timbre& t) {
    const int start = samples(startSec);
    const int len = samples(lengthSec);
    const int attack = std::max(1, samples(t.attack));
    const int release = std::max(1, std::min(samples(t.release), len / 2));
    if (static_cast<int>(buf.size()) < start + len) buf.resize(start + len, 0.0);

    double phase = 0.0;
    for (int i = 0; i < len; ++i) {
        const double time = static_cast<double>(i) / kRate;
        double f = hz;
        if (t.glideTime > 0.0) f *= 1.0 + (t.glideFrom - 1.0) * std::exp(-time / t.glideTime);
        if (t.vibratoDepth > 0.0) {
            // Vibrato fades in so the note starts on pitch.
            const double depth = t.vibratoDepth * std::min(1.0, time / 0.15);
            f *= 1.0 + depth * std::sin(kTwoPi * t.vibratoHz * time);
        }

        double env = 1.0;
        if (i < attack) env *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / attack);
        const int fromEnd = len - 1 - i;
        if (fromEnd < release) env *= 0.5 - 0.5 * std::cos(std::numbers::pi * fromEnd / release);

        double v = 0.0;
        for (const Partial& p : t.partials) v += p.level * std::exp(-p.decay * time) * std::sin(p.ratio * phase);
        buf[start + i] += amp * env * v;

        phase += kTwoPi * f / kRate;
    }
}

// Small deterministic noise source so every run produces identical files.
struct Rng {
    std::uint32_t state = 0x1234567u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
    }
};

// A very short low-passed noise puff, the "contact" part of a wooden hit.
void addNoisePuff(Buffer& buf, double startSec, double lengthSec, double amp, double cutoffHz, double decay, Rng& rng) {
    const int start = samples(startSec);
    const int len = samples(lengthSec);
    if (static_cast<int>(buf.size()) < start + len) buf.resize(start + len, 0.0);
    const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate);
    double lp1 = 0.0;
    double lp2 = 0.0;
    const int attack = samples(0.001);
    for (int i = 0; i < len; ++i) {
        const double time = static_cast<double>(i) / kRate;
        lp1 += a * (rng.next() - lp1);
        lp2 += a * (lp1 - lp2);
        double env = std::exp(-decay * time);
        if (i < attack) env *= static_cast<double>(i) / attack;
        const int fromEnd = len - 1 - i;
        if (fromEnd < attack) env *= static_cast<double>(fromEnd) / attack;
        buf[start + i] += amp * env * lp2;
    }
}

void fitLength(Buffer& buf, double seconds) { buf.resize(samples(seconds), 0.0); }

void normalise(Buffer& buf, double peakDb) {
    double peak = 0.0;
    for (double v : buf) peak = std::max(peak, std::abs(v));
    if (peak <= 0.0) return;
    const double gain = dbToGain(peakDb) / peak;
    for (double& v : buf) v *= gain;
}

// Loudness of every sound in LUFS (tools/Loudness.h). A child hears praise at least as loud as any "no":
// the rewards sit highest, the wrong-drop bonk lower, the failed phrase lowest of the effects; taps and
// clicks between them, and the music as a bed under everything.
namespace levels {
constexpr double kReward = -16.0;  // task done, room cleared, coins
constexpr double kError = -21.0;   // wrong drop, wrong answer
constexpr double kFailed = -26.0;  // the room's time ran out
constexpr double kTap = -22.0;     // buttons, tool pick-up, pop-ups, the last seconds' tick
constexpr double kMusic = -23.0;
constexpr double kPeakCeiling = -1.0;  // dBFS; a level that needs more is a design error, not a clip
}  // namespace levels

double peakDb(const Buffer& buf) {
    double peak = 0.0;
    for (double v : buf) peak = std::max(peak, std::abs(v));
    return peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
}

// Scales the clip to `lufs`. Throws when that would push its peak above the ceiling.
void levelTo(Buffer& buf, double lufs, const std::string& name) {
    const double now = tr::loudness::integratedLufs(buf, kRate);
    if (!std::isfinite(now)) throw std::runtime_error(name + ": silent, no loudness to level");
    const double gainDb = lufs - now;
    if (peakDb(buf) + gainDb > levels::kPeakCeiling)
        throw std::runtime_error(name + ": " + std::to_string(lufs) + " LUFS needs a peak above the ceiling");
    const double g = dbToGain(gainDb);
    for (double& v : buf) v *= g;
}

// Fade both ends of the whole clip; cheap insurance against a click if a
// note's tail is cut by fitLength. Done before normalising so the peak holds.
void fadeEnds(Buffer& buf, double seconds) {
    const int n = std::min(samples(seconds), static_cast<int>(buf.size()) / 2);
    for (int i = 0; i < n; ++i) {
        const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * i / n);
        buf[i] *= g;
        buf[buf.size() - 1 - i] *= g;
    }
}

void put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
                       static_cast<char>(v >> 24)};
    out.write(b, 4);
}

bool writeWav(const std::filesystem::path& path, const Buffer& buf) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(buf.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);  // PCM fmt chunk size
    put16(out, 1);   // PCM
    put16(out, 1);   // mono
    put32(out, kRate);
    put32(out, kRate * 2);  // byte rate
    put16(out, 2);          // block align
    put16(out, 16);         // bits per sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (double v : buf) {
        const double clamped = std::clamp(v, -1.0, 1.0);
        const auto s = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
        put16(out, static_cast<std::uint16_t>(s));
    }
    return static_cast<bool>(out);
}

// ---------------------------------------------------------------- timbres

// Pure, round tone for the menu button.
Timbre softBop() {
    Timbre t;
    t.partials = {{1.0, 1.0, 18.0}, {2.0, 0.12, 40.0}};
    t.attack = 0.003;
    t.release = 0.02;
    t.glideFrom = 1.7;
    t.glideTime = 0.018;
    return t;
}

// Wooden block: strongly damped, slightly inharmonic upper partial.
Timbre woodBlock(double decay) {
    Timbre t;
    t.partials = {{1.0, 1.0, decay}, {2.76, 0.35, decay * 2.2}, {5.4, 0.08, decay * 4.0}};
    t.attack = 0.0015;
    t.release = 0.02;
    t.glideFrom = 1.04;
    t.glideTime = 0.01;
    return t;
}

// Marimba-like mallet: fundamental plus the bar's ~4x overtone that dies fast.
Timbre marimba(double decay = 5.0) {
    Timbre t;
    t.partials = {{1.0, 1.0, decay}, {3.99, 0.22, decay * 6.0}, {9.9, 0.03, decay * 12.0}};
    t.attack = 0.004;
    t.release = 0.04;
    return t;
}

// Music-box tine: bright but with a long soft tail.
Timbre musicBox(double decay = 3.5) {
    Timbre t;
    t.partials = {{1.0, 1.0, decay}, {2.0, 0.25, decay * 2.5}, {3.0, 0.08, decay * 4.0}, {5.43, 0.04, decay * 8.0}};
    t.attack = 0.003;
    t.release = 0.05;
    return t;
}

// Small bell for chimes and sparkles.
Timbre bell(double decay = 6.0) {
    Timbre t;
    t.partials = {{1.0, 1.0, decay}, {2.0, 0.35, decay * 1.6}, {3.01, 0.12, decay * 2.5}, {4.17, 0.06, decay * 3.5}};
    t.attack = 0.003;
    t.release = 0.04;
    return t;
}

// Warm "voice" for the level-failed phrase: few harmonics, gentle vibrato.
Timbre warmVoice() {
    Timbre t;
    t.partials = {{1.0, 1.0, 1.2}, {2.0, 0.28, 2.0}, {3.0, 0.09, 3.0}};
    t.attack = 0.03;
    t.release = 0.09;
    t.glideFrom = 1.035;  // each note sighs down slightly onto its pitch
    t.glideTime = 0.09;
    t.vibratoHz = 5.0;
    t.vibratoDepth = 0.006;
    return t;
}

// ---------------------------------------------------------------- effects

Buffer buttonClick() {
    Buffer b;
    addNote(b, 0.0, 0.080, 520.0, 1.0, softBop());
    fitLength(b, 0.080);
    fadeEnds(b, 0.003);
    normalise(b, -6.0);
    return b;
}

Buffer toolClick() {
    Buffer b;
    Rng rng;
    addNote(b, 0.0, 0.090, 1180.0, 1.0, woodBlock(45.0));
    addNoisePuff(b, 0.0, 0.012, 0.25, 2500.0, 300.0, rng);
    fitLength(b, 0.090);
    fadeEnds(b, 0.003);
    normalise(b, -6.0);
    return b;
}

Buffer wrongDrop() {
    Buffer b;
    Timbre t;
    // Two soft, slightly drooping low tones: a friendly "bonk-bonk".
    t.partials = {{1.0, 1.0, 9.0}, {2.0, 0.30, 16.0}, {3.0, 0.08, 25.0}};
    t.attack = 0.006;
    t.release = 0.03;
    t.glideFrom = 1.25;
    t.glideTime = 0.03;
    addNote(b, 0.000, 0.160, midiHz(57), 1.0, t);  // A3
    addNote(b, 0.165, 0.185, midiHz(53), 1.0, t);  // F3
    fitLength(b, 0.350);
    fadeEnds(b, 0.004);
    normalise(b, -6.0);
    return b;
}

Buffer taskCompleted() {
    Buffer b;
    const Timbre t = bell(9.0);
    // C6 - E6 - G6, quick rising major arpeggio.
    addNote(b, 0.000, 0.450, midiHz(84), 0.8, t);
    addNote(b, 0.080, 0.370, midiHz(88), 0.8, t);
    addNote(b, 0.160, 0.290, midiHz(91), 0.9, t);
    fitLength(b, 0.450);
    fadeEnds(b, 0.005);
    normalise(b, -6.0);
    return b;
}

Buffer timeCountdown() {
    Buffer b;
    Rng rng{0xBADC0DEu};
    addNote(b, 0.0, 0.120, 880.0, 1.0, woodBlock(32.0));
    addNoisePuff(b, 0.0, 0.010, 0.15, 1800.0, 350.0, rng);
    fitLength(b, 0.120);
    fadeEnds(b, 0.003);
    normalise(b, -6.0);
    return b;
}

Buffer popup() {
    Buffer b;
    const int len = samples(0.200);
    b.assign(len, 0.0);
    double phase = 0.0;
    for (int i = 0; i < len; ++i) {
        const double x = static_cast<double>(i) / len;
        // Smooth upward sweep, easing out at the top.
        const double f = 320.0 + 640.0 * (1.0 - (1.0 - x) * (1.0 - x));
        // Bubble-shaped envelope: swell quickly, melt away.
        const double env = std::sin(std::numbers::pi * std::pow(x, 0.6));
        b[i] = env * (std::sin(phase) + 0.15 * std::sin(2.0 * phase));
        phase += kTwoPi * f / kRate;
    }
    fadeEnds(b, 0.004);
    normalise(b, -6.0);
    return b;
}

Buffer levelCleared() {
    Buffer b;
    const Timbre lead = bell(4.0);
    const Timbre mallet = marimba(3.0);
    // Rising C major arpeggio, then a ringing chord on top.
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.11 * i;
        addNote(b, at, 1.5 - at, midiHz(notes[i]), 0.7, lead);
        addNote(b, at, 0.4, midiHz(notes[i] - 12), 0.35, mallet);
    }
    const double chordAt = 0.50;
    for (double n : {84.0, 88.0, 91.0}) addNote(b, chordAt, 1.5 - chordAt, midiHz(n), 0.45, bell(2.6));
    addNote(b, chordAt, 1.0, midiHz(48), 0.5, marimba(2.0));

    // Sparkle: tiny high pings scattered over the chord.
    Rng rng{0x5EED1u};
    // Kept below ~3.2 kHz with few partials: glittery, not piercing.
    Timbre sparkle;
    sparkle.partials = {{1.0, 1.0, 16.0}, {2.0, 0.12, 30.0}};
    sparkle.attack = 0.002;
    sparkle.release = 0.03;
    const double sparkleNotes[] = {96, 100, 103, 98, 101, 96, 103, 100};
    double at = 0.55;
    for (double n : sparkleNotes) {
        addNote(b, at, 0.25, midiHz(n), 0.14, sparkle);
        at += 0.08 + 0.04 * (rng.next() * 0.5 + 0.5);
    }
    fitLength(b, 1.5);
    fadeEnds(b, 0.04);
    normalise(b, -6.0);
    return b;
}

Buffer levelFailed() {
    Buffer b;
    const Timbre v = warmVoice();
    // E4 - D4 - C4: a gentle "aww" that still lands on the home chord.
    addNote(b, 0.00, 0.34, midiHz(64), 0.8, v);
    addNote(b, 0.30, 0.34, midiHz(62), 0.8, v);
    addNote(b, 0.60, 0.60, midiHz(60), 0.9, v);
    // Soft major-third bed under the last note keeps it kind, not sad.
    addNote(b, 0.60, 0.60, midiHz(48), 0.35, marimba(2.5));
    addNote(b, 0.60, 0.60, midiHz(55), 0.25, marimba(2.5));
    fitLength(b, 1.2);
    fadeEnds(b, 0.03);
    normalise(b, -6.0);
    return b;
}

// ---------------------------------------------------------------- music

struct Note {
    double beat;    // start, in beats from the top of the loop
    double length;  // in beats
    double midi;
};

// Renders a loop whose length is an exact number of beats. Notes are clipped
// to end a little before the loop point so the file ends in true silence and
// the join back to the start is seamless.
void renderPart(Buffer& buf, const std::vector<Note>& notes, double bpm, double totalBeats, double amp, const Timbre& t) {
    const double beatSec = 60.0 / bpm;
    const double endSec = totalBeats * beatSec - 0.01;
    for (const Note& n : notes) {
        const double start = n.beat * beatSec;
        const double len = std::min(n.length * beatSec, endSec - start);
        if (len > 0.0) addNote(buf, start, len, midiHz(n.midi), amp, t);
    }
}

// Menu: a calm music-box waltz in C major, 100 BPM, 8 bars of 3/4.
Buffer menuMusic() {
    constexpr double bpm = 100.0;
    constexpr double beats = 24.0;
    // clang-format off
    const std::vector<Note> melody = {
        {0, 1, 76}, {1, 1, 79}, {2, 1, 84},   // C
        {3, 2, 83}, {5, 1, 79},               // G
        {6, 1, 81}, {7, 1, 84}, {8, 1, 81},   // Am
        {9, 2, 77}, {11, 1, 81},              // F
        {12, 1, 79}, {13, 1, 76}, {14, 1, 72},// C
        {15, 2, 84}, {17, 1, 81},             // F
        {18, 1, 79}, {19, 1, 77}, {20, 1, 74},// G
        {21, 2, 72},                          // C
    };
    // clang-format on
    const double roots[] = {48, 43, 45, 41, 48, 41, 43, 48};  // C G Am F C F G C
    const double thirds[] = {64, 62, 64, 65, 64, 65, 62, 64};
    const double fifths[] = {67, 67, 69, 69, 67, 69, 67, 67};
    std::vector<Note> bass;
    std::vector<Note> chords;
    for (int bar = 0; bar < 8; ++bar) {
        const double b0 = bar * 3.0;
        bass.push_back({b0, bar == 7 ? 2.0 : 3.0, roots[bar]});
        for (double off : {1.0, 2.0}) {
            if (bar == 7 && off == 2.0) break;  // leave the last beat clear for the loop
            chords.push_back({b0 + off, 1.0, thirds[bar] - 12});
            chords.push_back({b0 + off, 1.0, fifths[bar] - 12});
        }
    }

    Buffer b;
    renderPart(b, melody, bpm, beats, 0.55, musicBox(2.8));
    renderPart(b, bass, bpm, beats, 0.55, marimba(2.2));
    renderPart(b, chords, bpm, beats, 0.16, marimba(5.0));
    fitLength(b, beats * 60.0 / bpm);
    fadeEnds(b, 0.002);
    normalise(b, -6.0);
    return b;
}

// Gameplay: a bouncier marimba tune in G major, 126 BPM, 8 bars of 4/4.
Buffer gameplayMusic() {
    constexpr double bpm = 126.0;
    constexpr double beats = 32.0;
    // clang-format off
    const std::vector<Note> melody = {
        {0, .5, 67}, {.5, .5, 71}, {1, 1, 74}, {2, .5, 71}, {2.5, .5, 74}, {3, 1, 79},       // G
        {4, 1, 76}, {5, .5, 72}, {5.5, .5, 76}, {6, 1, 79}, {7, 1, 76},                      // C
        {8, .5, 74}, {8.5, .5, 71}, {9, .5, 74}, {9.5, .5, 71}, {10, 1, 67}, {11, 1, 71},    // G
        {12, 1, 69}, {13, .5, 66}, {13.5, .5, 69}, {14, 2, 74},                              // D
        {16, .5, 67}, {16.5, .5, 71}, {17, 1, 74}, {18, .5, 79}, {18.5, .5, 78}, {19, 1, 79},// G
        {20, .5, 76}, {20.5, .5, 79}, {21, .5, 76}, {21.5, .5, 72}, {22, 1, 76}, {23, 1, 79},// C
        {24, 1, 78}, {25, .5, 76}, {25.5, .5, 74}, {26, 1, 69}, {27, 1, 72},                 // D
        {28, 1, 71}, {29, 2, 67},                                                            // G
    };
    // clang-format on
    const double roots[] = {43, 48, 43, 50, 43, 48, 50, 43};  // G C G D G C D G
    const double fifthsUp[] = {7, 7, 7, 7, 7, 7, 7, 7};
    const double chordLow[] = {59, 60, 59, 57, 59, 60, 57, 59};
    const double chordHigh[] = {62, 64, 62, 62, 62, 64, 62, 62};
    std::vector<Note> bass;
    std::vector<Note> chords;
    for (int bar = 0; bar < 8; ++bar) {
        const double b0 = bar * 4.0;
        bass.push_back({b0, 1.5, roots[bar]});
        if (bar < 7) {
            bass.push_back({b0 + 2.0, 1.5, roots[bar] + fifthsUp[bar]});
        } else {
            bass.push_back({b0 + 2.0, 1.0, roots[bar]});
        }
        for (double off : {1.0, 3.0}) {
            if (bar == 7 && off == 3.0) break;  // last beat stays clear for the loop
            chords.push_back({b0 + off, 0.5, chordLow[bar]});
            chords.push_back({b0 + off, 0.5, chordHigh[bar]});
        }
    }
    // A few music-box answers between melody phrases.
    const std::vector<Note> echoes = {{14.5, .5, 86}, {15, .5, 90}, {15.5, .5, 93}, {30, .5, 83}, {30.5, .5, 86}};

    Buffer b;
    renderPart(b, melody, bpm, beats, 0.55, marimba(4.0));
    renderPart(b, bass, bpm, beats, 0.5, marimba(3.0));
    renderPart(b, chords, bpm, beats, 0.14, marimba(9.0));
    renderPart(b, echoes, bpm, beats, 0.14, musicBox(6.0));
    fitLength(b, beats * 60.0 / bpm);
    fadeEnds(b, 0.002);
    normalise(b, -10.0);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path outDir = argc > 1 ? argv[1] : ".";
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);

    struct Sound {
        const char* name;
        std::function<Buffer()> make;
        double lufs;
    };
    const std::vector<Sound> sounds = {
        {"button_click.wav", buttonClick, levels::kTap},
        {"tool_click.wav", toolClick, levels::kTap},
        {"error.wav", wrongDrop, levels::kError},
        {"task_completed.wav", taskCompleted, levels::kReward},
        {"time_countdown.wav", timeCountdown, levels::kTap},
        {"popup.wav", popup, levels::kTap},
        {"level_cleared.wav", levelCleared, levels::kReward},
        {"level_failed.wav", levelFailed, levels::kFailed},
        {"menu_music.wav", menuMusic, levels::kMusic},
        {"gameplay_music.wav", gameplayMusic, levels::kMusic},
    };

    int failures = 0;
    for (const Sound& sound : sounds) {
        Buffer buf = sound.make();
        const auto path = outDir / sound.name;
        try {
            levelTo(buf, sound.lufs, sound.name);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
            continue;
        }
        if (writeWav(path, buf)) {
            std::printf("%-20s %7.3f s %7.1f LUFS  peak %6.1f dBFS\n", sound.name, static_cast<double>(buf.size()) / kRate,
                        tr::loudness::integratedLufs(buf, kRate), peakDb(buf));
        } else {
            std::fprintf(stderr, "could not write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
