#pragma once
// Mixes the game's voices into SDL's audio output: each voice is a clip (mono samples) played at
// its volume and pitch, once or looping; a voice with a world position is panned and attenuated
// from the listener (the camera). The master volume is the engine's global volume, times 0 when
// the player has switched sound off. When no audio device opens (no sound card, or
// SDL_AUDIODRIVER=dummy) the mixer stays silent and everything else works as usual.
//
// Mixed without clipping: after the voices are summed a peak limiter lowers the gain of any block
// that would pass kCeiling (at once) and lets it recover over kLimiterRelease seconds, so the
// output's peak never exceeds full scale however many sounds play together.
//
// Without a sound card SDL's ALSA back end would print its library's errors on every start; the
// mixer quietens ALSA's error handler before opening a device (the caller notes the silence once).
//
// The device pulls samples on SDL's audio thread; every change takes SDL's audio lock.
#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/Math.h"

namespace bl {

class AudioClip;

class AudioMixer {
public:
    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Opens the default output device; false (and silent from then on) when there is none.
    bool open();
    void close();
    bool hasDevice() const { return device_ != 0; }
    int sampleRate() const { return rate_; }

    void play(int voice, std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop, const Vec3* position);
    void stop(int voice);
    void setVolume(int voice, float volume);
    void setPitch(int voice, float pitch);
    void setMasterVolume(float v);
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    // Where the listener is and which way is its right (for panning).
    void setListener(Vec3 position, Vec3 right);
    size_t voices() const;

    // Adds `frames` stereo frames (interleaved left, right) of every voice into out, advancing
    // them; the device's callback uses it, tests call it directly.
    void mix(float* out, int frames);
    // Left and right gains of a sound at `position` for a listener (constant-power pan, distance
    // attenuation: full within kNearDistance, then falling as kNearDistance / distance).
    // What the device plays: out (frames stereo frames) cleared, every voice mixed in, then the
    // limiter applied; every sample ends within [-1, 1].
    void render(float* out, int frames);
    static constexpr float kCeiling = 0.98f;
    static constexpr size_t kMaxVoices = 64;
    static constexpr float kLimiterRelease = 0.25f;
    float limiterGain() const { return gain_; }
    static void SpatialGains(Vec3 position, Vec3 listener, Vec3 right, float& left, float& rightGain);
    static constexpr float kNearDistance = 25.0f;

private:
    struct Voice {
        int id;
        std::shared_ptr<const AudioClip> clip;
        double pos = 0;  // in clip samples
        float volume, pitch;
        bool loop;
        bool spatial;
        Vec3 position;
    };
    static void Callback(void* self, Uint8* stream, int len);
    void lock() const;
    void unlock() const;

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 48000;
    std::vector<Voice> voices_;
    float master_ = 1;
    bool muted_ = false;
    Vec3 listener_, right_{1, 0, 0};
    float gain_ = 1;  // the limiter's gain, 1 when nothing is loud
};

}  // namespace bl
