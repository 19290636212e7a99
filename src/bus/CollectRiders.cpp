#include "bus/CollectRiders.h"

#include "bus/InflateBus.h"
#include "effects/MaterialEmissionTransition.h"
#include "level/GameManager.h"
#include "level/SavedValues.h"
#include "people/DropOffRing.h"
#include "people/ManWaiting.h"
#include "people/MulitChoice.h"
#include "people/RunToDestination.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace bl {

bool CollectRiders::firstCollected = false;

namespace {

SkinnedMeshRenderer* BodyRenderer(const GameObject* figure) {
    GameObject* body = figure ? figure->child(1) : nullptr;
    return body ? body->GetComponent<SkinnedMeshRenderer>() : nullptr;
}

// One band of the length table: the stretch section's local scale z and position z, and the
// exhaust's local position z (the other coordinates are the same in every band).
struct LengthBand {
    int upTo;  // the band's highest key
    float scalerScaleZ;
    float scalerPosZ;
    float exhaustZ;
};

// Tuned to the bus model; the values do not rise steadily and are applied as listed.
constexpr LengthBand kBands[] = {
    {16, 0.5f, 2.5f, -0.7f},  {18, 0.5f, 1.88f, -0.7f},  {21, 0.6f, 1.88f, -1.19f},
    {26, 0.7f, 1.88f, -1.83f}, {31, 0.8f, 1.88f, -2.54f}, {33, 0.9f, 1.15f, -3.23f},
    {36, 0.9f, 0.49f, -3.23f}, {51, 0.8f, 0.49f, -3.23f}, {56, 0.9f, 2.5f, -3.6f},
};
constexpr float kScalerX = 0.02f, kScalerY = 2.14f;
constexpr float kExhaustX = -0.62f, kExhaustY = 0.7444f;
constexpr float kLongestExhaustZ = -3.6f;  // keys of 57 and more

}  // namespace

Color CollectRiders::PassengerColor(const GameObject* figure) {
    SkinnedMeshRenderer* r = BodyRenderer(figure);
    if (!r || !r->sharedMaterial) return Color::clear();
    return r->sharedMaterial->color;
}

void CollectRiders::SetPassengerColor(GameObject* figure, Color c) {
    if (SkinnedMeshRenderer* r = BodyRenderer(figure)) r->material()->color = c;
}

InflateBus* CollectRiders::inflate() const {
    GameObject* body = TheBus.get();
    return body ? body->GetComponent<InflateBus>() : nullptr;
}

int CollectRiders::StoredCapacity(Engine& e) {
    // The integer part of the saved capacity. A hand-edited store could hold anything: the
    // value is kept within [0, kMaxStoredCapacity] so the level start never spins through
    // billions of inflation steps (normal play stays at 100 or below).
    int v = TruncToInt(e.prefs().GetFloat("Capacity"));
    return v < 0 ? 0 : (v > kMaxStoredCapacity ? kMaxStoredCapacity : v);
}

int CollectRiders::StoredCapacity() const { return StoredCapacity(engine()); }

bool CollectRiders::HasRoom() const {
    // Besides the capacity, a seat must remain: a capacity above the seat figures never
    // indexes past them (a hand-edited store or an odd scene cannot overrun the slots).
    const size_t next = static_cast<size_t>(Collected < 0 ? 0 : Collected) + 1;
    return Collected < MaxPassengers && next < InsidePeople.size() && next < PickedUpColor.size();
}

bool CollectRiders::ignoresContacts() const {
    if (!isAiPLayer) return false;
    GameObject* body = TheBus.get();
    MaterialEmissionTransition* flash = body ? body->GetComponent<MaterialEmissionTransition>() : nullptr;
    return flash && flash->HasBeenHit;
}

// ---- Start and frame ----

void CollectRiders::OnStart() {
    if (!isAiPLayer) SavedValues::Check(engine());
    PrefsStore& prefs = engine().prefs();
    if (!isAiPLayer && prefs.GetFloat("Capacity") == 0) prefs.SetFloat("Capacity", 16);
    firstCollected = false;
    MaxPassengers = isAiPLayer ? AiCapacity : StoredCapacity();
    if (isAiPLayer) ChangeScaleOfBus();
    else ChangeScaleOfBusPlayer();
    // Each seat tints its own copy of the figure's material the first time it is filled or
    // tidied: made here, so that moment in the level allocates nothing.
    for (const auto& seat : InsidePeople)
        if (SkinnedMeshRenderer* r = BodyRenderer(seat.get())) r->prepareOwnMaterial();
}

void CollectRiders::OnFrame() {
    TextLabel* label = CapacityText.get();
    if (GameManager::GameStarted && label && !label->gameObject()->activeInHierarchy()) {
        if (isAiPLayer) {
            MaxPassengers = AiCapacity;
        } else {
            MaxPassengers = StoredCapacity();
            label->gameObject()->SetActive(true);
        }
    }
    if (label) {
        label->text = Collected < MaxPassengers ? FormatInt(Collected) + "/" + FormatInt(MaxPassengers) : "MAX";
        if (GameManager::LevelFailed || GameManager::LevelPassed) label->text.clear();
    }
    if (isAiPLayer) ChangeScaleOfBus();
    else ChangeScaleOfBusPlayer();
}

// ---- Contacts ----

void CollectRiders::OnTriggerEnter(Collider& other) {
    if (ignoresContacts()) return;
    GameObject* o = other.gameObject();
    if (!o) return;
    if (other.CompareTag("WaitingMan") && Collected < MaxPassengers) {
        ManWaiting* waiting = o->GetComponent<ManWaiting>();
        if (waiting && !waiting->WasCollected && HasRoom()) PickUp(o);
    }
    if (other.CompareTag("DropOff")) EnterRing(o);
}

void CollectRiders::PickUp(GameObject* passenger) {
    if (Collected < 0) Collected = 0;
    const int n = ++Collected;
    firstCollected = true;
    passenger->GetComponent<ManWaiting>()->WasCollected = true;
    MulitChoice* choice = passenger->GetComponent<MulitChoice>();
    if (choice && choice->isPopOutMan) choice->AssignColorFast();
    const size_t slot = static_cast<size_t>(n);
    PickedUpColor[slot] = PassengerColor(passenger);
    GameObject* seat = InsidePeople[slot].get();
    SetPassengerColor(seat, PickedUpColor[slot]);
    passenger->SetActive(false);
    if (!isAiPLayer) {
        GameObject* cam = Cam.get();
        if (clip && cam) AudioSource::PlayClipAtPoint(engine(), clip, cam->position());
    }
    if (seat) seat->SetActive(true);
    if (InflateBus* inf = inflate()) inf->PassengerBasedInflate();
    VibrateTime();
}

void CollectRiders::EnterRing(GameObject* ringObj) {
    DropOffRing* ring = ringObj->GetComponent<DropOffRing>();
    if (!ring) return;
    // Every contact redirects the runners, also of a visit already under way.
    WhereWeRunTo = ring->RunToDestination;
    const std::pair<bool, const std::shared_ptr<Material>*> colours[] = {
        {ring->isBlue, &BlueManMat}, {ring->isOrange, &OrangeManMat}, {ring->isPurple, &PupleManMat}};
    // At most one visit starts per contact, for the first flag set in the order blue, orange,
    // purple; a visit that finds nobody ends within the contact and does not let the next flag in.
    for (const auto& [flag, mat] : colours) {
        if (!flag) continue;
        if (inDropArea) return;
        inDropArea = true;
        const Color col = *mat ? (*mat)->color : Color::clear();
        StartRoutine(DropThemOff(col), "DropThemOff");
        return;
    }
}

void CollectRiders::OnTriggerExit(Collider& other) {
    if (ignoresContacts()) return;
    if (!other.CompareTag("DropOff")) return;
    inDropArea = false;
    StopRoutine("DropThemOff");
    TidyBusUp();
}

// ---- Delivery ----

Routine CollectRiders::DropThemOff(Color WhichCol) {
    for (size_t i = 1;; ++i) {
        if (i >= InsidePeople.size()) {
            TidyBusUp();
            co_return;
        }
        if (i >= PickedUpColor.size() || !ColorEquals(PickedUpColor[i], WhichCol)) continue;
        Deliver(i, WhichCol);
        co_await WaitSeconds{kDropSpacing};
    }
}

void CollectRiders::Deliver(size_t i, const Color& col) {
    Engine& e = engine();
    ++DropCount;
    VibrateTime();
    const Vec3 bus = gameObject()->position();
    if (!isAiPLayer) {
        if (GameObject* coin = CoinUp.get()) e.Instantiate(coin, {bus.x, coin->position().y, bus.z}, coin->rotation());
        PrefsStore& prefs = e.prefs();
        prefs.SetFloat("Cash", prefs.GetFloat("Earnings") * 10 + prefs.GetFloat("Cash"));
    }
    if (GameObject* seat = InsidePeople[i].get()) seat->SetActive(false);
    if (GameObject* runTemplate = RunMan.get()) {
        const Vec3 exit = BusExitPoint ? BusExitPoint->position() : bus;
        GameObject* runner = e.Instantiate(runTemplate, {exit.x, runTemplate->position().y, exit.z},
                                           runTemplate->rotation());
        SetPassengerColor(runner, col);
        if (RunToDestination* run = runner->GetComponent<RunToDestination>()) run->RunHere = WhereWeRunTo;
    }
    PickedUpColor[i] = OffColor;
    if (!isAiPLayer) {
        if (!GameManager::IOMode) ++GameManager::MenWeGotSafe;
        else ++GameManager::TotalMenCollectedIO;
    }
}

void CollectRiders::TidyBusUp() {
    // The colours still aboard move to the front in order; the rest of the slots are cleared.
    size_t n = 0;
    for (size_t k = 0; k < PickedUpColor.size(); ++k)
        if (!ColorEquals(PickedUpColor[k], OffColor)) PickedUpColor[n++] = PickedUpColor[k];
    for (size_t k = n; k < PickedUpColor.size(); ++k) PickedUpColor[k] = Color::clear();
    Collected -= DropCount;
    if (InflateBus* inf = inflate()) inf->DeflateMeSome(DropCount);
    inDropArea = false;
    DropCount = 0;
    for (size_t i = 1; i < InsidePeople.size(); ++i) {
        GameObject* seat = InsidePeople[i].get();
        if (!seat) continue;
        const bool occupied = static_cast<int>(i) <= Collected;
        seat->SetActive(occupied);
        SetPassengerColor(seat, occupied && i < PickedUpColor.size() ? PickedUpColor[i] : OffColor);
    }
}

// ---- Haptics ----

void CollectRiders::VibrateTime() {
    if (!CanVibe || isAiPLayer) return;
    CanVibe = false;
    engine().haptics().Impact(HapticStyle::Medium);
    StartRoutine("NextVibe");
}

Routine CollectRiders::NextVibe() {
    co_await WaitSeconds{kVibeCooldown};
    CanVibe = true;
}

// ---- Length bands ----

void CollectRiders::ChangeScaleOfBusPlayer() {
    InflateBus* inf = inflate();
    ApplyLengthBand(inf ? inf->CurrentPassengersUpdated : 0);
}

void CollectRiders::ChangeScaleOfBus() { ApplyLengthBand(Collected); }

void CollectRiders::ApplyLengthBand(int k) {
    GameObject* scaler = TheScaler.get();
    GameObject* exhaust = ExhastObj.get();
    for (const LengthBand& b : kBands) {
        if (k > b.upTo) continue;
        if (scaler) {
            scaler->localScale = {1, 1, b.scalerScaleZ};
            scaler->localPosition = {kScalerX, kScalerY, b.scalerPosZ};
            scaler->SetActive(true);
        }
        if (exhaust) exhaust->localPosition = {kExhaustX, kExhaustY, b.exhaustZ};
        return;
    }
    // 57 and more: the section is hidden and keeps what the last band left.
    if (exhaust) exhaust->localPosition = {kExhaustX, kExhaustY, kLongestExhaustZ};
    if (scaler) scaler->SetActive(false);
}

void CollectRiders::Describe(TypeBuilder<CollectRiders>& t) {
    t.field("InsidePeople", &CollectRiders::InsidePeople)
        .field("Collected", &CollectRiders::Collected)
        .field("clip", &CollectRiders::clip)
        .field("Cam", &CollectRiders::Cam)
        .field("TheBus", &CollectRiders::TheBus)
        .field("PickedUpColor", &CollectRiders::PickedUpColor)
        .field("OffColor", &CollectRiders::OffColor)
        .field("BlueManMat", &CollectRiders::BlueManMat)
        .field("OrangeManMat", &CollectRiders::OrangeManMat)
        .field("PupleManMat", &CollectRiders::PupleManMat)
        .field("RunMan", &CollectRiders::RunMan)
        .hidden("MaxPassengers", &CollectRiders::MaxPassengers)
        .field("CapacityText", &CollectRiders::CapacityText)
        .field("CoinUp", &CollectRiders::CoinUp)
        .hidden("CanVibe", &CollectRiders::CanVibe)
        .field("TheScaler", &CollectRiders::TheScaler)
        .field("ExhastObj", &CollectRiders::ExhastObj)
        .classField("firstCollected", &CollectRiders::firstCollected)
        .field("BusHealthValue", &CollectRiders::BusHealthValue)
        .field("HealthImage", &CollectRiders::HealthImage)
        .field("HealthCanvas", &CollectRiders::HealthCanvas)
        .field("ExplodeBusFX", &CollectRiders::ExplodeBusFX)
        .field("DeadMan", &CollectRiders::DeadMan)
        .hidden("EndOnce", &CollectRiders::EndOnce)
        .field("WhiteMan", &CollectRiders::WhiteMan)
        .field("isAiPLayer", &CollectRiders::isAiPLayer)
        .field("AiCapacity", &CollectRiders::AiCapacity)
        .hidden("inDropArea", &CollectRiders::inDropArea)
        .hidden("DropCount", &CollectRiders::DropCount)
        .hidden("WhereWeRunTo", &CollectRiders::WhereWeRunTo)
        .field("BusExitPoint", &CollectRiders::BusExitPoint)
        .op("TakeHeathOff", &CollectRiders::TakeHeathOff)
        .op("PopOutWhites", &CollectRiders::PopOutWhites)
        .op("TidyBusUp", &CollectRiders::TidyBusUp)
        .op("VibrateTime", &CollectRiders::VibrateTime)
        .op("ChangeScaleOfBus", &CollectRiders::ChangeScaleOfBus)
        .op("ChangeScaleOfBusPlayer", &CollectRiders::ChangeScaleOfBusPlayer)
        .routine("NextVibe", &CollectRiders::NextVibe);
}

BL_REGISTER(CollectRiders)

}  // namespace bl
