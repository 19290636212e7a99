#pragma once
// The passenger logic of a bus, the player's and every rival's (isAiPLayer): picks up waiting
// passengers it touches while there is room, shows them as seated figures in their colours and
// the load on its capacity label, and at a drop-off ring lets out, one every 0.15 s, every
// passenger whose colour matches the ring; then compacts the load and deflates the body. The
// player's deliveries pay cash and count toward the level's target. It also sets the length
// band of the bus every frame.
//
// Slots: slot 0 is never a passenger; passengers occupy slots 1..Collected. InsidePeople[i] is
// the seated figure of slot i and PickedUpColor[i] the colour of its passenger.
//
// Damage (CollectRidersDamage.cpp): TakeHeathOff takes one hit of 0.04 off the health and wrecks
// the bus on the first hit that finds the bar empty (the 26th); PopOutWhites throws every seated
// passenger out as a pop-out figure and ends with TidyBusUp().
#include <memory>
#include <vector>

#include "platform/Component.h"

namespace bl {

class AudioClip;
class GameObject;
class Image;
class Material;
class TextLabel;
class InflateBus;

class CollectRiders : public Component {
public:
    std::vector<Ref<GameObject>> InsidePeople;  // seated figures by slot
    int Collected = 0;                          // passengers on board (highest occupied slot)
    std::shared_ptr<AudioClip> clip;            // pick-up sound of the player's bus
    Ref<GameObject> Cam;                        // the pick-up sound plays at its position
    Ref<GameObject> TheBus;                     // the body: InflateBus, MaterialEmissionTransition
    std::vector<Color> PickedUpColor;           // colour of the passenger in each slot
    Color OffColor;                             // colour of an empty slot and a hidden figure
    std::shared_ptr<Material> BlueManMat;
    std::shared_ptr<Material> OrangeManMat;
    std::shared_ptr<Material> PupleManMat;
    Ref<GameObject> RunMan;                     // template of the runner of each delivery
    int MaxPassengers = 15;                     // private: capacity
    Ref<TextLabel> CapacityText;
    Ref<GameObject> CoinUp;                     // template of the coin effect of a delivery
    bool CanVibe = true;                        // private: haptic cool-down flag
    Ref<GameObject> TheScaler;                  // stretch section of the body
    Ref<GameObject> ExhastObj;                  // exhaust, moved back as the bus lengthens
    static bool firstCollected;                 // any bus picked someone up in this level
    float BusHealthValue = 1;
    Ref<Image> HealthImage;
    Ref<GameObject> HealthCanvas;
    Ref<GameObject> ExplodeBusFX;
    Ref<GameObject> DeadMan;
    int EndOnce = 0;                            // private
    Ref<GameObject> WhiteMan;
    bool isAiPLayer = false;
    int AiCapacity = 100;
    bool inDropArea = false;                    // private: a ring visit is under way
    int DropCount = 0;                          // private: slots emptied since the last tidy-up
    Ref<GameObject> WhereWeRunTo;               // private: run target of the ring entered last
    Ref<GameObject> BusExitPoint;               // where runners appear (x and z)

    static constexpr float kDropSpacing = 0.15f;
    static constexpr float kVibeCooldown = 0.1f;

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Lets out every passenger of colour WhichCol, one per 0.15 s, then tidies up. Started and
    // stopped by the name "DropThemOff".
    Routine DropThemOff(Color WhichCol);
    // Compacts the load after a ring visit or a throw-out and deflates the body.
    void TidyBusUp();
    // One medium haptic pulse (player's bus only), then 0.1 s in which further pulses are dropped.
    void VibrateTime();
    Routine NextVibe();
    // One hit: 0.04 off the health, or the wreck once the bar is empty; later hits do nothing.
    void TakeHeathOff();
    // Throws every seated passenger out (a pop-out figure each) and tidies up.
    void PopOutWhites();
    // A copy of `templ` standing exactly where the seated figure is, left free in the world;
    // the seated figure is hidden. Null when there is no template.
    GameObject* PlaceFigureWhereSeated(GameObject* seated, GameObject* templ);

    // Length bands: by the player's CurrentPassengersUpdated, or by a rival's load.
    void ChangeScaleOfBus();
    void ChangeScaleOfBusPlayer();
    // Applies the length band of key k to the stretch section and the exhaust.
    void ApplyLengthBand(int k);

    // The capacity in use (for tests, the autopilot and the inspector).
    int maxPassengers() const { return MaxPassengers; }
    // Whether a pick-up may still take a passenger: below capacity and a free seat left.
    bool HasRoom() const;

    // A passenger's colour: the colour of the material on the skinned-mesh renderer of its
    // figure's child 1 (clear when the figure has none).
    static Color PassengerColor(const GameObject* figure);
    // Paints that renderer (its own copy of the material).
    static void SetPassengerColor(GameObject* figure, Color c);

    // The saved capacity the player's bus uses (integer part, kept within [0, kMaxStoredCapacity]).
    static int StoredCapacity(Engine& e);
    static constexpr int kMaxStoredCapacity = 100000;

    BL_COMPONENT(CollectRiders)

private:
    InflateBus* inflate() const;
    bool ignoresContacts() const;
    void PickUp(GameObject* passenger);
    void EnterRing(GameObject* ring);
    void Deliver(size_t slot, const Color& col);
    int StoredCapacity() const;
};

}  // namespace bl
