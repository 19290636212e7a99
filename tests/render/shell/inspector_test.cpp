// The inspector's edits: a field takes a value as a scene file gives it (numbers, colours,
// references by "Name#serial", resources by name) and refuses one that does not fit, naming why;
// and the inspector draws over a scene with every kind of field without trouble.
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveFactory.h"
#include "platform/ui/Button.h"
#include "render/render_fixture.h"
#include "render/shell/Inspector.h"

namespace bl::test {
namespace {

class InspectorTest : public WindowTest {};

TEST_F(InspectorTest, FieldsTakeValuesAsSceneFilesGiveThemAndRefuseOnesThatDoNotFit) {
    GameObject* camObj = AddCamera(*engine, {0, 0, -5}, {0, 0, 0, 1});
    auto* cam = camObj->GetComponent<Camera>();
    GameObject* cube = PrimitiveFactory::CreatePrimitive(*engine, PrimitiveType::Cube);
    auto* mr = cube->GetComponent<MeshRenderer>();
    GameObject* b = engine->CreateObject("Button");
    auto* button = static_cast<Button*>(engine->AddComponent(b, Button::StaticType()));

    auto apply = [&](Component& c, const char* field, const Json& v, std::string* err = nullptr) {
        const FieldDesc* f = c.type().findField(field);
        EXPECT_NE(f, nullptr) << field;
        return f && Inspector::ApplyField(*engine, c, *f, v, err);
    };
    EXPECT_TRUE(apply(*cam, "fieldOfView", 45.5));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45.5f);
    EXPECT_TRUE(apply(*cam, "backgroundColor", Json::array({0.1, 0.2, 0.3, 1})));
    EXPECT_TRUE(ColorEquals(cam->backgroundColor, {0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(apply(*mr, "material", "color:#ff0000"));
    ASSERT_TRUE(mr->sharedMaterial);
    EXPECT_TRUE(ColorEquals(mr->sharedMaterial->color, {1, 0, 0, 1}));
    const std::string id = cube->name() + "#" + std::to_string(cube->serial());
    EXPECT_TRUE(apply(*button, "target", Json{{"ref", id}}));
    EXPECT_EQ(button->target.get(), cube);

    std::string err;
    EXPECT_FALSE(apply(*cam, "fieldOfView", "wide", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45.5f);  // unchanged
    EXPECT_FALSE(apply(*mr, "material", "NoSuchMaterial", &err));
    EXPECT_NE(err.find("NoSuchMaterial"), std::string::npos);
}

TEST_F(InspectorTest, DrawsOverATownSceneWithAnObjectSelected) {
    engine->loadBuildList();
    if (engine->buildList().size() < 2) GTEST_SKIP() << "no town scene generated yet";
    engine->LoadSceneNow(engine->buildList()[1]);
    open();
    window->inspector().visible = true;
    for (const char* name : {"PlayerBus", "LevelFlow", "Main Camera"}) {
        window->inspector().select(engine->Find(name, true));
        ASSERT_TRUE(window->step(1.0f / 60)) << name;
    }
    // The inspector's dark window covers the upper left of the picture.
    auto brightness = [&] {
        double sum = 0;
        for (int y = 600; y < 900; y += 3)
            for (int x = 20; x < 300; x += 3) {
                Color c = pixel(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    capture();
    const double with = brightness();
    window->inspector().visible = false;
    capture();
    EXPECT_LT(with, brightness() * 0.6);
}

}  // namespace
}  // namespace bl::test
