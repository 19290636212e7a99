#include "economy/BananaRandom.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

void BananaRandom::Describe(TypeBuilder<BananaRandom>& t) {
    t.field("gameObjects", &BananaRandom::gameObjects)
        .field("BananasAllowed", &BananaRandom::BananasAllowed)
        .op("ChooseBananas", &BananaRandom::ChooseBananas);
}

void BananaRandom::OnStart() { ChooseBananas(); }

void BananaRandom::ChooseBananas() {
    // Distinct entries (an unset one counts as one entry, as the draw sees it).
    std::vector<GameObject*> distinct;
    for (const auto& r : gameObjects)
        if (std::find(distinct.begin(), distinct.end(), r.get()) == distinct.end()) distinct.push_back(r.get());

    std::vector<GameObject*> chosen;
    if (BananasAllowed > static_cast<int>(distinct.size())) {
        // More wanted than there are: every candidate, and no draw that could never end.
        chosen = distinct;
    } else {
        const int n = static_cast<int>(gameObjects.size());
        while (static_cast<int>(chosen.size()) < BananasAllowed) {
            GameObject* pick = gameObjects[static_cast<size_t>(engine().random().Range(0, n))].get();
            if (std::find(chosen.begin(), chosen.end(), pick) == chosen.end()) chosen.push_back(pick);
        }
    }
    for (GameObject* o : chosen)
        if (o) o->SetActive(true);
}

BL_REGISTER(BananaRandom)

}  // namespace bl
