#pragma once
// The audio system's output in a window: forwards voices to the mixer, whose lifetime the
// window owns (the engine's audio system owns this adapter).
#include <memory>

#include "platform/audio/IAudioOutput.h"
#include "render/audio/AudioMixer.h"

namespace bl {

class AudioOutput : public IAudioOutput {
public:
    explicit AudioOutput(std::shared_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}
    void Play(int voice, std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
              const Vec3* position) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    void SetMasterVolume(float volume) override;

private:
    std::shared_ptr<AudioMixer> mixer_;
};

}  // namespace bl
