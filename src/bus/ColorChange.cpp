/*
 * Both triggers, a wash and a wreck, end in Paint, which swaps the material on the bus body. A
 * wash steps CurrentColor through MatCols, then resets police counters that are static and so
 * shared with the rest of the game. The wreck is noticed by polling GameManager::ExplodedFail
 * every frame.
 */
#include "bus/ColorChange.h"

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "police/CPICops.h"

namespace bl {

void ColorChange::Paint(const std::shared_ptr<Material>& m) {
    GameObject* body = Bus.get();
    MeshRenderer* r = body ? body->GetComponent<MeshRenderer>() : nullptr;
    // Without a bus or a mesh renderer nothing is painted, yet CurrentColor has already moved on.
    if (r) r->setMaterial(m);
}

void ColorChange::SwitchColors() {
    if (MatCols.empty()) {
        // A content fault: the paint stays, the rest of the wash still happens. Said once.
        if (!loggedEmptyPaints_) {
            loggedEmptyPaints_ = true;
            engine().log().error("ColorChange on \"" + name() + "\": MatCols is empty; the car wash keeps the paint");
        }
    } else {
        CurrentColor += 1;
        // From 0, three paints run 1, 2, 0; a single paint wraps straight back to itself.
        if (CurrentColor > static_cast<int>(MatCols.size()) - 1) CurrentColor = 0;
        Paint(MatCols[static_cast<size_t>(CurrentColor)]);
    }
    GameManager::WantedLevel = 0;
    CPICops::ActivePoliceNavs = 0;
    CPICops::WantedProgress = 0;
    DestroyObjects("cop");
    DestroyObjects("copMan");
}

void ColorChange::DestroyObjects(const std::string& WithTagOf) {
    Engine& e = engine();
    for (GameObject* o : e.FindGameObjectsWithTag(WithTagOf)) e.Destroy(o);
}

void ColorChange::OnFrame() {
    if (GameManager::ExplodedFail && EndExplodeOnce == 0) {
        // Latched because ExplodedFail stays true on later frames, which would otherwise repaint
        // each time.
        EndExplodeOnce = 1;
        Paint(ExplodedMat);
    }
}

void ColorChange::Describe(TypeBuilder<ColorChange>& t) {
    t.field("Bus", &ColorChange::Bus)
        .field("MatCols", &ColorChange::MatCols)
        .hidden("CurrentColor", &ColorChange::CurrentColor)
        .field("ExplodedMat", &ColorChange::ExplodedMat)
        .hidden("EndExplodeOnce", &ColorChange::EndExplodeOnce)
        .op("SwitchColors", &ColorChange::SwitchColors)
        .op("DestroyObjects", &ColorChange::DestroyObjects);
}

BL_REGISTER(ColorChange)

}  // namespace bl
