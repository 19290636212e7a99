/*
 * Steers one arrow in two passes per frame. OnFrame sets visibility from the game state; once the
 * game has started, OnLateFrame sets it again from the bus load, picks or keeps a target and turns
 * towards it. Both kinds of arrow share GuideMarker and Turn, but the passenger arrow searches by
 * tag every frame while a ring arrow looks its ring up by name and then holds it.
 */
#include "bus/GuideDirection.h"

#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace bl {

SpriteRenderer* GuideDirection::arrow() const { return gameObject()->GetComponent<SpriteRenderer>(); }

void GuideDirection::show(bool on) const {
    // Switches only the renderer, so a hidden arrow still gets its frame calls and can show itself
    // again.
    if (SpriteRenderer* r = arrow()) r->setEnabled(on);
}

int GuideDirection::busLoad() const {
    GameObject* bus = BusParent.get();
    CollectRiders* riders = bus ? bus->GetComponent<CollectRiders>() : nullptr;
    // A missing bus or rider component counts as an empty bus.
    return riders ? riders->Collected : 0;
}

void GuideDirection::OnStart() {
    if (!isFindingMenGuide) GuideMarker = engine().Find(ifNotMenWhat);
    const int progress = engine().prefs().GetInt("Progress");
    if (ifNotMenWhat == "DropCircleOrange" && progress == 1) gameObject()->SetActive(false);
    // Progress 2 removes the purple arrow only; progress 3 keeps both.
    if (ifNotMenWhat == "DropCirclePurple" && progress <= 2) gameObject()->SetActive(false);
}

void GuideDirection::OnFrame() {
    show(GameManager::GameStarted && !GameManager::LevelFailed && !GameManager::LevelPassed);
}

void GuideDirection::OnLateFrame() {
    // Repeats the lookup for as long as the ring has not been found.
    if (!isFindingMenGuide && !GuideMarker) GuideMarker = engine().Find(ifNotMenWhat);
    if (!GameManager::GameStarted) return;
    const bool loaded = busLoad() != 0;
    if (isFindingMenGuide) {
        // Searches with the tag chosen last frame: when the last passenger is let out the
        // arrow shows for one frame still pointing at the nearest ring.
        FindNearestObject();
        if (loaded) {
            WhichTag = "DropOff";
            show(false);
        } else {
            WhichTag = "WaitingMan";
            show(true);
            if (SpriteRenderer* r = arrow()) r->color = Color::white();
        }
        Turn();
    } else {
        WhichTag = loaded ? "DropOff" : "WaitingMan";
        show(loaded);
        // Turns even while hidden, so the heading is already right when the arrow appears.
        if (GuideMarker) Turn();
    }
}

void GuideDirection::Turn() {
    GameObject* target = GuideMarker.get();
    if (!target) return;  // a passenger arrow that never found anything keeps its heading
    GameObject* self = gameObject();
    const Vec3 goal = target->position();
    // Very close to the target the direction swings wildly with small movements, so the last
    // heading is kept.
    if (Distance(self->position(), goal) <= kTurnDistance) return;
    self->LookAt(goal);
    // Keeps only the yaw from LookAt; the 90 degrees about x lay the sprite flat whatever the
    // height difference.
    self->setEulerAngles({90, self->eulerAngles().y, 0});
}

void GuideDirection::FindNearestObject() {
    std::vector<GameObject*>& found = found_;  // reused frame to frame
    engine().FindGameObjectsWithTag(WhichTag, found);
    if (found.empty()) return;
    const Vec3 here = gameObject()->position();
    GuideMarker = found.front();
    float best = Distance(here, found.front()->position());
    for (GameObject* o : found) {
        const float d = Distance(here, o->position());
        // Distances 8, 5, 5 select the second object, since an equal distance does not replace it.
        if (d < best) {
            GuideMarker = o;
            best = d;
        }
    }
}

void GuideDirection::Describe(TypeBuilder<GuideDirection>& t) {
    t.field("GuideMarker", &GuideDirection::GuideMarker)
        .hidden("WhichTag", &GuideDirection::WhichTag)
        .field("BusParent", &GuideDirection::BusParent)
        .field("isFindingMenGuide", &GuideDirection::isFindingMenGuide)
        .field("ifNotMenWhat", &GuideDirection::ifNotMenWhat)
        .op("FindNearestObject", &GuideDirection::FindNearestObject);
}

BL_REGISTER(GuideDirection)

}  // namespace bl
