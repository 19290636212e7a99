// Rendering data: material copies, the emission property, procedural meshes and their
// composition, the cylinder modifier, the run-time cube primitive and skinned figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/CylinderModifier.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveFactory.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace bl {
namespace {

// Each engine gets the same assets folder and the same seed, so two tests differ only in what they
// do themselves. The initialisers have to stay in the order in which the fields are declared, as
// C++ requires.
EngineConfig Cfg() { return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}; }

// AddComponent works from a run-time type, so its result has to be cast back. The cast is
// unchecked and holds because the same T supplies both the type asked for and the type returned.
template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

TEST(Material, OwnCopyChangesOnlyItsObject) {
    Engine eng(Cfg());
    auto shared = eng.resources().get<Material>("color:#ff0000");
    ASSERT_TRUE(shared);
    auto* a = Add<MeshRenderer>(eng, eng.CreateObject("A"));
    auto* b = Add<MeshRenderer>(eng, eng.CreateObject("B"));
    a->setMaterial(shared);
    b->setMaterial(shared);

    std::shared_ptr<Material> ownRef = a->materialRef();  // kept alive so a new copy cannot reuse its address
    // materialRef() has already made the copy, so this call must hand back that same object and
    // not a second one.
    Material* own = a->material();
    EXPECT_EQ(own, ownRef.get());
    own->color = Color::blue();
    own->SetColor("_EmissionColor", Color::white());
    EXPECT_EQ(a->material(), own) << "the copy is made once";
    EXPECT_TRUE(a->hasOwnMaterial());
    // B was given the same shared material, so a change that leaked out of A's copy would show
    // here as blue.
    EXPECT_TRUE(ColorEquals(b->sharedMaterial->color, Color::red()));
    EXPECT_TRUE(ColorEquals(shared->GetColor("_EmissionColor"), Color::black()));
    EXPECT_EQ(eng.resources().get<Material>("color:#ff0000"), shared) << "the cached resource is untouched";
    EXPECT_TRUE(ColorEquals(eng.resources().get<Material>("color:#ff0000")->color, Color::red()));

    // Assigning a shared material again makes the next material() call copy afresh.
    a->setMaterial(shared);
    // The own copy is given up by the assignment itself, before anything asks for a new one.
    EXPECT_FALSE(a->hasOwnMaterial());
    EXPECT_NE(a->material(), own);
    // The new copy starts from the shared red; the blue set on the earlier copy must not carry
    // over.
    EXPECT_TRUE(ColorEquals(a->material()->color, Color::red()));
    // A renderer without any material still gets one to colour.
    auto* c = Add<MeshRenderer>(eng, eng.CreateObject("C"));
    ASSERT_NE(c->material(), nullptr);
}

// A copy prepared ahead changes nothing until it is taken, and is then exactly the copy that
// would have been made at that moment: of the shared material's state then, or of another
// material assigned since.
TEST(Material, PreparedOwnCopyIsTheCopyMadeWhenTaken) {
    Engine eng(Cfg());
    auto red = eng.resources().get<Material>("color:#ff0000");
    auto green = eng.resources().get<Material>("color:#00ff00");
    ASSERT_TRUE(red && green);
    struct Case {
        const char* what;
        std::shared_ptr<Material> assignedAfter;  // null: the shared material is kept
    };
    // The first round changes the source after the copy was prepared, the second also replaces it.
    // A prepared copy handed out as it stood would fail both.
    for (const Case& c : {Case{"same material", nullptr}, Case{"another assigned since", green}}) {
        SCOPED_TRACE(c.what);
        auto* r = Add<MeshRenderer>(eng, eng.CreateObject("R"));
        r->setMaterial(red);
        r->prepareOwnMaterial();
        EXPECT_FALSE(r->hasOwnMaterial());
        EXPECT_EQ(r->sharedMaterial, red) << "nothing changes before the copy is taken";
        red->SetColor("_EmissionColor", Color::blue());  // changed after the copy was prepared
        if (c.assignedAfter) r->setMaterial(c.assignedAfter);
        const std::shared_ptr<Material> from = r->sharedMaterial;
        // The reference is copied at the same moment as the own copy is taken, so in the first
        // round both must hold the blue emission and in the second both must match green.
        const std::shared_ptr<Material> want = from->Copy();
        Material* own = r->material();
        EXPECT_NE(own, from.get());
        EXPECT_TRUE(r->hasOwnMaterial());
        EXPECT_EQ(own->resourceName, want->resourceName);
        EXPECT_EQ(own->shader(), want->shader());
        EXPECT_TRUE(ColorEquals(own->color, want->color));
        // The loop below only looks up the keys of want, so an extra property in own would go
        // unnoticed without this size check.
        ASSERT_EQ(own->properties().size(), want->properties().size());
        for (const auto& [k, v] : want->properties()) EXPECT_TRUE(ColorEquals(own->GetColor(k), v)) << k;
        own->color = Color::white();
        EXPECT_FALSE(ColorEquals(from->color, Color::white())) << "the copy is its own";
        // red is used again by the next round, so its emission is put back to black.
        red->SetColor("_EmissionColor", Color::black());
    }
}

TEST(Material, OwnCopiesOfRemovedRenderersAreReusedAsNewCopies) {
    // Own materials of removed renderers come back as later renderers' own copies: each is what
    // a new copy would be (another shader and other properties included), and a material still
    // held elsewhere is never handed out again.
    Engine eng(Cfg());
    auto red = eng.resources().get<Material>("color:#ff0000");
    auto unlit = eng.resources().get<Material>("unlit");
    ASSERT_TRUE(red && unlit);
    std::shared_ptr<Material> held;
    // Plain addresses, used only for comparison and never dereferenced. Shared pointers here would
    // keep the materials in use and so prevent the reuse under test.
    std::vector<Material*> gone;
    for (int i = 0; i < 4; ++i) {
        GameObject* o = eng.CreateObject("Old");
        auto* r = Add<MeshRenderer>(eng, o);
        r->setMaterial(red);
        // Colour, emission and name are all changed, so that whatever a reused material keeps from
        // its old owner shows up against a new copy below.
        r->material()->color = Color::green();
        r->material()->SetColor("_EmissionColor", Color::blue());
        r->material()->resourceName = "renamed";
        if (i == 3) held = r->materialRef();  // still in use after its renderer goes
        else gone.push_back(r->material());
        eng.Destroy(o);
    }
    // The frame comes before any new renderer is made, so that the removals are finished and the
    // three materials are free to be handed out.
    eng.Frame(0.02f);
    // Three freed copies serve three rounds, none of which gives its copy back. Starting with
    // unlit makes a former copy of red change its shader as well as its values.
    for (const auto& from : {unlit, red, unlit}) {
        SCOPED_TRACE(from->resourceName);
        auto* r = Add<MeshRenderer>(eng, eng.CreateObject("New"));
        r->setMaterial(from);
        const std::shared_ptr<Material> want = from->Copy();
        Material* own = r->material();
        EXPECT_NE(std::find(gone.begin(), gone.end(), own), gone.end()) << "a removed renderer's copy, reused";
        EXPECT_NE(own, held.get());
        EXPECT_EQ(own->resourceName, want->resourceName);
        EXPECT_EQ(own->shader(), want->shader());
        EXPECT_TRUE(ColorEquals(own->color, want->color));
        ASSERT_EQ(own->properties().size(), want->properties().size());
        for (const auto& [k, v] : want->properties()) EXPECT_TRUE(ColorEquals(own->GetColor(k), v)) << k;
    }
    // Still the green of its removed renderer: handing this material out again would have
    // overwritten it.
    EXPECT_TRUE(ColorEquals(held->color, Color::green()));
}

// A property is known to a material through its shader or through its own JSON. SetColor on an
// unknown one returns false and does not add it, which lets a caller detect the missing emission.
TEST(Material, MissingEmissionPropertyIsDetectable) {
    Material lit("standard"), unlit("unlit");
    EXPECT_TRUE(lit.HasProperty("_EmissionColor"));
    EXPECT_TRUE(unlit.HasProperty("_Color"));
    EXPECT_FALSE(unlit.HasProperty("_EmissionColor"));
    EXPECT_FALSE(unlit.SetColor("_EmissionColor", Color::white()));
    EXPECT_FALSE(unlit.Copy()->HasProperty("_EmissionColor")) << "copies keep the property set";
    // "_Color" and the color field are one value, so setting it by name must show in the field.
    EXPECT_TRUE(unlit.SetColor("_Color", Color::green()));
    EXPECT_TRUE(ColorEquals(unlit.color, Color::green()));

    // Declaring "_Glow" adds that one name to what the shader has; the emission property does not
    // come with it.
    auto declared = Material::FromJson(Json::parse(R"({"shader": "unlit", "properties": {"_Glow": "#ffffff"}})"));
    EXPECT_TRUE(declared->HasProperty("_Glow"));
    EXPECT_FALSE(declared->HasProperty("_EmissionColor"));
    // An unknown shader and an unknown key, here "colour" for "color", both throw, so a spelling
    // slip in an asset cannot pass unnoticed.
    EXPECT_THROW(Material::FromJson(Json::parse(R"({"shader": "toon"})")), FieldError);
    EXPECT_THROW(Material::FromJson(Json::parse(R"({"colour": [1, 0, 0]})")), FieldError);
}

// Every primitive is closed (or a flat plane), indexes only its own vertices, and every
// triangle faces away from the primitive's axis (the front is Cross(b - a, c - a)).
TEST(Mesh, PrimitivesFaceOutward) {
    // min and max are the corners of the expected bounds. The capsule is two units tall, the plane
    // has no height, and the other shapes fill a unit cube.
    struct Case {
        PrimitiveType type;
        Vec3 min, max;
    } cases[] = {
        {PrimitiveType::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveName(c.type));
        auto m = Mesh::Primitive(c.type, 16);
        // This has to pass before the loop below, which takes indices in threes and uses them on
        // vertices without a check of its own.
        ASSERT_NO_THROW(m->Validate());
        ASSERT_GT(m->triangleCount(), 0u);
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        Vec3 lo = m->boundsMin(), hi = m->boundsMax();
        EXPECT_NEAR(lo.x, c.min.x, 1e-5f);
        EXPECT_NEAR(lo.y, c.min.y, 1e-5f);
        EXPECT_NEAR(hi.y, c.max.y, 1e-5f);
        // The tolerance is a thousand times wider than for the other bounds: 0.49 still passes for
        // 0.5. A round shape built from segments reaches its full radius only where a vertex lies
        // exactly there.
        EXPECT_NEAR(hi.z, c.max.z, 1e-2f);
        for (size_t k = 0; k < m->triangles.size(); k += 3) {
            Vec3 a = m->vertices[m->triangles[k]], b = m->vertices[m->triangles[k + 1]], d = m->vertices[m->triangles[k + 2]];
            // These shapes are centred on the origin, so the middle of a triangle, taken as a
            // vector, already points outward. A positive dot product with the face normal then
            // proves the winding.
            Vec3 face = Cross(b - a, d - a), mid = (a + b + d) / 3.0f;
            // The plane passes through the origin, so the middles of its triangles lie within it
            // and say nothing about which side is the front; up is used instead.
            Vec3 out = c.type == PrimitiveType::Plane ? Vec3::up() : mid;
            // For the capsule, outward is measured from the nearest point of its inner segment, y
            // from -0.5 to 0.5. A middle at (0.3, 0.9, 0) gives (0.3, 0.4, 0), and one at (0.5,
            // 0.2, 0) gives (0.5, 0, 0).
            if (c.type == PrimitiveType::Capsule) out = mid - Vec3{0, Clamp(mid.y, -0.5f, 0.5f), 0};
            // Being strict, the comparison also rejects a triangle without area, whose cross
            // product is zero.
            ASSERT_GT(Dot(face, out), 0) << "triangle " << k / 3;
        }
    }
    auto cube = Mesh::Cube();
    // Six faces with four vertices each, instead of eight shared corners, let every face carry its
    // own normals. Two triangles per face make 12.
    EXPECT_EQ(cube->vertexCount(), 24u);
    EXPECT_EQ(cube->triangleCount(), 12u);
}

TEST(Mesh, ComposedFromPartsAndChecked) {
    auto m = Mesh::FromJson(Json::parse(R"({"parts": [
        {"primitive": "cube", "position": [0, 1, 0], "scale": [2, 1, 4], "color": "#ff0000"},
        {"primitive": "cylinder", "segments": 8, "position": [1, 0, 0], "euler": [0, 0, 90], "scale": [0.5, 0.2, 0.5]}
    ]})"));
    auto cube = Mesh::Cube();
    // Parts are appended without merging vertices, so the counts simply add up.
    EXPECT_EQ(m->vertexCount(), cube->vertexCount() + Mesh::Cylinder(8)->vertexCount());
    ASSERT_NO_THROW(m->Validate());
    // The cube sets both bounds: half its depth of 4 is 2, and its top is 0.5 raised by 1, which
    // is 1.5. The small cylinder stays inside them.
    EXPECT_NEAR(m->boundsMax().z, 2.0f, 1e-5f);
    EXPECT_NEAR(m->boundsMax().y, 1.5f, 1e-5f);
    ASSERT_EQ(m->colors.size(), m->vertexCount());
    // Colours follow the order of the parts, so the first vertex belongs to the red cube. The last
    // one belongs to the cylinder, which names no colour and gets white.
    EXPECT_TRUE(ColorEquals(m->colors.front(), Color::red()));
    EXPECT_TRUE(ColorEquals(m->colors.back(), Color::white()));

    // In order: index 3 with only three vertices, an index count that is no multiple of three, an
    // unknown primitive, too few segments, neither vertices nor parts, and a misspelt key.
    const char* bad[] = {
        R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 3]})",
        R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1]})",
        R"({"parts": [{"primitive": "cub"}]})",
        R"({"parts": [{"primitive": "cube", "segments": 1}]})",
        R"({"triangles": []})",
        R"({"parts": [{"primitive": "cube", "postion": [0, 1, 0]}]})",
    };
    for (const char* b : bad) EXPECT_THROW(Mesh::FromJson(Json::parse(b)), FieldError) << b;
}

// One object whose capsule mesh is bent by a modifier. Members are initialised in the order
// written, so eng has to stay first: the others are made through it.
struct Modified {
    Engine eng{Cfg()};
    GameObject* body = eng.CreateObject("Body");
    MeshFilter* filter = Add<MeshFilter>(eng, body);
    CylinderModifier* mod = nullptr;
    std::shared_ptr<Mesh> source = eng.resources().get<Mesh>("primitive:capsule");
    Modified(float radius) {
        filter->setMesh(source);
        mod = static_cast<CylinderModifier*>(eng.AddComponent(body, CylinderModifier::StaticType()));
        mod->radius = radius;
        mod->factor = 0.1f;
        // After this frame the filter holds the mesh bent for the starting radius, which is where
        // the tests take their first reading.
        eng.Frame(0.02f);
    }
    // Mean distance of the vertices from the z axis, so z is left out: (3, 4, 9) counts as 5. The
    // mesh must not be empty, since the sum is divided by the vertex count.
    float meanDistance() const {
        float s = 0;
        for (const Vec3& v : filter->mesh->vertices) s += std::sqrt(v.x * v.x + v.y * v.y);
        return s / static_cast<float>(filter->mesh->vertexCount());
    }
};

TEST(CylinderModifier, PlusOneThenMinusOneRestoresEveryVertex) {
    // Seven float steps up and down need not return a radius such as 0.3 to the same bits, because
    // floats near 7.3 are spaced wider than those near 0.3. The vertices must match exactly all
    // the same.
    for (float start : {0.0f, 0.3f, 2.7f, 41.9f}) {
        SCOPED_TRACE(start);
        Modified m(start);
        std::vector<Vec3> before = m.filter->mesh->vertices;
        std::vector<Vec3> sourceBefore = m.source->vertices;
        float fat = m.meanDistance();
        for (int i = 0; i < 7; ++i) {
            m.mod->radius += 1;
            m.eng.Frame(0.02f);
            // fat holds the mean of the previous step. By the rule of Shape, one more unit of
            // radius at factor 0.1 moves a vertex off the axis out by 0.1, which leaves room above
            // the 0.05 asked for.
            EXPECT_GT(m.meanDistance(), fat + 0.05f) << "each +1 is visibly fatter";
            fat = m.meanDistance();
        }
        for (int i = 0; i < 7; ++i) {
            m.mod->radius -= 1;
            m.eng.Frame(0.02f);
        }
        ASSERT_EQ(m.filter->mesh->vertices.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(m.filter->mesh->vertices[i], before[i]) << "vertex " << i;
        EXPECT_EQ(m.source->vertices, sourceBefore) << "the shared mesh is never bent";
        EXPECT_NE(m.filter->mesh, m.source) << "the object has its own copy";
    }
}

// Shape changes only the distance d from the axis, to d + (radius - d) * factor, and leaves the
// position along the axis alone.
TEST(CylinderModifier, ShapeKeepsAxisAndBendsTowardTheRadius) {
    Vec3 axis{0, 0, 1};
    // A vertex on the axis has no outward direction to move in, so it must come back unchanged
    // whatever the radius.
    EXPECT_EQ(CylinderModifier::Shape({0, 0, 3}, axis, 0.5f, 4), Vec3(0, 0, 3)) << "on the axis";
    Vec3 v = CylinderModifier::Shape({1, 0, 2}, axis, 0.5f, 3);  // halfway from 1 to 3
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.z, 2);
    // Factor 1 goes the whole way: the distance 0.5 becomes the radius 2, while z stays at -1.
    Vec3 full = CylinderModifier::Shape({0, 0.5f, -1}, axis, 1, 2);
    EXPECT_FLOAT_EQ(full.y, 2);
    EXPECT_FLOAT_EQ(full.z, -1);
}

TEST(PrimitiveFactory, CubeHasMeshRendererAndUnitBoxCollider) {
    Engine eng(Cfg());
    GameObject* cube = PrimitiveFactory::CreatePrimitive(eng, PrimitiveType::Cube);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->name(), "Cube");
    auto* f = cube->GetComponent<MeshFilter>();
    ASSERT_TRUE(f && f->mesh);
    EXPECT_EQ(f->mesh->triangleCount(), 12u);
    auto* r = cube->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->sharedMaterial);
    auto* box = cube->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The cube mesh runs from -0.5 to 0.5 on each axis, so a collider of size 1 matches its
    // extent.
    EXPECT_EQ(box->size, Vec3(1, 1, 1));
    // Two cubes share the one procedural mesh until one asks for its own.
    GameObject* other = PrimitiveFactory::CreatePrimitive(eng, PrimitiveType::Cube);
    EXPECT_EQ(other->GetComponent<MeshFilter>()->mesh, f->mesh);
}

TEST(SkinnedMeshRenderer, VerticesFollowTheirBones) {
    Engine eng(Cfg());
    GameObject* fig = eng.CreateObject("Figure");
    // Body and Arm are siblings, so moving the arm leaves the body where it is, while moving the
    // figure carries both.
    GameObject* body = eng.CreateObject("Body", fig);
    GameObject* arm = eng.CreateObject("Arm", fig);
    arm->localPosition = {1, 1, 0};
    auto* skin = Add<SkinnedMeshRenderer>(eng, body);
    auto mesh = std::make_shared<Mesh>();
    Color white = Color::white();
    // The last argument picks the bone: -1 leaves these vertices with the renderer's own object,
    // and 0 in the next call ties the small cube to bones[0], the arm, around whose position it is
    // built.
    mesh->Append(*Mesh::Cube(), {0, 0, 0}, {}, Vec3::one(), &white, -1);
    mesh->Append(*Mesh::Cube(), {1, 1, 0}, {}, {0.2f, 0.2f, 0.2f}, &white, 0);
    skin->mesh = mesh;
    skin->bones = {arm};
    // The baseline has to be baked before anything moves; the second bake must then pick up the
    // new positions from the objects alone.
    std::vector<Vec3> rest = skin->BakeWorldVertices();
    arm->localPosition = {1, 2, 0};
    fig->localPosition = {0, 0, 5};
    std::vector<Vec3> moved = skin->BakeWorldVertices();
    ASSERT_EQ(rest.size(), moved.size());
    size_t cubeVerts = Mesh::Cube()->vertexCount();
    for (size_t i = 0; i < moved.size(); ++i) {
        // Vertices of the first cube take only the figure's 5 along z. Those of the second also
        // follow the arm from y 1 to 2, so (1.1, 1.1, 0.1) ends at (1.1, 2.1, 5.1).
        Vec3 expect = rest[i] + Vec3{0, i < cubeVerts ? 0.0f : 1.0f, 5};
        ASSERT_TRUE(ApproxEqual(moved[i], expect)) << i;
    }
}

}  // namespace
}  // namespace bl
