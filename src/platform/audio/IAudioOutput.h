#pragma once
// What the window layer implements to make sound: the audio system tells it which voices start,
// stop and change volume. Volumes here are the source's own; the global volume comes separately
// through SetMasterVolume (the engine's audioVolume, pushed every frame). Headless runs have no
// output: the audio system only keeps time and records events.
#include <memory>

#include "platform/Math.h"

namespace bl {

class AudioClip;

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // position: the world position of a spatial sound, null for a plain one.
    virtual void Play(int voice, std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                      const Vec3* position) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
};

}  // namespace bl
