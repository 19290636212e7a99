/*
 * Gives the tag its text once, at the start, and then undoes on each late frame any turning it
 * picked up from its bus. The word list has to be filled before OnStart runs here, because the
 * name is drawn only once.
 */
#include "rivals/AiNames.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/TextLabel.h"
#include "rivals/GetNameList.h"

namespace bl {

void AiNames::OnStart() {
    initialRotation = gameObject()->rotation();
    GameObject* group = BusGroup.get();
    GetNameList* list = group ? group->GetComponent<GetNameList>() : nullptr;
    TextLabel* label = MyName.get();
    if (!label) return;
    // A list of 100 names draws from 0 to 99, one of 600 from 0 to 424.
    const int n = list ? std::min(kNameBound, static_cast<int>(list->wordList.size())) : 0;
    if (n <= 0) {
        label->text.clear();
        return;
    }
    label->text = list->wordList[static_cast<size_t>(engine().random().Range(0, n))];
}

void AiNames::OnLateFrame() { gameObject()->setRotation(initialRotation); }

void AiNames::Describe(TypeBuilder<AiNames>& t) {
    t.hidden("initialRotation", &AiNames::initialRotation)
        .field("BusGroup", &AiNames::BusGroup)
        .field("MyName", &AiNames::MyName);
}

BL_REGISTER(AiNames)

}  // namespace bl
