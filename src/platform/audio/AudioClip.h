#pragma once
// A sound: mono samples in [-1, 1] at a sample rate. Clips are read from WAV files under
// assets/audio/ (PCM 8, 16, 24 or 32 bit, or 32-bit float; stereo is mixed down) or synthesised
// by code from a small recipe: a JSON file assets/audio/<name>.json, or a built-in recipe by
// name ("synth:beep", "synth:pop", "synth:coin", "synth:crash", "synth:shot", "synth:siren",
// "synth:splash", "synth:star", "synth:hit", "synth:click"). See docs/platform-services.md.
#include <memory>
#include <string>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/Resource.h"

namespace bl {

class AudioClip : public Resource {
public:
    static constexpr const char* kKind = "clip";

    std::vector<float> samples;
    int sampleRate = 22050;

    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0; }

    // Parses a WAV file's bytes; throws FieldError saying what is wrong.
    static std::shared_ptr<AudioClip> FromWav(const std::string& bytes);
    // Synthesises a recipe: one part, or {"sampleRate", "parts": [part...]} mixed at their start
    // times. A part: {"wave": "sine"|"square"|"saw"|"triangle"|"noise", "frequency", "frequencyEnd",
    // "duration", "volume", "attack", "release", "start", "seed"}. Throws FieldError naming the field.
    static std::shared_ptr<AudioClip> Synthesize(const Json& recipe);
    // The built-in recipe of that name (without "synth:"), or null JSON.
    static Json BuiltInRecipe(const std::string& name);
    static std::shared_ptr<Resource> Load(const std::string& name, Resources& all);
};

}  // namespace bl
