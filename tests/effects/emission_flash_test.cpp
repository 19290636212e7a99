// The emission flash: fades on a private material copy, exact mixes per frame, the missing
// property error, a frozen clock, and the release on destruction.
#include <gtest/gtest.h>

#include "effects/MaterialEmissionTransition.h"
#include "platform/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace bl {
namespace {

// The property that the flash looks for on a material; the error text below names it too.
const char* kEmission = "_EmissionColor";

// Compares the four channels, alpha included, with a small tolerance for the rounding of the
// mixes. The text tells which moment of the flash failed.
void ExpectColor(const Color& want, const Color& got, const char* what) {
    EXPECT_NEAR(want.r, got.r, 1e-6f) << what;
    EXPECT_NEAR(want.g, got.g, 1e-6f) << what;
    EXPECT_NEAR(want.b, got.b, 1e-6f) << what;
    EXPECT_NEAR(want.a, got.a, 1e-6f) << what;
}

struct FlashScene {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    std::shared_ptr<Material> shared = std::make_shared<Material>("standard", Color(0.2f, 0.3f, 0.4f, 1));
    MeshRenderer* rend = nullptr;
    MeshRenderer* neighbour = nullptr;  // shares the material and must keep its look
    MaterialEmissionTransition* flash = nullptr;

    // Two renderers share one material that has an emission colour, and the flash sits on the
    // first. Its renderer is set before the frame, which lets the component start before a test
    // calls it.
    FlashScene() {
        shared->resourceName = "BusPaint";
        shared->SetColor(kEmission, Color(0.5f, 0.5f, 0.5f, 1));
        GameObject* body = eng.CreateObject("Body");
        rend = static_cast<MeshRenderer*>(eng.AddComponent(body, MeshRenderer::StaticType()));
        rend->setMaterial(shared);
        GameObject* other = eng.CreateObject("Other");
        neighbour = static_cast<MeshRenderer*>(eng.AddComponent(other, MeshRenderer::StaticType()));
        neighbour->setMaterial(shared);
        flash = static_cast<MaterialEmissionTransition*>(
            eng.AddComponent(body, MaterialEmissionTransition::StaticType()));
        flash->renderer = rend;
        eng.Frame(0.02f);
    }
    // Reads the private copy, so a flash must have been started first; until then there may be no
    // material to ask.
    Color emission() const { return flash->material->GetColor(kEmission); }
};

TEST(EmissionFlash, ZeroPulsesRestOnTheFirstColourAtOnce) {
    FlashScene s;
    // Without pulses there is no fade to wait for: the resting colour and the cleared flag must be
    // there when the call returns, with no frame run.
    s.flash->transitionCount = 0;
    s.flash->emissionColor1 = Color(0.9f, 0.1f, 0.2f, 0.7f);
    s.flash->StartFlashingNow();
    ASSERT_TRUE(s.flash->material);
    EXPECT_EQ(s.rend->sharedMaterial, s.flash->material) << "the renderer uses the copy";
    EXPECT_NE(s.flash->material, s.shared);
    ExpectColor(Color(0.9f, 0.1f, 0.2f, 0.7f), s.emission(), "resting colour");
    EXPECT_FALSE(s.flash->HasBeenHit);
    ExpectColor(Color(0.5f, 0.5f, 0.5f, 1), s.shared->GetColor(kEmission), "shared material untouched");
    EXPECT_EQ(s.neighbour->sharedMaterial, s.shared);
}

TEST(EmissionFlash, EachFrameShowsTheExactMixAndFadesEndOnTheirEndColour) {
    FlashScene s;
    const Color c1(1, 0.5f, 0, 1), c2(0, 0, 1, 0);
    s.flash->emissionColor1 = c1;
    s.flash->emissionColor2 = c2;
    s.flash->transitionDuration = 1.0f;
    // One pulse is a fade to the second colour and a fade back, each lasting the full duration of
    // one second.
    s.flash->transitionCount = 1;
    s.flash->StartFlashingNow();
    EXPECT_TRUE(s.flash->HasBeenHit);
    ExpectColor(c1, s.emission(), "the first write is the start colour");

    // 0.3 s frames: three mixes, then a frame past the end finishes the first fade on c2 and
    // starts the way back in the same frame.
    float start = s.eng.time();
    for (int f = 1; f <= 3; ++f) {
        s.eng.Frame(0.3f);
        // Taken from the engine's clock rather than from f times 0.3, so the expected mix follows
        // the same time as the flash. At 0.3 seconds it is red 0.7, green 0.35, blue 0.3 and alpha
        // 0.7.
        const float t = Clamp01((s.eng.time() - start) / 1.0f);
        ExpectColor(c1 + (c2 - c1) * t, s.emission(), "way out");
    }
    // This frame reaches 1.2 seconds. The mix is held at the end colour instead of running past
    // it.
    s.eng.Frame(0.3f);
    ExpectColor(c2, s.emission(), "first fade ends on its end colour despite the overshoot");
    EXPECT_TRUE(s.flash->HasBeenHit);

    // The way back is timed from this frame; the 0.2 seconds of overshoot are not carried over.
    start = s.eng.time();
    for (int f = 1; f <= 3; ++f) {
        s.eng.Frame(0.3f);
        const float t = Clamp01((s.eng.time() - start) / 1.0f);
        ExpectColor(c2 + (c1 - c2) * t, s.emission(), "way back");
        EXPECT_TRUE(s.flash->HasBeenHit);
    }
    s.eng.Frame(0.3f);
    ExpectColor(c1, s.emission(), "rests on the first colour");
    EXPECT_FALSE(s.flash->HasBeenHit);
    ExpectColor(Color(0.5f, 0.5f, 0.5f, 1), s.shared->GetColor(kEmission), "shared material untouched");
}

TEST(EmissionFlash, DefaultsPulseThreeTimesInAboutTwelveSeconds) {
    FlashScene s;
    s.flash->StartFlashingNow();
    const float start = s.eng.time();
    while (s.flash->HasBeenHit && s.eng.time() < start + 20) s.eng.Frame(0.02f);
    // Three pulses are six fades of two seconds. A fade ends on a frame boundary and may run up to
    // 0.02 seconds long, about 0.12 in all, which the tolerance covers.
    EXPECT_NEAR(s.eng.time() - start, 12.0f, 0.15f);
    ExpectColor(Color::white(), s.emission(), "ends white");
}

TEST(EmissionFlash, MaterialWithoutEmissionLogsAndDoesNotFlash) {
    FlashScene s;
    auto unlit = std::make_shared<Material>("unlit", Color(1, 0, 0, 1));
    // Replaced before the flash starts, so the check meets a material that lacks the property.
    s.rend->setMaterial(unlit);
    s.flash->StartFlashingNow();
    ASSERT_EQ(s.eng.log().errors().size(), 1u);
    EXPECT_EQ(s.eng.log().errors()[0], "Material is missing the _EmissionColor property.");
    EXPECT_TRUE(s.flash->HasBeenHit) << "the caller's flag stays";
    for (int i = 0; i < 10; ++i) s.eng.Frame(0.5f);
    EXPECT_TRUE(s.flash->HasBeenHit);
    // Called directly, this makes the same check again and logs again; the earlier failure is not
    // remembered.
    s.flash->BeginFlash();
    EXPECT_EQ(s.eng.log().errors().size(), 2u) << "one error per attempt";
}

TEST(EmissionFlash, FrozenClockHoldsTheColour) {
    FlashScene s;
    s.flash->transitionDuration = 1.0f;
    s.flash->StartFlashingNow();
    s.eng.Frame(0.25f);
    const Color held = s.emission();
    s.eng.setTimeScale(0);
    // Five seconds of frames, far longer than the fade, but the scaled clock stands still and the
    // mix with it.
    for (int i = 0; i < 20; ++i) s.eng.Frame(0.25f);
    ExpectColor(held, s.emission(), "frozen");
    EXPECT_TRUE(s.flash->HasBeenHit);
    s.eng.setTimeScale(1);
    s.eng.Frame(0.25f);
    // Red goes on from 0.75 at a quarter of the fade to 0.5 at half, without a jump for the frozen
    // frames.
    EXPECT_LT(s.emission().r, held.r) << "fading on toward black";
}

TEST(EmissionFlash, DestroyReleasesTheCopy) {
    FlashScene s;
    s.flash->StartFlashingNow();
    // A weak pointer watches the copy without owning it; a shared one would keep it alive and
    // spoil the last check.
    std::weak_ptr<Material> copy = s.flash->material;
    s.eng.Frame(0.1f);
    s.eng.Destroy(s.flash);
    s.eng.Frame(0.1f);
    // The renderer has to let go as well, since its reference would otherwise keep the copy alive
    // after the component is gone.
    EXPECT_EQ(s.rend->sharedMaterial, nullptr);
    EXPECT_TRUE(copy.expired());
}

}  // namespace
}  // namespace bl
