#include "render/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include "platform/audio/AudioClip.h"

namespace bl {

namespace {

// ALSA reports a missing card through its library-wide error handler, which prints to stderr.
// SDL loads the same library, so a silent handler set here applies to SDL's calls too.
// The browser has no ALSA and no loadable libraries: nothing to quieten there.
#ifndef __EMSCRIPTEN__
void SilentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietenAlsa() {
#ifndef __EMSCRIPTEN__
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&SilentAlsaHandler);
    // The library stays loaded for the program's life: SDL uses it, and the handler lives in it.
#endif
}

}  // namespace

AudioMixer::~AudioMixer() { close(); }

bool AudioMixer::open() {
    if (device_) return true;
    QuietenAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioMixer::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) return false;
    rate_ = have.freq > 0 ? have.freq : 48000;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioMixer::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void AudioMixer::lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}

void AudioMixer::unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioMixer::play(int id, std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                      const Vec3* position) {
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return;
    Voice v{id, std::move(clip), 0, Clamp01(volume), pitch > 0 ? pitch : 0, loop, position != nullptr,
            position ? *position : Vec3{}};
    lock();
    // At most kMaxVoices at once: the oldest one-shot makes room. Without a device nothing mixes
    // the voices away, so this also keeps a silent run's list from growing with every sound.
    if (voices_.size() >= kMaxVoices) {
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return !x.loop; });
        if (oldest != voices_.end()) voices_.erase(oldest);
    }
    if (voices_.size() < kMaxVoices) voices_.push_back(std::move(v));
    unlock();
}

void AudioMixer::stop(int id) {
    lock();
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
                  voices_.end());
    unlock();
}

void AudioMixer::setVolume(int id, float volume) {
    lock();
    for (Voice& v : voices_)
        if (v.id == id) v.volume = Clamp01(volume);
    unlock();
}

void AudioMixer::setPitch(int id, float pitch) {
    lock();
    for (Voice& v : voices_)
        if (v.id == id) v.pitch = pitch > 0 ? pitch : 0;
    unlock();
}

void AudioMixer::setMasterVolume(float v) {
    lock();
    master_ = std::max(0.0f, v);
    unlock();
}

void AudioMixer::setMuted(bool m) {
    lock();
    muted_ = m;
    unlock();
}

void AudioMixer::setListener(Vec3 position, Vec3 right) {
    lock();
    listener_ = position;
    right_ = right.normalized();
    unlock();
}

size_t AudioMixer::voices() const {
    lock();
    size_t n = voices_.size();
    unlock();
    return n;
}

void AudioMixer::SpatialGains(Vec3 position, Vec3 listener, Vec3 right, float& l, float& r) {
    Vec3 d = position - listener;
    float dist = d.magnitude();
    float att = dist <= kNearDistance ? 1.0f : kNearDistance / dist;
    float pan = dist > 1e-4f ? Clamp(Dot(d / dist, right.normalized()), -1.0f, 1.0f) * 0.8f : 0.0f;
    float a = (pan + 1) * 0.25f * kPi;  // 0 .. pi/2
    l = std::cos(a) * std::sqrt(2.0f) * att;
    r = std::sin(a) * std::sqrt(2.0f) * att;
}

void AudioMixer::mix(float* out, int frames) {
    const float master = muted_ ? 0.0f : master_;
    for (size_t vi = 0; vi < voices_.size();) {
        Voice& v = voices_[vi];
        const std::vector<float>& s = v.clip->samples;
        const double step = static_cast<double>(v.pitch) * v.clip->sampleRate / rate_;
        float gl = 1, gr = 1;
        if (v.spatial) SpatialGains(v.position, listener_, right_, gl, gr);
        gl *= v.volume * master;
        gr *= v.volume * master;
        bool ended = step <= 0;
        for (int f = 0; f < frames && !ended; ++f) {
            size_t i = static_cast<size_t>(v.pos);
            if (i >= s.size()) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                v.pos = std::fmod(v.pos, static_cast<double>(s.size()));
                i = static_cast<size_t>(v.pos);
            }
            float frac = static_cast<float>(v.pos - static_cast<double>(i));
            float a = s[i], b = (i + 1 < s.size()) ? s[i + 1] : (v.loop ? s[0] : 0.0f);
            float x = a + (b - a) * frac;
            out[f * 2] += x * gl;
            out[f * 2 + 1] += x * gr;
            v.pos += step;
        }
        if (ended || (!v.loop && static_cast<size_t>(v.pos) >= s.size()))
            voices_.erase(voices_.begin() + static_cast<long>(vi));
        else
            ++vi;
    }
}

void AudioMixer::render(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    mix(out, frames);
    float peak = 0;
    for (int i = 0; i < frames * 2; ++i) peak = std::max(peak, std::fabs(out[i]));
    // The gain a block needs to stay under the ceiling: taken at once when lower, recovered
    // gradually (exponentially over the release time) when the sound gets quieter.
    const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
    const float recover = 1.0f - std::exp(-1.0f / (kLimiterRelease * static_cast<float>(rate_)));
    float g = std::min(gain_, need);
    for (int f = 0; f < frames; ++f) {
        if (g < need) g = std::min(need, g + (1.0f - g) * recover);
        for (int c = 0; c < 2; ++c) {
            float& x = out[f * 2 + c];
            x = std::clamp(x * g, -1.0f, 1.0f);  // a last guard; the gain alone keeps x under the ceiling
        }
    }
    gain_ = g;
}

void AudioMixer::Callback(void* self, Uint8* stream, int len) {
    auto* m = static_cast<AudioMixer*>(self);
    m->render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * 2));
}

}  // namespace bl
