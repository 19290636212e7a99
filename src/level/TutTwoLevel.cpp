/*
 * Checks both passenger lists every frame and switches off the hints of an area whose passengers
 * are all inactive. The areas are independent, so either can finish first.
 */
#include "level/TutTwoLevel.h"

#include "platform/Engine.h"

namespace bl {

void TutTwoLevel::Describe(TypeBuilder<TutTwoLevel>& t) {
    t.field("PickUp1", &TutTwoLevel::PickUp1)
        .field("DropOff1", &TutTwoLevel::DropOff1)
        .field("PickUp2", &TutTwoLevel::PickUp2)
        .field("DropOff2", &TutTwoLevel::DropOff2)
        .field("PickUpMenArea1", &TutTwoLevel::PickUpMenArea1)
        .field("PickUpMenArea2", &TutTwoLevel::PickUpMenArea2);
}
BL_REGISTER(TutTwoLevel)

bool TutTwoLevel::CheckObjectsInactive(const std::vector<Ref<GameObject>>& objects) {
    for (const Ref<GameObject>& o : objects)
        if (o && o->activeSelf()) return false;
    return true;
}

namespace {
void Off(const Ref<GameObject>& o) {
    if (o) o->SetActive(false);
}
}  // namespace

void TutTwoLevel::OnFrame() {
    bool a = CheckObjectsInactive(PickUpMenArea1);
    bool b = CheckObjectsInactive(PickUpMenArea2);
    // This repeats on every frame while the area is empty, so a hint switched on again goes off at
    // once. An area with an empty list loses its hints on the first frame.
    if (a) {
        Off(PickUp1);
        Off(DropOff1);
    }
    if (b) {
        Off(PickUp2);
        Off(DropOff2);
    }
}

}  // namespace bl
