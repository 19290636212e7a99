/*
 * Connects a component to the voices of AudioSystem. Play asks the system for a voice and keeps
 * its id in voice_, Stop gives it up, and the system itself clears voice_ and playing_ once the
 * clip has ended. The enable, disable and destroy hooks only call these two.
 */
#include "platform/audio/AudioSource.h"

#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"

namespace bl {

void AudioSource::Play() {
    // Without a clip, a voice already playing is left alone.
    if (!clip) return;
    auto& sys = engine().systemOrCreate<AudioSystem>();
    if (voice_ >= 0) sys.stop(voice_);
    float v = Clamp01(volume);
    voice_ = sys.start(clip, v, pitch, loop, this, nullptr);
    playing_ = true;
    engine().recordFields("sound", {{"clip", clip->resourceName},
                                    {"source", name()},
                                    {"volume", v * engine().audioVolume()},
                                    {"loop", loop}});
}

void AudioSource::Stop() {
    if (voice_ >= 0)
        if (auto* sys = engine().system<AudioSystem>()) sys->stop(voice_);
    voice_ = -1;
    playing_ = false;
}

// The flag falls in Stop or in AudioSystem::PostLateFrame, so it stays true until that phase even
// if the clip has just run out.
bool AudioSource::isPlaying() const { return playing_; }

void AudioSource::PlayClipAtPoint(Engine& engine, const std::shared_ptr<AudioClip>& clip, Vec3 position, float volume) {
    if (!clip) return;
    float v = Clamp01(volume);
    // The voice id is dropped, so the sound simply runs to its end.
    engine.systemOrCreate<AudioSystem>().start(clip, v, 1, false, nullptr, &position);
    engine.recordFields("sound", {{"clip", clip->resourceName},
                                  {"position", position},
                                  {"volume", v * engine.audioVolume()}});
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnEnable", &AudioSource::playOnEnable)
        .hidden("playing", &AudioSource::playing_);
}

BL_REGISTER(AudioSource)

}  // namespace bl
