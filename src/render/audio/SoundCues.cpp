/*
 * Builds the window's sounds from sine waves and noise when a SoundCues is constructed, then
 * decides each frame which of them to hand to the mixer. The builders return mono samples scaled
 * to a chosen peak, and Synthesize wraps them in clips. update takes what GameSignals::poll
 * yields: changes start one-shots, while the state drives the looping engine voice. Engine and
 * music each keep an on flag, because the mixer's play does not replace a voice that has the same
 * id.
 */
#include "render/audio/SoundCues.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "render/audio/AudioMixer.h"

namespace bl {

namespace {

constexpr float kTau = 6.28318530718f;

float NoteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

// A plucked or blown note added into `out` from `start` seconds: a few harmonics with an
// attack and an exponential decay (`decay` seconds to fall to about a third).
void AddNote(std::vector<float>& out, int rate, float start, float length, float hz, float volume, float decay,
             const std::vector<float>& harmonics, float attack = 0.005f) {
    const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
    const size_t n = static_cast<size_t>(length * static_cast<float>(rate));
    // The buffer only grows here and samples are added rather than stored, so notes may overlap
    // and may be written in any order.
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    const float release = std::min(0.03f, length * 0.3f);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        float env = std::exp(-t / decay);
        if (t < attack) env *= t / attack;
        if (t > length - release) env *= std::max(0.0f, (length - t) / release);
        float x = 0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            x += harmonics[h] * std::sin(kTau * hz * static_cast<float>(h + 1) * t);
        out[first + i] += x * env * volume;
    }
}

// Scales the samples so that their peak is `peak`.
void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float x : s) m = std::max(m, std::fabs(x));
    // An empty or silent buffer is left as it is, since scaling would divide by zero. Otherwise a
    // peak of 1.5 with a target of 0.6 scales by 0.4.
    if (m <= 0) return;
    for (float& x : s) x *= peak / m;
}

std::vector<float> MakeChime(int rate) {
    std::vector<float> s;
    AddNote(s, rate, 0, 0.45f, NoteHz(12), 1, 0.16f, {1, 0.35f, 0.12f});  // A5, bell-like
    Normalise(s, 0.6f);
    return s;
}

std::vector<float> MakeCoin(int rate) {
    std::vector<float> s;
    AddNote(s, rate, 0, 0.07f, NoteHz(14), 1, 0.2f, {1, 0, 0.3f});  // B5
    AddNote(s, rate, 0.07f, 0.28f, NoteHz(19), 1, 0.1f, {1, 0, 0.3f});  // E6
    Normalise(s, 0.55f);
    return s;
}

std::vector<float> MakeFanfare(int rate) {
    std::vector<float> s;
    const std::vector<float> brass{1, 0.5f, 0.33f, 0.2f, 0.1f};
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 3; ++i) AddNote(s, rate, 0.13f * static_cast<float>(i), 0.16f, NoteHz(notes[i]), 0.8f, 0.4f, brass, 0.01f);
    AddNote(s, rate, 0.39f, 0.75f, NoteHz(notes[3]), 1, 0.6f, brass, 0.01f);
    AddNote(s, rate, 0.39f, 0.75f, NoteHz(notes[1] + 12), 0.5f, 0.6f, brass, 0.01f);
    Normalise(s, 0.7f);
    return s;
}

std::vector<float> MakeSting(int rate) {
    std::vector<float> s;
    const std::vector<float> horn{1, 0.6f, 0.3f, 0.15f};
    const int notes[] = {-2, -3, -4};  // G4 F#4 F4, falling
    for (int i = 0; i < 3; ++i) AddNote(s, rate, 0.28f * static_cast<float>(i), 0.3f, NoteHz(notes[i]), 0.8f, 0.5f, horn, 0.02f);
    // The last note sags and wobbles.
    const size_t first = static_cast<size_t>(0.84f * static_cast<float>(rate)), n = static_cast<size_t>(0.8f * static_cast<float>(rate));
    s.resize(first + n, 0.0f);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float hz = NoteHz(-5) * (1 - 0.03f * t) * (1 + 0.012f * std::sin(kTau * 6 * t));
        // The frequency changes from sample to sample, so the phase is summed step by step;
        // multiplying the current frequency by t would bend the pitch further than the formula
        // above says.
        phase += kTau * hz / static_cast<float>(rate);
        const float env = std::min(1.0f, t / 0.02f) * std::max(0.0f, 1 - t / 0.8f);
        float x = 0;
        for (size_t h = 0; h < horn.size(); ++h) x += horn[h] * std::sin(phase * static_cast<float>(h + 1));
        s[first + i] += x * env * 0.8f;
    }
    Normalise(s, 0.65f);
    return s;
}

std::vector<float> MakeClick(int rate) {
    std::vector<float> s(static_cast<size_t>(0.03f * static_cast<float>(rate)), 0.0f);
    uint32_t noise = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Unsigned arithmetic wraps at 32 bits by definition, and the fixed seed makes the click
        // the same on every run. The top 24 bits fit a float exactly and map to -1 up to just
        // below 1.
        noise = noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2 - 1;
        s[i] = (0.6f * std::sin(kTau * 1800 * t) + 0.4f * n) * std::exp(-t / 0.006f);
    }
    Normalise(s, 0.45f);
    return s;
}

// One second that repeats without a seam: every component has a whole number of cycles in it.
std::vector<float> EngineHum(int rate) {
    std::vector<float> s(static_cast<size_t>(rate), 0.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float chug = 0.75f + 0.25f * std::sin(kTau * 12 * t);  // the cylinders' beat
        float x = 0;
        const float amp[] = {1, 0.7f, 0.45f, 0.3f, 0.2f, 0.12f};
        // The added h only shifts each partial's starting phase, so the loop still joins; a base
        // of 55.5 Hz would end half a cycle off and click at the seam.
        for (int h = 0; h < 6; ++h) x += amp[h] * std::sin(kTau * 55.0f * static_cast<float>(h + 1) * t + static_cast<float>(h));
        s[i] = x * chug;
    }
    Normalise(s, 0.5f);
    return s;
}

// Eight seconds of soft chords and a plucked arpeggio (C, A minor, F, G), looping.
std::vector<float> Tune(int rate) {
    const float bar = 2.0f;
    std::vector<float> s(static_cast<size_t>(4 * bar * static_cast<float>(rate)), 0.0f);
    const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const std::vector<float> pad{1, 0.25f, 0.08f};
    const std::vector<float> pluck{1, 0.4f, 0.2f, 0.1f};
    for (int b = 0; b < 4; ++b) {
        const float t0 = bar * static_cast<float>(b);
        // Notes of a bar stop by t0 + bar with their release fading to zero, so no tail has to
        // wrap from the loop's end to its start.
        for (int n : chords[b]) AddNote(s, rate, t0, bar, NoteHz(n), 0.25f, 3.0f, pad, 0.3f);
        AddNote(s, rate, t0, bar, NoteHz(chords[b][0] - 12), 0.35f, 1.5f, pad, 0.05f);  // bass
        for (int k = 0; k < 8; ++k) {
            // Steps 0 to 2 climb the chord, 3 to 5 repeat it an octave higher, and 6 and 7 drop
            // back, all an octave above the pad. For the first chord n runs 3, 7, 10, 15, 19, 22,
            // 3, 7.
            const int n = chords[b][k % 3] + (k >= 3 && k < 6 ? 12 : 0) + 12;
            AddNote(s, rate, t0 + 0.25f * static_cast<float>(k), 0.25f, NoteHz(n), 0.3f, 0.12f, pluck);
        }
    }
    s.resize(static_cast<size_t>(4 * bar * static_cast<float>(rate)));  // notes end by the loop's end
    Normalise(s, 0.6f);
    return s;
}

// A hit on the bus: a low thud with a short metallic ring over it, a fifth of a second.
std::vector<float> MakeHit(int rate) {
    std::vector<float> s(static_cast<size_t>(0.22f * static_cast<float>(rate)), 0.0f);
    uint32_t noise = 777;
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        noise = noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2 - 1;
        // From 140 Hz to about 83 Hz at the clip's end, with the phase summed as in MakeSting; the
        // ring's frequencies are fixed, so it can use t directly.
        phase += kTau * (140.0f - 260.0f * t) / static_cast<float>(rate);  // the thud falls in pitch
        const float thud = std::sin(phase) * std::exp(-t / 0.05f);
        const float ring = (std::sin(kTau * 1320 * t) + 0.6f * std::sin(kTau * 2090 * t)) * std::exp(-t / 0.035f);
        s[i] = thud + 0.35f * ring + 0.5f * n * std::exp(-t / 0.01f);
    }
    Normalise(s, 0.8f);
    return s;
}

// The police shaken off: a quick rising run of three notes, then the top note held.
std::vector<float> MakePoliceLost(int rate) {
    std::vector<float> s;
    const std::vector<float> bell{1, 0.4f, 0.15f};
    const int notes[] = {5, 9, 12, 17};  // D5 F#5 A5 D6
    for (int i = 0; i < 3; ++i) AddNote(s, rate, 0.09f * static_cast<float>(i), 0.12f, NoteHz(notes[i]), 0.8f, 0.2f, bell);
    AddNote(s, rate, 0.27f, 0.6f, NoteHz(notes[3]), 1, 0.3f, bell);
    Normalise(s, 0.6f);
    return s;
}

}  // namespace

std::shared_ptr<AudioClip> SoundCues::Synthesize(Cue c, int rate) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    // Indexed by the cue's value, so the order must follow the enum, and a new cue needs a name
    // here as well as a case below. c has to be a real cue: kCueCount has no entry.
    static const char* const names[kCueCount] = {"cue:chime", "cue:coin", "cue:fanfare", "cue:sting",
                                                  "cue:click", "cue:engine", "cue:music", "cue:hit",
                                                  "cue:police-lost"};
    clip->resourceName = names[c];
    switch (c) {
        case Chime: clip->samples = MakeChime(rate); break;
        case Coin: clip->samples = MakeCoin(rate); break;
        case Fanfare: clip->samples = MakeFanfare(rate); break;
        case Sting: clip->samples = MakeSting(rate); break;
        case Click: clip->samples = MakeClick(rate); break;
        case EngineLoop: clip->samples = EngineHum(rate); break;
        case Music: clip->samples = Tune(rate); break;
        case Hit: clip->samples = MakeHit(rate); break;
        case PoliceLost: clip->samples = MakePoliceLost(rate); break;
        case kCueCount: break;
    }
    return clip;
}

SoundCues::SoundCues() {
    for (int c = 0; c < kCueCount; ++c) clips_[static_cast<size_t>(c)] = Synthesize(static_cast<Cue>(c), kRate);
}

// Turns the number of earlier deliveries in a visit into a playback rate that climbs a major scale
// over two octaves: k = 0 gives 1, 7 gives 2, and 14 or more stays at 4. A faster rate also
// shortens the chime.
float SoundCues::ChimePitch(int k) {
    static const int steps[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
    const int n = static_cast<int>(sizeof(steps) / sizeof(steps[0]));
    return std::pow(2.0f, static_cast<float>(steps[std::clamp(k, 0, n - 1)]) / 12.0f);
}

// Speed saturates at 15 units per second: 7.5 gives pitch 1.175 and volume 0.2. Standing still
// gives 0.75 and 0.1, the values update starts the engine with.
void SoundCues::EngineSound(float speed, float& pitch, float& volume) {
    const float s = std::clamp(speed / 15.0f, 0.0f, 1.0f);
    pitch = 0.75f + 0.85f * s;
    volume = 0.1f + 0.2f * s;
}

// One-shots share one id. The mixer lets several voices carry it, so they overlap instead of
// cutting each other off, and each is dropped when its samples run out.
void SoundCues::play(Cue c, AudioMixer& mixer, float volume, float pitch) {
    mixer.play(kOneShotVoice, clip(c), volume, pitch, false, nullptr);
}

void SoundCues::update(const GameSignals::Changes& c, const GameSignals::State& s, float dt, AudioMixer& mixer) {
    sinceDelivery_ += dt;
    for (int i = 0; i < c.deliveries; ++i) {
        // Resetting the timer inside the loop keeps several deliveries of one frame in the same
        // visit: three after a long gap play steps 0, 1 and 2 together. A later frame carries on
        // from step 3 unless more than kVisitGap has passed.
        if (sinceDelivery_ > kVisitGap) visit_ = 0;
        play(Chime, mixer, 0.8f, ChimePitch(visit_));
        ++visit_;
        sinceDelivery_ = 0;
    }
    // poll leaves cashGained at zero in a frame with deliveries, so the coin does not start
    // together with their chimes.
    if (c.cashGained > 0) play(Coin, mixer, 0.8f);
    for (int i = 0; i < std::min(c.presses, 2); ++i) play(Click, mixer, 0.7f);
    if (c.won) play(Fanfare, mixer, 0.9f);
    if (c.lost) play(Sting, mixer, 0.9f);
    // Hits: one thud a frame however many landed (a second one would only be louder), pitched a
    // little differently each time so a burst does not drone.
    if (c.hits > 0) {
        static const float pitches[] = {1.0f, 0.92f, 1.07f, 0.96f};
        play(Hit, mixer, 0.9f, pitches[hitCount_++ % 4]);
    }
    if (c.policeLost) play(PoliceLost, mixer, 0.85f);

    // The engine runs while there is a bus and its level has not ended.
    const bool running = s.hasBus && !s.passed && !s.failed;
    if (running && !engineOn_) {
        enginePitch_ = 0.75f;
        engineVolume_ = 0.1f;
        mixer.play(kEngineVoice, clip(EngineLoop), paused_ ? 0.0f : engineVolume_, enginePitch_, true, nullptr);
        engineOn_ = true;
    } else if (!running && engineOn_) {
        mixer.stop(kEngineVoice);
        engineOn_ = false;
    }
    if (engineOn_ && dt > 0) {
        float pitch = 1, volume = 0;
        EngineSound(s.busSpeed, pitch, volume);
        // Depending on dt keeps the easing speed the same at different frame rates; at 60 frames a
        // second k is about 0.105, a tenth of the remaining gap.
        const float k = 1 - std::exp(-dt / 0.15f);  // ease over about 0.15 s (a teleport is no roar)
        enginePitch_ += (pitch - enginePitch_) * k;
        engineVolume_ += (volume - engineVolume_) * k;
        mixer.setPitch(kEngineVoice, enginePitch_);
        // engineVolume_ keeps easing during a pause and only the value sent is zero, so setPaused
        // can restore the current level at once.
        mixer.setVolume(kEngineVoice, paused_ ? 0.0f : engineVolume_);
    }
}

// May be called while the engine is off: the flag is kept, and update then starts the engine
// silent. Music and one-shots are not touched.
void SoundCues::setPaused(bool paused, AudioMixer& mixer) {
    paused_ = paused;
    if (engineOn_) mixer.setVolume(kEngineVoice, paused ? 0.0f : engineVolume_);
}

void SoundCues::setMusic(bool on, AudioMixer& mixer) {
    // A repeated request must do nothing, as a second play would add another copy of the tune
    // under the same id.
    if (on == musicOn_) return;
    musicOn_ = on;
    if (on) mixer.play(kMusicVoice, clip(Music), kMusicVolume, 1, true, nullptr);
    else mixer.stop(kMusicVoice);
}

}  // namespace bl
