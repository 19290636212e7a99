// The rivals' content: three templates that satisfy what the rival behaviours expect of the scene
// (tag, seats, capacity, throw-out and wreck fields, the flash on a material with
// "_EmissionColor", the bash effect, the name tag), each in its own paint; in every world scene
// and Stage1Loop the rivals' group with all three, inactive, far from the player's start; route
// points at every crossing and across the whole town.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "bus/CollectRiders.h"
#include "effects/MaterialEmissionTransition.h"
#include "platform/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextLabel.h"
#include "rivals/AiMovementConttroller.h"
#include "rivals/AiNames.h"
#include "rivals/AiPlayerController.h"
#include "rivals/BusGroupOn.h"
#include "rivals/GetNameList.h"

namespace bl {
namespace {

// Loads the real templates and scenes and checks the references and values that the rival
// behaviours rely on. The player's template serves as the measure for values both kinds of bus
// must share. Each scene is then loaded in its own engine, where the rivals are reached through
// the group object and the route points through their parent. Assets come from the environment
// variable if it is set and not empty, otherwise from the path fixed at build time.
std::string AssetsDir() {
    const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
    return env && *env ? env : BUSLOAD_ASSETS_DIR;
}

TEST(RivalTemplates, EachIsACompleteRivalInItsOwnPaint) {
    Engine eng(EngineConfig{.assetsDir = AssetsDir(), .quietErrors = true});
    GameObject* player = eng.Template("templates/bus/PlayerBus.json");
    ASSERT_TRUE(player);
    const CollectRiders* mine = player->GetComponent<CollectRiders>();
    // Collects the body mesh name of each rival. A set drops duplicates, so its size is 3 at the
    // end only if no two share a body.
    std::set<std::string> bodies;
    for (int k = 1; k <= 3; ++k) {
        const std::string path = "templates/rivals/RivalBus" + std::to_string(k) + ".json";
        GameObject* rival = eng.Template(path);
        ASSERT_TRUE(rival) << path;
        EXPECT_EQ(rival->tag(), "AiBus") << path;
        EXPECT_TRUE(rival->GetComponent<NavAgent>()) << path;
        EXPECT_TRUE(rival->GetComponent<AiMovementConttroller>()) << path;
        // One collider that is not a trigger is enough; others on the bus may be triggers.
        bool solid = false;
        for (Collider* c : rival->GetComponents<Collider>()) solid |= !c->isTrigger;
        EXPECT_TRUE(solid) << path << ": meets buses, passengers and rings";

        const CollectRiders* cr = rival->GetComponent<CollectRiders>();
        ASSERT_TRUE(cr) << path;
        EXPECT_TRUE(cr->isAiPLayer);
        const int seats = static_cast<int>(cr->InsidePeople.size());
        EXPECT_GE(seats, 110) << path;
        // The two lists are read with the same slot index, so a shorter colour list would be
        // indexed past its end.
        EXPECT_EQ(cr->PickedUpColor.size(), cr->InsidePeople.size());
        ASSERT_TRUE(cr->InsidePeople[0]);
        EXPECT_FALSE(cr->InsidePeople[0]->activeSelf()) << "slot 0 never a passenger";
        // A bus that holds fewer than kDropOffLoad could never carry that load. The upper limit
        // leaves out slot 0: with 110 entries at most 109 can ride.
        EXPECT_GE(cr->AiCapacity, AiMovementConttroller::kDropOffLoad) << path;
        EXPECT_LE(cr->AiCapacity, seats - 1) << path;
        EXPECT_TRUE(cr->WhiteMan) << path;
        // Emptied seats are painted in this colour, so it has to match the player's.
        EXPECT_TRUE(ColorEquals(cr->OffColor, mine->OffColor)) << path;
        for (const auto& m : {cr->BlueManMat, cr->OrangeManMat, cr->PupleManMat}) EXPECT_TRUE(m) << path;
        EXPECT_TRUE(cr->RunMan && cr->CapacityText && cr->TheBus) << path;
        // Health and wreck fields like the player's bus.
        EXPECT_EQ(cr->BusHealthValue, mine->BusHealthValue);
        EXPECT_TRUE(cr->HealthImage && cr->HealthCanvas && cr->ExplodeBusFX && cr->DeadMan) << path;

        const AiPlayerController* clash = rival->GetComponent<AiPlayerController>();
        ASSERT_TRUE(clash) << path;
        ASSERT_TRUE(clash->AnimatedChild) << path;
        // Two components each hold a reference to the body. They must point to the same object, or
        // a flash started through one would not be seen through the other.
        EXPECT_EQ(clash->AnimatedChild.get(), cr->TheBus.get()) << "the flash is on the body CollectRiders consults";
        const auto* flash = clash->AnimatedChild->GetComponent<MaterialEmissionTransition>();
        ASSERT_TRUE(flash && flash->renderer) << path;
        ASSERT_TRUE(flash->renderer->sharedMaterial) << path;
        // The flash changes this property, so a material without it would show nothing.
        EXPECT_TRUE(flash->renderer->sharedMaterial->HasProperty("_EmissionColor")) << path;
        EXPECT_TRUE(clash->BashFx) << path;

        bodies.insert(flash->renderer->gameObject()->GetComponent<MeshFilter>()->mesh->resourceName);
    }
    EXPECT_EQ(bodies.size(), 3u) << "a body model (paint) each";

    GameObject* tag = eng.Template("templates/rivals/NameTag.json");
    ASSERT_TRUE(tag);
    const AiNames* names = tag->GetComponent<AiNames>();
    ASSERT_TRUE(names);
    // The label must be the tag's own, not one on some other object.
    EXPECT_EQ(names->MyName.get(), tag->GetComponent<TextLabel>());
    EXPECT_TRUE(tag->GetComponent<TextLabel>()->faceCamera);
}

// Holds no state of its own; the parameter is the scene's name without folder or extension.
class RivalWorld : public testing::TestWithParam<const char*> {};

TEST_P(RivalWorld, HoldsTheGroupWithThreeWaitingRivalsAndRoutePointsOverTheTown) {
    Engine eng(EngineConfig{.assetsDir = AssetsDir(), .quietErrors = true});
    eng.loadBuildList();
    // Fatal on purpose: after a failed load the lookups below would have no scene to search.
    ASSERT_NO_THROW(eng.LoadSceneNow(std::string("scenes/") + GetParam() + ".json"));
    GameObject* group = eng.Find("AiBuses");
    ASSERT_TRUE(group);
    const BusGroupOn* on = group->GetComponent<BusGroupOn>();
    ASSERT_TRUE(on);
    const GetNameList* list = group->GetComponent<GetNameList>();
    ASSERT_TRUE(list && list->assetNames);
    const Vec3 start = eng.Find("PlayerBus")->position();
    // Goes through the group's own references rather than searching by name, so an unset or wrong
    // reference is caught too.
    for (const Ref<GameObject>* b : {&on->Bus1, &on->Bus2, &on->Bus3}) {
        GameObject* bus = b->get();
        ASSERT_TRUE(bus);
        EXPECT_FALSE(bus->activeSelf()) << bus->name() << " waits for the release";
        EXPECT_EQ(bus->parent(), group);
        EXPECT_GT(Distance(bus->position(), start), 30) << bus->name() << " starts far from the player";
        GameObject* tag = bus->FindChild("NameTag");
        ASSERT_TRUE(tag) << bus->name();
        // The tag needs the group that holds the name list, and in each scene this must be that
        // scene's own group.
        EXPECT_EQ(tag->GetComponent<AiNames>()->BusGroup.get(), group);
    }

    // Route points at every crossing, spread over the whole town.
    std::vector<Vec3> points;
    // Gathers the descendants at every depth, but not the parent object itself. It is a
    // std::function because a lambda cannot call itself by name otherwise.
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        for (auto& c : o->children()) {
            points.push_back(c->position());
            walk(c.get());
        }
    };
    walk(eng.Find("AiBusRoutePoints"));
    ASSERT_FALSE(points.empty());
    // Guards the loop below, which would pass without checking anything if no crossing carried the
    // tag.
    ASSERT_GT(eng.CountWithTag("wayPoint"), 4u);
    for (GameObject* crossing : eng.FindGameObjectsWithTag("wayPoint")) {
        float nearest = 1e9f;
        for (const Vec3& p : points) nearest = std::min(nearest, Distance(p, crossing->position()));
        // A point within one unit counts as being at the crossing, so small offsets are allowed
        // but a missing point is not.
        EXPECT_LT(nearest, 1.0f) << crossing->name();
    }
    // The limits start reversed, so the first point sets all four.
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const Vec3& p : points) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    GameObject* ground = eng.Find("Ground");
    ASSERT_TRUE(ground);
    // The outermost streets run near the town's border: the points span most of the ground.
    const Vec3 half = ground->GetComponent<Collider>()->shape().halfExtents;
    // The collider gives half sizes, hence the factor 2. With a half size of 50 the ground is 100
    // wide and the points must span more than 70. Both axes are checked, as points along a single
    // street would pass one of them.
    EXPECT_GT(x1 - x0, 0.7f * 2 * half.x);
    EXPECT_GT(z1 - z0, 0.7f * 2 * half.z);
}

// Stage1Loop must meet the same conditions as the six worlds. The scene's name becomes the test's
// name, so a failure shows at once which scene is meant; such names may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Worlds, RivalWorld,
                         testing::Values("World1", "World2", "World3", "World4", "World5", "World6", "Stage1Loop"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace bl
