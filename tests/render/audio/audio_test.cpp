// Sound through the window's mixer (no device needed: the mixing is called directly), and the
// player's settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "render/audio/AudioMixer.h"
#include "render/audio/AudioOutput.h"
#include "render/audio/SoundCues.h"
#include "render/shell/Settings.h"
#include "support/TempPath.h"

namespace bl::test {
namespace {

std::shared_ptr<AudioClip> flatClip(float value, float seconds, int rate = 22050) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->samples.assign(static_cast<size_t>(seconds * static_cast<float>(rate)), value);
    return c;
}

// Mean left and right levels over n frames.
void levels(AudioMixer& m, int n, float& l, float& r) {
    std::vector<float> out(static_cast<size_t>(n) * 2, 0.0f);
    m.mix(out.data(), n);
    l = r = 0;
    for (int i = 0; i < n; ++i) l += out[i * 2] / static_cast<float>(n), r += out[i * 2 + 1] / static_cast<float>(n);
}

TEST(AudioMixerTest, PositionalOneShotsArePannedAndAttenuatedFromTheListener) {
    AudioMixer m;
    m.setListener({0, 0, 0}, {1, 0, 0});
    struct Case {
        Vec3 at;
        bool rightLouder;
    };
    float nearRight = 0;
    for (Case c : {Case{{10, 0, 0}, true}, Case{{-10, 0, 0}, false}}) {
        Vec3 at = c.at;
        m.play(1, flatClip(0.5f, 1), 1, 1, false, &at);
        float l = 0, r = 0;
        levels(m, 256, l, r);
        m.stop(1);
        EXPECT_EQ(r > l, c.rightLouder);
        if (c.rightLouder) nearRight = r;
    }
    // Straight ahead both sides are equal; four times the near distance is a quarter as loud.
    Vec3 ahead{0, 0, 4 * AudioMixer::kNearDistance}, far{4 * AudioMixer::kNearDistance, 0, 0};
    m.play(2, flatClip(0.5f, 1), 1, 1, false, &ahead);
    float l = 0, r = 0;
    levels(m, 256, l, r);
    EXPECT_NEAR(l, r, 1e-5f);
    m.stop(2);
    m.play(3, flatClip(0.5f, 1), 1, 1, false, &far);
    levels(m, 256, l, r);
    EXPECT_NEAR(r, nearRight * 0.25f, 1e-3f);
}

TEST(AudioMixerTest, VolumesMultiplyAndMutingSilencesEverything) {
    AudioMixer m;
    m.play(1, flatClip(0.5f, 1), 0.5f, 1, true, nullptr);
    m.play(2, flatClip(0.5f, 1), 1.0f, 1, true, nullptr);
    float l = 0, r = 0;
    levels(m, 128, l, r);
    EXPECT_NEAR(l, 0.75f, 1e-4f);  // 0.5 * 0.5 + 0.5 * 1, a plain sound on both sides alike
    EXPECT_NEAR(r, 0.75f, 1e-4f);
    m.setMasterVolume(0.5f);
    levels(m, 128, l, r);
    EXPECT_NEAR(l, 0.375f, 1e-4f);
    m.setVolume(2, 0);
    levels(m, 128, l, r);
    EXPECT_NEAR(l, 0.125f, 1e-4f);
    m.setMuted(true);
    levels(m, 128, l, r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(m.voices(), 2u);  // muted voices keep their place and time
}

TEST(AudioMixerTest, OneShotsEndAfterTheirLengthLoopsGoOnAndTheOldestOneShotMakesRoom) {
    AudioMixer m;  // 48 kHz without a device
    m.play(1, flatClip(0.5f, 0.01f, 48000), 1, 1, false, nullptr);     // 480 samples
    m.play(2, flatClip(0.5f, 0.01f, 48000), 1, 1, true, nullptr);
    m.play(3, flatClip(0.5f, 0.01f, 48000), 1, 2, false, nullptr);     // twice the pitch: 240 frames
    std::vector<float> out(1000 * 2, 0.0f);
    m.mix(out.data(), 300);
    EXPECT_EQ(m.voices(), 2u);
    m.mix(out.data(), 300);
    EXPECT_EQ(m.voices(), 1u);
    m.stop(2);
    EXPECT_EQ(m.voices(), 0u);
    // Without a device nothing mixes one-shots away: the oldest makes room, loops stay.
    m.play(7, flatClip(0.1f, 1), 1, 1, true, nullptr);
    for (int i = 0; i < 500; ++i) m.play(100 + i, flatClip(0.1f, 1), 1, 1, false, nullptr);
    EXPECT_EQ(m.voices(), AudioMixer::kMaxVoices);
    m.stop(7);
    EXPECT_EQ(m.voices(), AudioMixer::kMaxVoices - 1) << "the loop was kept";
}

TEST(AudioMixerTest, TheEnginesAudioSourcesAndGlobalVolumeReachTheMixer) {
    Engine e(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true});
    auto mixer = std::make_shared<AudioMixer>();
    e.systemOrCreate<AudioSystem>().setOutput(std::make_unique<AudioOutput>(mixer));
    GameObject* o = e.CreateObject("Engine sound");
    auto* src = static_cast<AudioSource*>(e.AddComponent(o, AudioSource::StaticType()));
    src->clip = flatClip(0.5f, 2);
    src->loop = true;
    src->Play();
    Vec3 at{30, 0, 0};
    AudioSource::PlayClipAtPoint(e, flatClip(0.5f, 2), at, 1);
    e.Frame(1.0f / 60);
    EXPECT_EQ(mixer->voices(), 2u);
    e.setAudioVolume(0);
    e.Frame(1.0f / 60);
    float l = 1, r = 1;
    levels(*mixer, 64, l, r);
    EXPECT_EQ(l, 0.0f);
    o->SetActive(false);  // a source's object going inactive stops its sound
    e.Frame(1.0f / 60);
    EXPECT_EQ(mixer->voices(), 1u);
}

// Every sound the window makes, several chimes up the scale, the engine at full speed, the
// music, and loud sounds of the game's own on top: the device's output never passes full scale,
// and once the loud part is over a quiet sound comes through at its own level again.
TEST(AudioMixerTest, EverySoundAtOnceNeverClipsAndTheLimiterLetsGoAfterwards) {
    AudioMixer m;
    SoundCues cues;
    for (int c = 0; c < SoundCues::kCueCount; ++c) {
        auto cue = static_cast<SoundCues::Cue>(c);
        const bool loop = cue == SoundCues::EngineLoop || cue == SoundCues::Music;
        m.play(10 + c, cues.clip(cue), 1, 1, loop, nullptr);
    }
    for (int k = 0; k < 6; ++k) m.play(20 + k, cues.clip(SoundCues::Chime), 1, SoundCues::ChimePitch(k), false, nullptr);
    m.setPitch(10 + SoundCues::EngineLoop, 1.6f);
    Vec3 near{1, 0, 0};
    for (int k = 0; k < 4; ++k) m.play(30 + k, flatClip(0.9f, 0.5f), 1, 1, false, &near);
    float peak = 0, loudest = 0;
    std::vector<float> out(1024 * 2);
    for (int block = 0; block < 48000 * 2 / 1024; ++block) {  // two seconds
        m.render(out.data(), 1024);
        for (float x : out) peak = std::max(peak, std::fabs(x));
        loudest = std::max(loudest, std::fabs(out[0]));
    }
    EXPECT_LE(peak, AudioMixer::kCeiling + 1e-6f) << "never clipped (nor even clamped)";
    EXPECT_GT(loudest, 0.5f) << "limited, not silenced";
    // Only a quiet flat sound is left: it comes through at its level within the release time.
    for (int c = 0; c < 40; ++c) m.stop(c);
    m.play(1, flatClip(0.25f, 2), 1, 1, true, nullptr);
    for (int block = 0; block < 48000 / 1024; ++block) m.render(out.data(), 1024);
    EXPECT_NEAR(out[0], 0.25f, 0.01f);
    EXPECT_NEAR(m.limiterGain(), 1, 0.01f);
}

// The window's sounds react to the game's signals: the chime climbs the scale within a ring
// visit and starts low again at the next; the engine runs while the level runs, follows the
// speed and falls silent while the window is paused; the music can be switched off.
TEST(SoundCuesTest, ChimesClimbWithinAVisitTheEngineFollowsTheLevelAndPauseAndMusicSwitchesOff) {
    for (int k = 1; k < 15; ++k) EXPECT_GT(SoundCues::ChimePitch(k), SoundCues::ChimePitch(k - 1)) << k;
    EXPECT_EQ(SoundCues::ChimePitch(40), SoundCues::ChimePitch(14)) << "two octaves at most";
    EXPECT_NEAR(SoundCues::ChimePitch(7), 2, 1e-5f) << "an octave after seven steps";

    AudioMixer m;
    SoundCues cues;
    GameSignals::State s;
    s.hasBus = true;
    GameSignals::Changes one;
    one.deliveries = 1;
    for (int i = 0; i < 3; ++i) cues.update(one, s, 0.15f, m);
    EXPECT_EQ(cues.visitCount(), 3);
    cues.update({}, s, SoundCues::kVisitGap + 0.1f, m);
    cues.update(one, s, 0.02f, m);
    EXPECT_EQ(cues.visitCount(), 1) << "a new visit starts at the bottom";

    float slowPitch = 0, slowVolume = 0, fastPitch = 0, fastVolume = 0;
    SoundCues::EngineSound(0, slowPitch, slowVolume);
    SoundCues::EngineSound(10, fastPitch, fastVolume);
    EXPECT_GT(fastPitch, slowPitch);
    EXPECT_GT(fastVolume, slowVolume);
    const size_t running = m.voices();
    s.passed = true;
    GameSignals::Changes won;
    won.won = true;
    cues.update(won, s, 0.02f, m);
    EXPECT_EQ(m.voices(), running) << "the engine stops as the fanfare starts";

    cues.setMusic(true, m);
    EXPECT_EQ(m.voices(), running + 1);
    cues.setMusic(false, m);
    EXPECT_EQ(m.voices(), running);

    // The engine alone: heard while playing, silent while the window is paused.
    AudioMixer engineOnly;
    SoundCues idle;
    GameSignals::State driving;
    driving.hasBus = true;
    auto loudness = [&] {
        std::vector<float> out(512 * 2, 0.0f);
        engineOnly.mix(out.data(), 512);
        float peak = 0;
        for (float x : out) peak = std::max(peak, std::fabs(x));
        return peak;
    };
    idle.update({}, driving, 0.02f, engineOnly);
    EXPECT_GT(loudness(), 0.01f);
    idle.setPaused(true, engineOnly);
    idle.update({}, driving, 0.02f, engineOnly);
    EXPECT_EQ(loudness(), 0.0f);
    idle.setPaused(false, engineOnly);
    EXPECT_GT(loudness(), 0.01f);
}

// A frame with hits plays one thud however many landed; the police lost play the all-clear.
TEST(SoundCuesTest, HitsThudOncePerFrameAndTheWashPlaysTheAllClear) {
    AudioMixer m;
    SoundCues cues;
    const GameSignals::State none;  // no bus: no engine voice
    cues.update({}, none, 0.02f, m);
    const size_t quiet = m.voices();
    GameSignals::Changes hits;
    hits.hits = 3;
    cues.update(hits, none, 0.02f, m);
    EXPECT_EQ(m.voices(), quiet + 1);
    GameSignals::Changes lost;
    lost.policeLost = true;
    cues.update(lost, none, 0.02f, m);
    EXPECT_EQ(m.voices(), quiet + 2);
    cues.update({}, none, 0.02f, m);
    EXPECT_EQ(m.voices(), quiet + 2) << "nothing new without a hit";
}

TEST(SettingsTest, SavedNextToThePreferenceStoreAndReadBackWithDefaultsForABadFile) {
    auto dir = test::MakeTempDir("busload-settings-");
    const std::string path = Settings::PathBeside((dir / "prefs.json").string());
    EXPECT_EQ(path, (dir / "settings.json").string());
    EXPECT_EQ(Settings::PathBeside(""), "");

    Settings s;
    EXPECT_FALSE(s.load(path));  // missing: sound, music and haptics on, the shapes off
    EXPECT_TRUE(s.sound);
    EXPECT_TRUE(s.haptics);
    EXPECT_TRUE(s.music);
    EXPECT_FALSE(s.shapes);
    s.sound = false;
    s.music = false;
    s.shapes = true;
    ASSERT_TRUE(s.save());
    Settings t;
    ASSERT_TRUE(t.load(path));
    EXPECT_FALSE(t.sound);
    EXPECT_TRUE(t.haptics);
    EXPECT_FALSE(t.music);
    EXPECT_TRUE(t.shapes);

    std::ofstream(path) << "{ not json";
    Settings u;
    EXPECT_FALSE(u.load(path));
    EXPECT_TRUE(u.sound);
    u.haptics = false;
    ASSERT_TRUE(u.save());  // a bad file is replaced by a good one
    Settings v;
    ASSERT_TRUE(v.load(path));
    EXPECT_FALSE(v.haptics);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bl::test
