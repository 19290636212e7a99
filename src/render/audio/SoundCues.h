#pragma once
// The window's own sounds, synthesised in code when the window opens (nothing is read from disk
// or downloaded): a delivery chime that rises a step of the major scale with each passenger let
// out in one ring visit, a coin, a win fanfare, a lose sting, a button click, a looping engine
// whose pitch and loudness follow the bus's speed, quiet background music, a metal thud for
// every hit the bus takes and a rising all-clear when the car wash shakes off the police. They play through
// the window's mixer, so the sound setting (the mixer's mute) silences them with everything
// else; the music setting stops only the music.
#include <array>
#include <memory>

#include "render/audio/GameSignals.h"

namespace bl {

class AudioClip;
class AudioMixer;

class SoundCues {
public:
    enum Cue { Chime, Coin, Fanfare, Sting, Click, EngineLoop, Music, Hit, PoliceLost, kCueCount };
    static constexpr int kRate = 22050;
    // Mixer voices of the cues; the engine's audio system numbers its own voices from 0 up.
    static constexpr int kEngineVoice = -1, kMusicVoice = -2, kOneShotVoice = -3;
    static constexpr float kVisitGap = 0.6f;  // seconds without a delivery that end a visit
    static constexpr float kMusicVolume = 0.12f;

    SoundCues();
    const std::shared_ptr<const AudioClip>& clip(Cue c) const { return clips_[static_cast<size_t>(c)]; }
    // The samples of a cue at a sample rate (peak below 0.9; the loops repeat without a seam).
    static std::shared_ptr<AudioClip> Synthesize(Cue c, int rate);
    // The chime's pitch for the k-th delivery of a visit (k from 0): up the major scale, two
    // octaves at most.
    static float ChimePitch(int k);
    // The engine loop's pitch and volume at a speed in units per second.
    static void EngineSound(float speed, float& pitch, float& volume);

    // Reacts to one engine frame of dt seconds: chimes, fanfare, sting, clicks, hits, the
    // all-clear, the engine.
    void update(const GameSignals::Changes& c, const GameSignals::State& s, float dt, AudioMixer& mixer);
    // Music on or off (the setting), started once the mixer is there.
    void setMusic(bool on, AudioMixer& mixer);
    void play(Cue c, AudioMixer& mixer, float volume = 1, float pitch = 1);
    // While the window is paused the engine falls silent (the music plays on).
    void setPaused(bool paused, AudioMixer& mixer);

    int visitCount() const { return visit_; }

private:
    std::array<std::shared_ptr<const AudioClip>, kCueCount> clips_;
    int visit_ = 0;           // deliveries in the current ring visit
    unsigned hitCount_ = 0;   // hits heard so far (turns their pitch)
    float sinceDelivery_ = 1e9f;
    bool engineOn_ = false, musicOn_ = false, paused_ = false;
    float enginePitch_ = 1, engineVolume_ = 0;
};

}  // namespace bl
