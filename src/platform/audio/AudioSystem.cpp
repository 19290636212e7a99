/*
 * Keeps a list of running voices and mirrors it to an optional output. Voices are timed here, not
 * by the output, so they end on schedule without one. AudioSource starts and stops voices by id,
 * and PostLateFrame retires them and reports back to the source.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/Engine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace bl {

int AudioSystem::start(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                       AudioSource* source, const Vec3* position) {
    int id = nextId_++;
    // Must come before the clip is moved into the voice. The clip must not be null, as its length
    // is read each frame.
    if (output_) output_->Play(id, clip, volume, pitch, loop, position);
    voices_.push_back(Voice{id, std::move(clip), volume, pitch, loop, source != nullptr, Ref<AudioSource>(source)});
    return id;
}

void AudioSystem::stop(int voice) {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].id == voice) {
            if (output_) output_->Stop(voice);
            voices_.erase(voices_.begin() + static_cast<long>(i));
            return;
        }
}

bool AudioSystem::playing(int voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice) return true;
    return false;
}

void AudioSystem::PostLateFrame(Engine& engine, float) {
    if (output_) output_->SetMasterVolume(engine.audioVolume());
    const double dt = engine.unscaledDeltaTime();
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        AudioSource* src = v.source.get();
        // A source that was destroyed or now holds another voice no longer owns this one.
        bool gone = v.owned && (!src || src->voice_ != v.id);
        // Pitch scales the time: at pitch 2 a 1 s clip ends after 0.5 s. At zero or below it
        // stands still.
        v.elapsed += dt * (v.pitch > 0 ? v.pitch : 0);
        bool ended = !v.loop && v.elapsed >= v.clip->length();
        if (gone || ended) {
            if (output_) output_->Stop(v.id);
            // Clears the source only if it still refers to this voice, or a newer one would be
            // lost.
            if (src && src->voice_ == v.id) {
                src->voice_ = -1;
                src->playing_ = false;
            }
            voices_.erase(voices_.begin() + static_cast<long>(i));
            continue;
        }
        if (output_ && src && Clamp01(src->volume) != v.volume) {
            v.volume = Clamp01(src->volume);
            output_->SetVolume(v.id, v.volume);
        }
        ++i;
    }
}

}  // namespace bl
