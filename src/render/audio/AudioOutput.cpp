/*
 * Each call goes straight to the shared mixer, which rejects unusable clips, bounds the volumes
 * and takes the audio lock, so nothing is checked or stored here.
 */
#include "render/audio/AudioOutput.h"

namespace bl {

void AudioOutput::Play(int voice, std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                       const Vec3* position) {
    mixer_->play(voice, std::move(clip), volume, pitch, loop, position);
}

void AudioOutput::Stop(int voice) { mixer_->stop(voice); }

void AudioOutput::SetVolume(int voice, float volume) { mixer_->setVolume(voice, volume); }

void AudioOutput::SetMasterVolume(float volume) { mixer_->setMasterVolume(volume); }

}  // namespace bl
