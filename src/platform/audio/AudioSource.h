#pragma once
// Plays a clip on its object. Play() starts the clip from the beginning (restarting it if it is
// playing); Stop() ends it; isPlaying() is true until the clip has run its length (always, when
// looping) in unscaled time. playOnEnable plays each time the object becomes active and the
// source enabled; disabling the source or its object stops it. Playing without a clip does
// nothing. Every play is recorded as a "sound" event {"clip", "source", "volume", "loop"} whose
// volume is the source volume times the engine's global audio volume.
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/audio/AudioClip.h"

namespace bl {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnEnable = false;

    // Every voice keeps a reference to its source: the reference token is taken with the source,
    // so starting a sound in play allocates nothing.
    AudioSource() { (void)token(); }

    void Play();
    void Stop();
    bool isPlaying() const;

    // A one-shot at a world position, independent of any source; recorded as a "sound" event
    // {"clip", "position", "volume"}. Nothing happens without a clip.
    static void PlayClipAtPoint(Engine& engine, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                                float volume = 1);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    BL_COMPONENT(AudioSource)

private:
    friend class AudioSystem;
    int voice_ = -1;
    bool playing_ = false;
};

}  // namespace bl
