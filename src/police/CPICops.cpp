#include "police/CPICops.h"

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

int CPICops::ActivePoliceNavs = 0;
int CPICops::WantedProgress = 0;

void CPICops::Describe(TypeBuilder<CPICops>& t) {
    t.field("StandardCops", &CPICops::StandardCops)
        .field("Chasers", &CPICops::Chasers)
        .field("PoliceNavigator", &CPICops::PoliceNavigator)
        .classField("ActivePoliceNavs", &CPICops::ActivePoliceNavs)
        .classField("WantedProgress", &CPICops::WantedProgress)
        .op("SpawnACar", &CPICops::SpawnACar);
}

void CPICops::OnStart() {
    ActivePoliceNavs = 0;
    WantedProgress = 0;
    if (StandardCops) StandardCops->SetActive(false);
}

void CPICops::OnFrame() {
    // The replacement test uses the count and progress at the start of the frame, so a
    // threshold passed below never also triggers a replacement in the same frame.
    const int c = static_cast<int>(engine().CountWithTag("cop"));
    const int p = WantedProgress;
    ActivePoliceNavs = c;
    if (c < p) SpawnACar();
    // Each step writes WantedProgress before the next is tested: a wanted level that jumped
    // past several thresholds since the last frame passes all of them now, one chaser each.
    const float wanted = GameManager::WantedLevel;
    for (int step = 0; step < 5; ++step) {
        if (wanted >= kThresholds[step] && WantedProgress == step) {
            WantedProgress = step + 1;
            SpawnACar();
        }
    }
}

void CPICops::LogOnce(bool& flag, const std::string& what) {
    if (flag) return;
    flag = true;
    engine().log().error("CPICops on \"" + name() + "\": " + what + "; no chaser is created");
}

void CPICops::SpawnACar() {
    if (Chasers.empty()) return LogOnce(loggedNoSpawns_, "Chasers is empty");
    const int i = engine().random().Range(0, static_cast<int>(Chasers.size()));
    GameObject* at = Chasers[static_cast<size_t>(i)].get();
    if (!at) return LogOnce(loggedNoSpawns_, "a Chasers entry is not set");
    if (!PoliceNavigator) return LogOnce(loggedNoTemplate_, "PoliceNavigator is not set");
    engine().Instantiate(PoliceNavigator.get(), at->position(), at->rotation(), nullptr);
}

BL_REGISTER(CPICops)

}  // namespace bl
