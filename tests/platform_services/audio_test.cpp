// Audio: sources play, stop, loop and end after their clip in unscaled time, the global volume
// shows in the recorded sounds, one-shots at a point, clips from WAV files and recipes, and
// the output seam the window layer implements.
#include <gtest/gtest.h>

#include <cstring>

#include "TempDir.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/services/DefaultServices.h"

namespace bl {
namespace {

// Drives audio sources through a real engine, frame by frame, and checks two records of what
// happened: the "sound" events the engine keeps and the calls that reach an IAudioOutput. Time
// moves only when a test calls Frame, so a sound's end is placed by adding up frame lengths
// against the clip's length. The clip tests need no engine: they decode WAV bytes built in memory,
// or load files and recipes through a plain Resources object pointed at a temporary folder.
EngineConfig Cfg() { return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}; }

// Turns the calls into strings in a list owned by the test, so one index check covers both what
// was called and in which order.
struct FakeOutput : IAudioOutput {
    std::vector<std::string>* log;
    explicit FakeOutput(std::vector<std::string>* l) : log(l) {}
    // Only the presence of a position is logged, not its value. std::to_string writes six
    // decimals, so a volume of 1 appears as "1.000000" in the expected strings.
    void Play(int voice, std::shared_ptr<const AudioClip> clip, float volume, float, bool loop, const Vec3* pos) override {
        log->push_back("play " + std::to_string(voice) + " " + clip->resourceName + " " + std::to_string(volume) +
                       (loop ? " loop" : "") + (pos ? " at" : ""));
    }
    void Stop(int voice) override { log->push_back("stop " + std::to_string(voice)); }
    void SetVolume(int voice, float v) override { log->push_back("volume " + std::to_string(voice) + " " + std::to_string(v)); }
    // Kept out of the log, so a change of the global volume does not add to the number of calls
    // the test counts.
    void SetMasterVolume(float v) override { master = v; }
    // Starts outside the volume range, so reading 0.25 later proves that the engine passed the
    // value on.
    float master = -1;
};

// The members are initialised in the order written, and each later one uses the engine, so eng has
// to stay first.
struct Speaker {
    Engine eng{Cfg()};
    GameObject* obj = eng.CreateObject("Speaker");
    AudioSource* src = static_cast<AudioSource*>(eng.AddComponent(obj, AudioSource::StaticType()));
    std::shared_ptr<AudioClip> beep = eng.resources().get<AudioClip>("synth:beep");
};

TEST(AudioSource, PlaysForTheClipLengthInUnscaledTime) {
    Speaker s;
    ASSERT_TRUE(s.beep);
    EXPECT_NEAR(s.beep->length(), 0.12f, 1e-3f);
    s.src->clip = s.beep;
    s.src->volume = 0.5f;
    s.eng.setAudioVolume(0.7f);
    s.src->Play();
    EXPECT_TRUE(s.src->isPlaying());
    auto sounds = s.eng.events().ofKind("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].data["clip"], "synth:beep");
    EXPECT_EQ(sounds[0].data["source"], "Speaker");
    // The event holds the source volume times the global volume: 0.5 * 0.7 = 0.35.
    EXPECT_NEAR(sounds[0].data["volume"].get<double>(), 0.35, 1e-6);

    s.eng.setTimeScale(0);  // a frozen game still hears its sounds end
    // The clip lasts 0.12 s: after 0.1 s it still plays, and the next 0.05 s brings the total to
    // 0.15 s, past its end.
    s.eng.Frame(0.1f);
    EXPECT_TRUE(s.src->isPlaying());
    s.eng.Frame(0.05f);
    EXPECT_FALSE(s.src->isPlaying());

    s.src->loop = true;
    s.src->Play();
    // Ten frames make 1 s, over eight times the clip's length, so only looping can keep it
    // playing.
    for (int i = 0; i < 10; ++i) s.eng.Frame(0.1f);
    EXPECT_TRUE(s.src->isPlaying());
    s.src->Stop();
    EXPECT_FALSE(s.src->isPlaying());
    s.src->Play();
    s.obj->SetActive(false);
    EXPECT_FALSE(s.src->isPlaying()) << "deactivating stops it";
    // One event for each of the three Play calls so far; the repeats of the loop add none.
    EXPECT_EQ(s.eng.events().count("sound"), 3u);

    s.src->clip = nullptr;
    // The object is active again before Play, so the missing clip is the only reason left for
    // silence.
    s.obj->SetActive(true);
    s.src->Play();
    EXPECT_FALSE(s.src->isPlaying());
    EXPECT_EQ(s.eng.events().count("sound"), 3u) << "no clip, no sound";
}

TEST(AudioSource, PlayOnEnableAndOneShotsReachTheOutput) {
    Speaker s;
    std::vector<std::string> calls;
    auto out = std::make_unique<FakeOutput>(&calls);
    // Ownership moves into setOutput below; this pointer stays behind to read the master volume.
    FakeOutput* fake = out.get();
    s.eng.systemOrCreate<AudioSystem>().setOutput(std::move(out));
    s.src->clip = s.beep;
    s.src->playOnEnable = true;
    // The component was added to an active object before playOnEnable was set, so it takes a
    // switch off and on to enable it again. Nothing plays yet, so switching off logs no stop.
    s.obj->SetActive(false);
    s.obj->SetActive(true);
    EXPECT_TRUE(s.src->isPlaying());
    AudioSource::PlayClipAtPoint(s.eng, s.eng.resources().get<AudioClip>("synth:coin"), {1, 2, 3}, 2.0f);
    s.eng.setAudioVolume(0.25f);
    s.eng.Frame(0.5f);
    EXPECT_EQ(fake->master, 0.25f);
    // Two plays and two stops. The change of global volume reaches the output as the master volume
    // and not as a SetVolume call for each voice, or there would be more lines.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "play 0 synth:beep 1.000000");
    EXPECT_EQ(calls[1], "play 1 synth:coin 1.000000 at") << "volumes are kept in [0, 1]";
    EXPECT_EQ(calls[2], "stop 0");
    EXPECT_EQ(calls[3], "stop 1");
    auto sounds = s.eng.events().ofKind("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].data["position"], Json::array({1.0, 2.0, 3.0}));
}

// Builds a WAV file in memory. The RIFF size field is left as four dots, so the reader has to find
// its way by the chunk sizes alone.
std::string wav(int format, int channels, int rate, int bits, const std::string& data) {
    std::string b = "RIFF....WAVE";
    // Low byte first, as WAV requires: 8000 is 0x1F40 and is written 40 1F 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
    b += "fmt ";
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 8000 gives 8000 * 2 * 16 / 8 =
    // 32000 and 4.
    u32(rate * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    b += "LIST";  // an unrelated chunk is skipped
    u32(3);
    b += "abc";
    b.push_back(0);  // pad byte of an odd chunk
    b += "data";
    u32(static_cast<uint32_t>(data.size()));
    b += data;
    return b;
}

TEST(AudioClip, ReadsWavFilesAndRejectsBrokenOnes) {
    // 16-bit stereo: frames (16384, -16384) and (32767, 32767).
    std::string pcm16;
    for (int16_t v : {int16_t(16384), int16_t(-16384), int16_t(32767), int16_t(32767)}) {
        pcm16.push_back(static_cast<char>(v & 0xff));
        pcm16.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    auto c = AudioClip::FromWav(wav(1, 2, 8000, 16, pcm16));
    // Four values in two channels become two samples, each the mean of its frame: (16384 - 16384)
    // / 2 = 0, and two values of 32767 stay at nearly 1.
    ASSERT_EQ(c->samples.size(), 2u);
    EXPECT_EQ(c->sampleRate, 8000);
    EXPECT_FLOAT_EQ(c->samples[0], 0);
    EXPECT_NEAR(c->samples[1], 1.0f, 1e-4f);
    // 8-bit samples are unsigned with 0x80 as silence, so 0x00 becomes -1. The length 3 is passed
    // because the string would otherwise end at the zero byte.
    auto c8 = AudioClip::FromWav(wav(1, 1, 11025, 8, std::string("\x80\xff\x00", 3)));
    ASSERT_EQ(c8->samples.size(), 3u);
    EXPECT_FLOAT_EQ(c8->samples[0], 0);
    EXPECT_FLOAT_EQ(c8->samples[2], -1);
    float f = 0.5f;
    std::string fbytes(4, '\0');
    std::memcpy(fbytes.data(), &f, 4);
    EXPECT_FLOAT_EQ(AudioClip::FromWav(wav(3, 1, 22050, 32, fbytes))->samples[0], 0.5f);

    // Empty input, a wrong WAVE tag, an unsupported format, no channels, and a file cut after 12 +
    // 8 + 16 = 36 bytes, which is the end of the format chunk, so it has no data chunk.
    const std::string bad[] = {"", "RIFF0000WAVX", wav(2, 1, 8000, 16, "ab"), wav(1, 0, 8000, 16, "ab"),
                               wav(1, 1, 8000, 16, "").substr(0, 36)};
    for (const std::string& b : bad) EXPECT_THROW(AudioClip::FromWav(b), FieldError) << b.size();
}

TEST(AudioClip, LoadsFromAssetsAndRecipes) {
    TempDir dir;
    dir.write("audio/horn.json", R"({"parts": [{"wave": "square", "frequency": 300, "duration": 0.5},
                                               {"wave": "noise", "duration": 0.25, "start": 0.5}]})");
    dir.write("audio/bad.json", R"({"wave": "whistle"})");
    dir.write("audio/tick.wav", wav(1, 1, 8000, 16, std::string(400, '\0')));
    // No engine is built here, so the loaders are registered by hand before the first get.
    RegisterPlatformResourceKinds();
    Resources res;
    res.assetsDir = dir.str();
    auto horn = res.get<AudioClip>("horn");
    ASSERT_TRUE(horn);
    // The noise starts at 0.5 s and lasts 0.25 s, so the mix ends at 0.75 s.
    EXPECT_NEAR(horn->length(), 0.75f, 1e-3f);
    auto tick = res.get<AudioClip>("tick");
    ASSERT_TRUE(tick);
    // 400 bytes of 16-bit mono are 200 samples.
    EXPECT_EQ(tick->samples.size(), 200u);
    // A name that cannot be found gives null, while a file that exists but is broken throws, as
    // "bad" does below.
    EXPECT_FALSE(res.get<AudioClip>("missing"));
    EXPECT_FALSE(res.get<AudioClip>("synth:nope"));
    try {
        res.get<AudioClip>("bad");
        ADD_FAILURE();
    } catch (const FieldError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("whistle"), std::string::npos) << e.what();
    }
    // The same recipe always gives the same samples (noise included).
    Resources again;
    // A second Resources object has to build the clip anew, so the comparison is not between a
    // cached clip and itself.
    again.assetsDir = dir.str();
    EXPECT_EQ(again.get<AudioClip>("horn")->samples, horn->samples);
    EXPECT_THROW(AudioClip::Synthesize(Json::parse(R"({"duration": 31})")), FieldError);
}

}  // namespace
}  // namespace bl
