// The drawing of a small fixture scene, checked pixel by pixel where the result is known: the
// sky, a lit cube, a label's text inside its rectangle, and a radial fill's share.
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveFactory.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "render/draw/Font.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

const Color kSky{0.2f, 0.4f, 0.8f, 1};

class ScreenshotTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        AddCamera(*engine, {0, 0, -5}, kSky);
        canvas = AddCanvas(*engine);
    }

    GameObject* cube(Vec3 pos, Color albedo, Vec3 scale = {2, 2, 2}) {
        GameObject* c = PrimitiveFactory::CreatePrimitive(*engine, PrimitiveType::Cube);
        c->localPosition = pos;
        c->localScale = scale;
        c->GetComponent<MeshRenderer>()->setMaterial(std::make_shared<Material>("standard", albedo));
        return c;
    }

    GameObject* radial(float x, float y, float size, float amount, int origin, bool clockwise) {
        GameObject* o = AddRect(*engine, canvas, "Radial", x, y, size, size);
        auto* img = static_cast<Image*>(engine->AddComponent(o, Image::StaticType()));
        img->color = {0, 1, 0, 1};
        img->fillMethod = FillMethod::Radial360;
        img->fillOrigin = origin;
        img->fillClockwise = clockwise;
        img->setFillAmount(amount);
        return o;
    }

    bool green(int x, int y) const {
        Color c = pixel(x, y);
        return c.g > 0.9f && c.r < 0.1f && c.b < 0.1f;
    }

    GameObject* canvas = nullptr;
};

TEST_F(ScreenshotTest, SkyFillsTheCornersAndALitCubeShowsItsShadedColour) {
    const Color albedo{0.8f, 0.3f, 0.2f, 1};
    cube({0, 0, 0}, albedo);
    open();
    engine->Frame(1.0f / 60);
    capture();
    ASSERT_EQ(width, 540);
    ASSERT_EQ(height, 960);
    for (auto [x, y] : {std::pair{0, 0}, {539, 0}, {0, 959}})
        EXPECT_LT(diff(pixel(x, y), kSky), 2.5f / 255) << x << "," << y;
    // The face toward the camera looks along -Z; it is lit by the sun and the ambient light.
    Color expected = SceneRenderer::Shade(window->scene().lighting, albedo, {0, 0, -1});
    EXPECT_LT(diff(pixel(270, 480), expected), 3.0f / 255)
        << pixel(270, 480).r << " " << pixel(270, 480).g << " " << pixel(270, 480).b;
    // The cube's silhouette: 2 units wide at 4 units from a 60-degree camera is 0.433 of the height.
    int top = 480;
    while (top < 959 && diff(pixel(270, top + 1), kSky) > 0.05f) ++top;
    EXPECT_NEAR(top - 480, 0.433 * 480, 3);
}

TEST_F(ScreenshotTest, EmissionAddsToTheLitColourAndUnlitShowsTheColourAsItIs) {
    GameObject* glow = cube({-1.2f, 0, 0}, {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1});
    glow->GetComponent<MeshRenderer>()->material()->SetColor("_EmissionColor", {0.5f, 0, 0, 1});
    GameObject* flat = cube({1.2f, 0, 0}, {0.1f, 0.6f, 0.3f, 1}, {1, 1, 1});
    flat->GetComponent<MeshRenderer>()->setMaterial(std::make_shared<Material>("unlit", Color{0.1f, 0.6f, 0.3f, 1}));
    open();
    engine->Frame(1.0f / 60);
    capture();
    Color lit = SceneRenderer::Shade(window->scene().lighting, {0.2f, 0.2f, 0.2f, 1}, {0, 0, -1});
    // The centres of the two cubes' front faces on screen.
    Camera* cam = Camera::Main(*engine);
    Vec3 a = cam->WorldToScreenPoint({-1.2f, 0, -0.5f}, 540, 960), b = cam->WorldToScreenPoint({1.2f, 0, -0.5f}, 540, 960);
    EXPECT_LT(diff(pixel(static_cast<int>(a.x), static_cast<int>(a.y)), {lit.r + 0.5f, lit.g, lit.b, 1}), 3.0f / 255);
    EXPECT_LT(diff(pixel(static_cast<int>(b.x), static_cast<int>(b.y)), {0.1f, 0.6f, 0.3f, 1}), 2.5f / 255);
}

TEST_F(ScreenshotTest, ALabelDrawsItsTextInsideItsRectangle) {
    GameObject* o = AddRect(*engine, canvas, "Label", 40, 700, 300, 90);
    auto* label = static_cast<TextLabel*>(engine->AddComponent(o, TextLabel::StaticType()));
    label->text = "LEVEL 12";
    label->fontSize = 48;
    label->color = {1, 1, 1, 1};
    open();
    engine->Frame(1.0f / 60);
    capture();
    // Text pixels (near white over the blue sky) lie inside the rectangle, and there are plenty.
    const Rect r = onScreen({40, 700, 300, 90});
    int inside = 0, outside = 0;
    int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
    for (int y = static_cast<int>(r.y) - 100; y < static_cast<int>(r.yMax()) + 100; ++y)
        for (int x = 0; x < static_cast<int>(r.xMax()) + 100; ++x) {
            Color c = pixel(x, y);
            if (c.r < 0.6f) continue;
            bool in = x >= r.x && x < r.xMax() && y >= r.y && y < r.yMax();
            (in ? inside : outside)++;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GT(inside, 350);
    EXPECT_EQ(outside, 0);
    // Centred: the text's extent is symmetric about the rectangle's centre within a few pixels.
    EXPECT_NEAR((minX + maxX) * 0.5, r.center().x, 4);
    EXPECT_NEAR((minY + maxY) * 0.5, r.center().y, 8);
    EXPECT_GT(maxY - minY, 25);  // 48-unit capitals are about 35 pixels tall
}

TEST_F(ScreenshotTest, TextThatGrowsAndShrinksSharesAFewGlyphAtlases) {
    open();
    Font font;
    ASSERT_TRUE(font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    float width = 0;
    for (float px = 30; px <= 80; px += 0.25f) {
        Font::Block b = font.layout("TAP TO START", px, 0);
        EXPECT_GT(b.width, width - 0.5f);  // wider as it grows, whatever atlas it comes from
        width = b.width;
    }
    EXPECT_LE(font.atlasCount(), 14u);
    // Wrapping at a width: broken between words, every line within it, nothing lost.
    const float one = font.layout("HOLD AND DRAG TO STEER", 40, 0).width;
    Font::Block b = font.layout("HOLD AND DRAG TO STEER", 40, 300);
    ASSERT_GE(b.lines.size(), 2u);
    size_t glyphs = 0;
    for (const Font::Line& l : b.lines) {
        EXPECT_LE(l.width, 300);
        glyphs += l.count;
    }
    EXPECT_EQ(glyphs, 18u);  // the letters; spaces draw nothing
    EXPECT_GT(one, 300);
}

struct FillCase {
    const char* name;
    float amount;
    int origin;
    bool clockwise;
    float share;       // of the square
    int qx, qy;        // a quadrant (0 left/bottom, 1 right/top) that is fully covered
};

void PrintTo(const FillCase& f, std::ostream* os) { *os << f.name; }

class RadialFillTest : public ScreenshotTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RadialFillTest, CoversTheExpectedShareOfItsRectangle) {
    const FillCase& f = GetParam();
    radial(300, 100, 200, f.amount, f.origin, f.clockwise);
    open();
    engine->Frame(1.0f / 60);
    capture();
    const Rect r = onScreen({300, 100, 200, 200});
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int size = static_cast<int>(std::lround(r.width));
    int covered = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) covered += green(x, y);
    EXPECT_NEAR(static_cast<double>(covered) / (size * size), f.share, 0.015);
    // The quadrant that must be full, sampled away from its edges.
    int cx = x0 + (f.qx ? size * 3 / 4 : size / 4), cy = y0 + (f.qy ? size * 3 / 4 : size / 4);
    EXPECT_TRUE(green(cx, cy)) << cx << "," << cy;
    // Nothing is drawn outside the rectangle.
    EXPECT_FALSE(green(x0 - 2, y0 + size / 2));
    EXPECT_FALSE(green(x0 + size + 2, y0 + size / 2));
}

INSTANTIATE_TEST_SUITE_P(Fills, RadialFillTest,
                         ::testing::Values(FillCase{"QuarterFromTopClockwise", 0.25f, 2, true, 0.25f, 1, 1},
                                           FillCase{"QuarterFromTopAnticlockwise", 0.25f, 2, false, 0.25f, 0, 1},
                                           FillCase{"FiveEighthsFromBottom", 0.625f, 0, true, 0.625f, 0, 1},
                                           FillCase{"Full", 1.0f, 1, true, 1.0f, 0, 0}),
                         [](const ::testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

TEST_F(ScreenshotTest, ASpriteRendererFacesTheCameraInItsColour) {
    GameObject* o = engine->CreateObject("Marker");
    o->localPosition = {0, 0, 0};
    auto* sr = static_cast<SpriteRenderer*>(engine->AddComponent(o, SpriteRenderer::StaticType()));
    sr->sprite = engine->resources().get<Sprite>("shape:square");
    sr->color = {1, 0.5f, 0, 1};
    o->localScale = {3, 3, 1};
    open();
    engine->Frame(1.0f / 60);
    capture();
    EXPECT_LT(diff(pixel(270, 480), {1, 0.5f, 0, 1}), 2.5f / 255);
}

// The same shaders on OpenGL ES 3.0 (the phones' and browsers' OpenGL): the scene, a fill and a
// label draw alike.
TEST_F(ScreenshotTest, ALineRendererDrawsItsPolylineOnlyWhileEnabled) {
    // An officer's shot: two points in world space, shown for a moment and hidden again.
    GameObject* o = engine->CreateObject("Shot");
    auto* line = static_cast<LineRenderer*>(engine->AddComponent(o, LineRenderer::StaticType()));
    line->width = 0.3f;
    line->color = {1, 1, 0, 1};
    line->setPositionCount(2);
    line->setPosition(0, {-3, 0, 0});
    line->setPosition(1, {3, 0, 0});
    open();
    auto yellow = [&](int x, int y) {
        Color c = pixel(x, y);
        return c.r > 0.9f && c.g > 0.9f && c.b < 0.1f;
    };
    engine->Frame(1.0f / 60);
    capture();
    EXPECT_TRUE(yellow(270, 480));
    EXPECT_TRUE(yellow(120, 480));
    EXPECT_FALSE(yellow(270, 560)) << "only as wide as its width";
    line->setEnabled(false);
    engine->Frame(1.0f / 60);
    capture();
    EXPECT_FALSE(yellow(270, 480));
}

TEST_F(ScreenshotTest, TheSameDrawingWorksOnAnOpenGlEsContext) {
    const Color albedo{0.3f, 0.7f, 0.4f, 1};
    cube({0, 0, 0}, albedo);
    radial(300, 100, 200, 0.25f, 2, true);
    window = std::make_unique<GameWindow>(*engine);
    GameWindowOptions o;
    o.window.hidden = true;
    o.window.vsync = false;
    o.window.preferEs = true;
    o.pauseOnFocusLoss = false;
    std::string err;
    ASSERT_TRUE(window->open(o, &err)) << err;
    ASSERT_TRUE(window->window().es()) << window->window().glVersion();
    engine->Frame(1.0f / 60);
    capture();
    EXPECT_LT(diff(pixel(0, 959), kSky), 2.5f / 255);
    EXPECT_LT(diff(pixel(270, 480), SceneRenderer::Shade(window->scene().lighting, albedo, {0, 0, -1})), 3.0f / 255);
    EXPECT_TRUE(green(450, 250));
    EXPECT_FALSE(green(350, 250));
}

}  // namespace
}  // namespace bl::test
