#pragma once
// Keeps the voices that are playing: each has a clip, a volume and a pitch, loops or ends after
// the clip's length (in unscaled time: sound is not slowed by the time scale), and belongs to an
// AudioSource or is a one-shot at a position. In the PostLateFrame phase it advances the voices,
// ends the finished ones, stops the voices of destroyed sources and passes volumes and the
// engine's global volume to the output, if the window layer installed one.
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Services.h"
#include "platform/audio/IAudioOutput.h"

namespace bl {

class AudioClip;
class AudioSource;

class AudioSystem : public EngineSystem {
public:
    // Room for the voices a level plays at once, so starting one allocates nothing.
    AudioSystem() { voices_.reserve(64); }
    void PostLateFrame(Engine& engine, float dt) override;
    int order() const override { return 50; }

    void setOutput(std::unique_ptr<IAudioOutput> out) { output_ = std::move(out); }
    IAudioOutput* output() const { return output_.get(); }

    // Starts a voice; returns its id.
    int start(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop, AudioSource* source,
              const Vec3* position);
    void stop(int voice);
    bool playing(int voice) const;
    size_t voiceCount() const { return voices_.size(); }

private:
    struct Voice {
        int id;
        std::shared_ptr<const AudioClip> clip;
        float volume, pitch;
        bool loop;
        bool owned;  // belongs to a source (stopped when the source goes)
        Ref<AudioSource> source;
        double elapsed = 0;
    };
    std::vector<Voice> voices_;
    std::unique_ptr<IAudioOutput> output_;
    int nextId_ = 0;
};

}  // namespace bl
