/*
 * Produces mono float samples either by decoding WAV bytes or by computing waveforms from a JSON
 * recipe. Load picks the route from the name: the "synth:" prefix leads to a built-in recipe,
 * otherwise the extension of the file found decides. Recipes go through Synthesize, which has
 * synthPart mix each part into one shared buffer, while FromWav first walks the chunks and then
 * converts the frames. Malformed content raises a FieldError, whereas a name that leads to nothing
 * gives a null pointer.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstring>

#include "platform/services/AssetFiles.h"

namespace bl {

namespace {

constexpr double kMaxSeconds = 30.0;

// Reads 1 to 4 bytes, lowest first: 0x22 0x56 gives 0x5622, which is 22050. The cast to unsigned
// char keeps bytes of 0x80 and above from being sign-extended into the higher bits. The caller
// must make sure that at + bytes lies within the string.
uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// The default is returned without a range check, so callers must pass a valid one. The range test
// is written in the negative so that NaN, which fails both comparisons, is rejected too.
double number(const Json& p, const char* key, double def, double lo, double hi) {
    if (!p.contains(key)) return def;
    const Json& v = p[key];
    if (!v.is_number()) throw FieldError(std::string("\"") + key + "\": expected a number");
    double d = v.get<double>();
    if (!(d >= lo && d <= hi))
        throw FieldError(std::string("\"") + key + "\": expected a number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return d;
}

// Adds one part to out, which may already hold other parts at the same rate.
void synthPart(const Json& p, int rate, std::vector<float>& out) {
    if (!p.is_object()) throw FieldError("a part is a JSON object");
    for (auto it = p.begin(); it != p.end(); ++it) {
        bool ok = false;
        // "sampleRate" is accepted because Synthesize passes a recipe without "parts" here whole;
        // its value is read there, not in this function.
        for (const char* k : {"wave", "frequency", "frequencyEnd", "duration", "volume", "attack", "release", "start",
                              "seed", "sampleRate", "$comment"})
            ok = ok || it.key() == k;
        if (!ok) throw FieldError("unknown key \"" + it.key() + "\"");
    }
    std::string wave = "sine";
    if (p.contains("wave")) {
        if (!p["wave"].is_string()) throw FieldError("\"wave\": expected a wave name");
        wave = p["wave"].get<std::string>();
    }
    if (wave != "sine" && wave != "square" && wave != "saw" && wave != "triangle" && wave != "noise")
        throw FieldError("\"wave\": expected sine, square, saw, triangle or noise, got \"" + wave + "\"");
    double f0 = number(p, "frequency", 440, 1, 20000);
    double f1 = number(p, "frequencyEnd", f0, 1, 20000);
    double dur = number(p, "duration", 0.2, 0, kMaxSeconds);
    double vol = number(p, "volume", 0.5, 0, 1);
    double attack = number(p, "attack", 0.005, 0, kMaxSeconds);
    double release = number(p, "release", dur * 0.5, 0, kMaxSeconds);
    double start = number(p, "start", 0, 0, kMaxSeconds);
    uint32_t seed = static_cast<uint32_t>(number(p, "seed", 1, 0, 4294967295.0));
    // Times become whole samples, rounded down. The second part of "coin" at 22050 Hz starts at
    // sample 1543 (0.07 s) and has 4410 samples (0.2 s), so the buffer must hold 5953.
    size_t first = static_cast<size_t>(start * rate), n = static_cast<size_t>(dur * rate);
    // Only ever grows the buffer: a shorter part must not cut off a longer one mixed before it.
    // Gaps between parts stay silent.
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    // Counted in cycles and kept in [0, 1). Adding up small steps, rather than computing frequency
    // times t, keeps the wave continuous while the frequency slides from f0 to f1.
    double phase = 0;
    // The noise depends on the seed alone, so a recipe sounds the same on every run. The
    // arithmetic relies on unsigned wrap-around.
    uint32_t state = seed * 747796405u + 2891336453u;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double freq = f0 + (f1 - f0) * (dur > 0 ? t / dur : 0);
        phase += freq / rate;
        phase -= std::floor(phase);
        double s = 0;
        if (wave == "sine") s = std::sin(2 * kPi * phase);
        else if (wave == "square") s = phase < 0.5 ? 1 : -1;
        else if (wave == "saw") s = 2 * phase - 1;
        else if (wave == "triangle") s = 4 * std::fabs(phase - 0.5) - 1;
        else {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits give 0 to 16777215; dividing by 8388608 and subtracting 1 maps
            // them to [-1, 1).
            s = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        }
        // Taking the smaller of the two ramps lets attack and release overlap in a short sound.
        // With the default 0.2 s duration the release is 0.1 s, so at t = 0.15 the envelope is
        // 0.5.
        double env = 1;
        if (attack > 0 && t < attack) env = t / attack;
        if (release > 0 && t > dur - release) env = std::min(env, std::max(0.0, (dur - t) / release));
        float& o = out[first + i];
        // Clamped after each part, not once at the end, so the order of parts can matter where the
        // mix clips: 0.8 + 0.5 is held at 1, and a following -0.5 leaves 0.5 instead of 0.8.
        o = static_cast<float>(std::max(-1.0, std::min(1.0, o + s * env * vol)));
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        throw FieldError("not a WAV file (no RIFF/WAVE header)");
    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t dataAt = 0, dataLen = 0;
    bool haveFmt = false, haveData = false;
    // Chunks may come in any order and unknown ones are skipped, so the checks wait until after
    // the loop. The condition guarantees a full 8-byte chunk header, which also keeps b.size() -
    // body from wrapping below zero.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t len = le(b, at + 4, 4);
        size_t body = at + 8;
        if (len > b.size() - body) len = b.size() - body;  // a truncated last chunk: use what is there
        if (id == "fmt ") {
            // Tested after len was cut to the bytes present, so the reads below stay inside the
            // string.
            if (len < 16) throw FieldError("WAV format chunk too short");
            format = static_cast<int>(le(b, body, 2));
            channels = static_cast<int>(le(b, body + 2, 2));
            rate = static_cast<int>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
            if (format == 0xFFFE && len >= 26) format = static_cast<int>(le(b, body + 24, 2));  // extensible
            haveFmt = true;
        } else if (id == "data") {
            dataAt = body;
            dataLen = len;
            haveData = true;
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by the next header 6
        // bytes on.
        at = body + len + (len & 1);
    }
    if (!haveFmt) throw FieldError("WAV file has no format chunk");
    if (!haveData) throw FieldError("WAV file has no data chunk");
    if (channels < 1 || channels > 8) throw FieldError("WAV file has " + std::to_string(channels) + " channels");
    // A stored rate too large for int turns negative in the cast and is refused here as well.
    if (rate < 1000 || rate > 192000) throw FieldError("WAV sample rate " + std::to_string(rate) + " is not supported");
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt)
        throw FieldError("WAV encoding " + std::to_string(format) + " with " + std::to_string(bits) +
                         " bits is not supported (PCM 8/16/24/32 or float 32)");
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    size_t bytes = static_cast<size_t>(bits / 8), frame = bytes * channels;
    // An incomplete frame at the end is dropped. The checks above make frame at least 1, so the
    // division is valid.
    size_t frames = dataLen / frame;
    clip->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            size_t at = dataAt + i * frame + c * bytes;
            double v;
            if (flt) {
                uint32_t u = le(b, at, 4);
                float f;
                std::memcpy(&f, &u, 4);
                // Infinities and NaN become silence, since they would spoil the average and slip
                // past the clamp.
                v = std::isfinite(f) ? f : 0.0;
            } else if (bits == 8) {
                // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives
                // about 0.992.
                v = (static_cast<int>(static_cast<unsigned char>(b[at])) - 128) / 128.0;
            } else {
                uint32_t u = le(b, at, static_cast<int>(bytes));
                // Moves the sample's sign bit to bit 31 and back down to extend it. The 24-bit
                // value 0xFFFFFF becomes 0xFFFFFF00 and then -1.
                int shift = 32 - bits;
                int32_t s = static_cast<int32_t>(u << shift) >> shift;
                v = s / std::pow(2.0, bits - 1);
            }
            sum += v;
        }
        clip->samples[i] = static_cast<float>(std::max(-1.0, std::min(1.0, sum / channels)));
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(const Json& recipe) {
    if (!recipe.is_object()) throw FieldError("a sound recipe is a JSON object");
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(number(recipe, "sampleRate", 22050, 8000, 48000));
    if (recipe.contains("parts")) {
        // With "parts" present, keys such as "wave" belong inside a part and are errors at this
        // level.
        for (auto it = recipe.begin(); it != recipe.end(); ++it)
            if (it.key() != "parts" && it.key() != "sampleRate" && it.key() != "$comment")
                throw FieldError("unknown key \"" + it.key() + "\"");
        const Json& parts = recipe["parts"];
        if (!parts.is_array()) throw FieldError("\"parts\": expected an array");
        for (size_t i = 0; i < parts.size(); ++i) {
            try {
                synthPart(parts[i], clip->sampleRate, clip->samples);
            } catch (const FieldError& e) {
                throw FieldError("\"parts\"[" + std::to_string(i) + "]: " + e.what());
            }
        }
    } else {
        synthPart(recipe, clip->sampleRate, clip->samples);
    }
    // Start and duration may each reach 30 s, so a part can end as late as 60 s; only the finished
    // length shows whether the limit holds. At 22050 Hz that is 661500 samples.
    if (clip->samples.size() > static_cast<size_t>(kMaxSeconds * clip->sampleRate))
        throw FieldError("a synthesised sound may last at most 30 s");
    return clip;
}

// Parts follow one another when a "start" equals the previous duration, as in "siren", which rises
// to 950 Hz and falls again from 0.5 s. Without "start" they sound together, as in "hit".
Json AudioClip::BuiltInRecipe(const std::string& name) {
    if (name == "beep") return Json{{"wave", "sine"}, {"frequency", 880}, {"duration", 0.12}, {"volume", 0.4}};
    if (name == "click") return Json{{"wave", "square"}, {"frequency", 1200}, {"duration", 0.03}, {"volume", 0.3}};
    if (name == "pop")
        return Json{{"wave", "sine"}, {"frequency", 300}, {"frequencyEnd", 900}, {"duration", 0.08}, {"volume", 0.5}};
    if (name == "coin")
        return Json{{"parts",
                     {{{"wave", "square"}, {"frequency", 988}, {"duration", 0.07}, {"volume", 0.3}},
                      {{"wave", "square"}, {"frequency", 1319}, {"duration", 0.2}, {"start", 0.07}, {"volume", 0.3}}}}};
    if (name == "crash")
        return Json{{"wave", "noise"}, {"duration", 0.5}, {"volume", 0.7}, {"release", 0.45}, {"seed", 7}};
    if (name == "hit")
        return Json{{"parts",
                     {{{"wave", "noise"}, {"duration", 0.15}, {"volume", 0.5}, {"seed", 3}},
                      {{"wave", "sine"}, {"frequency", 160}, {"frequencyEnd", 60}, {"duration", 0.2}, {"volume", 0.6}}}}};
    if (name == "shot")
        return Json{{"wave", "noise"}, {"duration", 0.12}, {"volume", 0.6}, {"release", 0.1}, {"seed", 11}};
    if (name == "siren")
        return Json{{"parts",
                     {{{"wave", "triangle"}, {"frequency", 650}, {"frequencyEnd", 950}, {"duration", 0.5}, {"volume", 0.4}},
                      {{"wave", "triangle"}, {"frequency", 950}, {"frequencyEnd", 650}, {"duration", 0.5}, {"start", 0.5}, {"volume", 0.4}}}}};
    if (name == "splash")
        return Json{{"wave", "noise"}, {"duration", 1.2}, {"volume", 0.4}, {"attack", 0.2}, {"release", 0.8}, {"seed", 5}};
    if (name == "star")
        return Json{{"parts",
                     {{{"wave", "sine"}, {"frequency", 1047}, {"duration", 0.1}, {"volume", 0.4}},
                      {{"wave", "sine"}, {"frequency", 1568}, {"duration", 0.25}, {"start", 0.1}, {"volume", 0.4}}}}};
    return Json();
}

std::shared_ptr<Resource> AudioClip::Load(const std::string& name, Resources& all) {
    const std::string prefix = "synth:";
    if (name.compare(0, prefix.size(), prefix) == 0) {
        Json r = BuiltInRecipe(name.substr(prefix.size()));
        if (r.is_null()) return nullptr;
        return Synthesize(r);
    }
    std::string path = AssetFiles::Find(all.assetsDir, "audio", name, {".wav", ".json"});
    if (path.empty()) return nullptr;
    try {
        if (AssetFiles::EndsWith(path, ".json")) return Synthesize(AssetFiles::ReadJson(path));
        return FromWav(AssetFiles::ReadText(path));
    } catch (const FieldError& e) {
        std::string msg = e.what();
        // A message that already begins with the path is passed on as it is, so the path does not
        // appear twice.
        if (msg.compare(0, path.size(), path) == 0) throw;
        throw FieldError(path + ": " + msg);
    }
}

}  // namespace bl
