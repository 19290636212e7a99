/*
 * Builds the town and plays the parts of physics and player for the rival tests. The constructor
 * lays out ground, route, rings and both buses and keeps pointers to the components the tests
 * read, but leaves the rival inactive, so release() comes before anything that needs it running.
 * Pick-ups and clashes are made by calling the trigger and collision hooks directly, without
 * moving a bus, so they take effect at once and can be repeated in place. Anything timed needs
 * frames() or advance() afterwards.
 */
#include "rival_fixture.h"

#include "people/ManWaiting.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace bl::test {

namespace {

template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

constexpr float kBusY = 2.339205f;
// In the order of the rings array, blue, orange, purple; the name doubles as the template's file
// name.
const char* const kRings[3] = {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"};

}  // namespace

RivalTown::RivalTown(Options o) : eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = o.seed, .quietErrors = true}) {
    GameObject* ground = eng.CreateObject("Ground");
    auto* box = Add<BoxCollider>(eng, ground);
    box->size = {200, 1, 200};
    // The box is 1 high around y 1.5, so its top is at y 2; rings, passengers and route points are
    // placed at or just above that.
    box->center = {0, 1.5f, 0};
    if (o.routeObject) {
        route = eng.CreateObject("AiBusRoutePoints");
        for (int i = 0; i < o.routePoints; ++i) {
            GameObject* p = eng.CreateObject("RoutePoint" + std::to_string(i + 1), route);
            // With the default four points, x runs -60, -20, 20, 60. Without a route object, route
            // stays null.
            p->localPosition = {-60.0f + 40.0f * static_cast<float>(i), 2, 60};
        }
    }
    for (int k = 0; k < 3; ++k) {
        rings[k] = eng.Instantiate(eng.Template(std::string("templates/people/") + kRings[k] + ".json"),
                                   {-40.0f + 40.0f * static_cast<float>(k), 2.05f, -60}, Quat());
        rings[k]->setName(kRings[k]);
    }
    player = eng.Instantiate(eng.Template("templates/bus/PlayerBus.json"), {-30, kBusY, 0}, Quat());
    player->setName("PlayerBus");
    rival = eng.Instantiate(eng.Template("templates/rivals/RivalBus1.json"), {30, kBusY, 0}, Quat());
    // Switched off before the first frame, so that frame starts the rest of the town and the rival
    // waits for release().
    rival->SetActive(false);
    playerRiders = player->GetComponent<CollectRiders>();
    rivalRiders = rival->GetComponent<CollectRiders>();
    move = rival->GetComponent<AiMovementConttroller>();
    clash = rival->GetComponent<AiPlayerController>();
    flash = clash->AnimatedChild->GetComponent<MaterialEmissionTransition>();
    eng.Frame(0.02f);
}

void RivalTown::release() {
    rival->SetActive(true);
    eng.Frame(0.02f);
}

GameObject* RivalTown::passenger(char colour) {
    // Any letter other than b or o gives purple.
    const char* mat = colour == 'b' ? "PassengerBlue" : colour == 'o' ? "PassengerOrange" : "PassengerPurple";
    GameObject* p = eng.CreateObject("Passenger");
    p->setTag("WaitingMan");
    p->setPosition({0, 2.039f, 90});
    eng.CreateObject("Rig", p);
    Add<SkinnedMeshRenderer>(eng, eng.CreateObject("Body", p))->sharedMaterial = eng.resources().get<Material>(mat);
    Add<ManWaiting>(eng, p);
    Add<BoxCollider>(eng, p)->isTrigger = true;
    return p;
}

void RivalTown::load(CollectRiders* bus, const std::string& colours) {
    // Every letter creates a new passenger, and the bus may refuse it, as a flashing rival does;
    // check Collected rather than assume the load.
    for (char c : colours) bus->OnTriggerEnter(*passenger(c)->GetComponent<Collider>());
}

void RivalTown::collide() {
    Collision c;
    c.gameObject = player;
    c.collider = player->GetComponent<Collider>();
    // Only the rival's hook is called, with the player's bus as the other party.
    clash->OnCollision(c);
}

void RivalTown::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) eng.Frame(dt);
}

// Adding 0.5 rounds to the nearest frame, as a float quotient may fall just short of a whole
// number: 2.1 s gives 105 frames of 0.02 s.
void RivalTown::advance(float seconds) { frames(static_cast<int>(seconds / 0.02f + 0.5f)); }

int RivalTown::waitingPassengers() { return static_cast<int>(eng.FindGameObjectsWithTag("WaitingMan").size()); }

size_t RivalTown::heavyHaptics() {
    size_t n = 0;
    // An event without a style reads as empty and is not counted.
    for (const Event& ev : eng.events().ofKind("haptic")) n += ev.data.value("style", "") == "heavy" ? 1 : 0;
    return n;
}

}  // namespace bl::test
