/*
 * Assembles a bus in its own engine without loading a scene: the constructor creates the object
 * tree, adds the behaviours and wires their references by hand. The touch and leave helpers call
 * the trigger handlers directly, so a contact needs no physics step, while whatever follows over
 * time moves on only through frames or advance. The templates live in the same world as their
 * copies, so searches by type find both.
 */
#include "bus_fixture.h"

#include "people/DropOffRing.h"
#include "people/ManWaiting.h"
#include "people/RunToDestination.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/CylinderModifier.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/TextLabel.h"

namespace bl::test {

namespace {

template <class T>
T* Add(Engine& e, GameObject* o) {
    // T names its own type to the engine, so the component that comes back is a T and the cast
    // needs no check.
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

// A figure as the game builds them: child 0 a head, child 1 the body with the colour.
void AddFigureParts(Engine& e, GameObject* figure, const std::shared_ptr<Material>& m) {
    e.CreateObject("Head", figure);
    GameObject* bodyObj = e.CreateObject("Body", figure);
    Add<SkinnedMeshRenderer>(e, bodyObj)->sharedMaterial = m;
}

}  // namespace

BusRig::BusRig(int seatCount, bool rival, uint64_t seed)
    : eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = seed, .quietErrors = true}) {
    bus = eng.CreateObject(rival ? "RivalBus" : "PlayerBus");
    bus->setTag("bus");
    body = eng.CreateObject("Body", bus);
    cylinder = eng.CreateObject("BodyMesh", body);
    Add<CylinderModifier>(eng, cylinder)->radius = 10;
    wheelSet = eng.CreateObject("WheelSet", bus);
    scaler = eng.CreateObject("Stretch", body);
    exhaust = eng.CreateObject("Exhaust", body);
    label = eng.CreateObject("Capacity", bus);
    Add<TextLabel>(eng, label);
    label->SetActive(false);
    GameObject* exit = eng.CreateObject("ExitPoint", bus);
    exit->localPosition = {-2, 0, 0};
    GameObject* seatRoot = eng.CreateObject("Seats", body);
    for (int i = 0; i < seatCount; ++i) {
        GameObject* s = eng.CreateObject("Seat" + std::to_string(i), seatRoot);
        AddFigureParts(eng, s, nullptr);
        s->SetActive(false);
        seats.push_back(s);
    }
    // Live originals stand in for the templates: copies take their y and rotation.
    runner = eng.CreateObject("Runner");
    runner->localPosition = {-50, 2.039f, -50};
    AddFigureParts(eng, runner, nullptr);
    Add<RunToDestination>(eng, runner);
    coin = eng.CreateObject("Coin");
    coin->localPosition = {-50, 5, -50};

    inflate = Add<InflateBus>(eng, body);
    inflate->CylindifyObj = cylinder;
    inflate->WheelSet = wheelSet;
    inflate->isPlayer = !rival;

    riders = Add<CollectRiders>(eng, bus);
    // InsidePeople and PickedUpColor run in parallel, one entry per seat with the same index, so
    // both are sized from seats after the loop above has filled it.
    for (GameObject* s : seats) riders->InsidePeople.push_back(s);
    riders->PickedUpColor.assign(seats.size(), Color::clear());
    riders->OffColor = col.off;
    riders->TheBus = body;
    riders->BlueManMat = col.blue;
    riders->OrangeManMat = col.orange;
    riders->PupleManMat = col.purple;
    riders->RunMan = runner;
    riders->CoinUp = coin;
    riders->CapacityText = label->GetComponent<TextLabel>();
    riders->TheScaler = scaler;
    riders->ExhastObj = exhaust;
    riders->BusExitPoint = exit;
    // Must stay the opposite of isPlayer on the inflation behaviour, or the two halves of the bus
    // disagree about who drives it.
    riders->isAiPLayer = rival;
}

GameObject* BusRig::passenger(const std::shared_ptr<Material>& m) {
    GameObject* p = eng.CreateObject("Passenger");
    p->setTag("WaitingMan");
    AddFigureParts(eng, p, m);
    Add<ManWaiting>(eng, p);
    Add<BoxCollider>(eng, p)->isTrigger = true;
    return p;
}

GameObject* BusRig::ring(const std::string& flags) {
    GameObject* r = eng.CreateObject("Ring");
    r->setTag("DropOff");
    r->localPosition = {20, 2, 0};
    // A plain object that only shares its name with the component, so runners() does not count it.
    GameObject* runTo = eng.CreateObject("RunToDestination", r);
    auto* ringB = Add<DropOffRing>(eng, r);
    // Substring search: "blue+orange" sets two flags, and a string with no known colour gives a
    // ring that has none set.
    ringB->isBlue = flags.find("blue") != std::string::npos;
    ringB->isOrange = flags.find("orange") != std::string::npos;
    ringB->isPurple = flags.find("purple") != std::string::npos;
    ringB->BlueManMat = col.blue;
    ringB->OrangeManMat = col.orange;
    ringB->PupleManMat = col.purple;
    ringB->RunToDestination = runTo;
    Add<BoxCollider>(eng, r)->isTrigger = true;
    return r;
}

// The collider is dereferenced unchecked, so the object must carry one; passenger() and ring()
// both add a trigger box.
void BusRig::touch(GameObject* o) { riders->OnTriggerEnter(*o->GetComponent<Collider>()); }
void BusRig::leave(GameObject* o) { riders->OnTriggerExit(*o->GetComponent<Collider>()); }

void BusRig::load(const std::string& colours) {
    // Boards in string order, one new passenger per letter. Any letter other than b or o counts as
    // purple.
    for (char c : colours) touch(passenger(c == 'b' ? col.blue : c == 'o' ? col.orange : col.purple));
}

void BusRig::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) eng.Frame(dt);
}

void BusRig::advance(float seconds) {
    // The added half rounds to the nearest frame, so a quotient just under a whole number loses
    // none: 0.5 s gives 50.5, cut to 50 frames. Less than 0.005 s runs no frame.
    const int n = static_cast<int>(seconds / 0.01f + 0.5f);
    frames(n, 0.01f);
}

std::string BusRig::labelText() const { return label->GetComponent<TextLabel>()->text; }

Color BusRig::seatColour(int slot) const {
    return CollectRiders::PassengerColor(seats[static_cast<size_t>(slot)]);
}

// The template carries the component too and is taken off the count: with no copies 1 - 1 = 0. It
// must stay alive for this to hold.
int BusRig::runners() const { return static_cast<int>(eng.FindObjectsOfType<RunToDestination>().size()) - 1; }

}  // namespace bl::test
