/*
 * Brings the saved level, stage and world into range, switches on the matching stage object and
 * draws the world-progress strip. OnStart works in a fixed order: defaults, developer overrides,
 * range checks, then display. SortWInProgUI reads the store again instead of taking arguments, so
 * it must follow those writes, and it can also be called by name on its own. Both lists are
 * indexed directly by the saved number, which leaves entry 0 as a spare.
 */
#include "level/LevelsManager.h"

#include "level/Boot.h"

#include "platform/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace bl {

void LevelsManager::Describe(TypeBuilder<LevelsManager>& t) {
    t.field("CheatLevelLoad", &LevelsManager::CheatLevelLoad)
        .field("StartOnWhichLevel", &LevelsManager::StartOnWhichLevel)
        .field("AddCheatCoins", &LevelsManager::AddCheatCoins)
        .field("CheatCoinsAmount", &LevelsManager::CheatCoinsAmount)
        .field("AdjustLevelNumber", &LevelsManager::AdjustLevelNumber)
        .field("AdjustedLevelNumber", &LevelsManager::AdjustedLevelNumber)
        .field("ThisWorldLevels", &LevelsManager::ThisWorldLevels)
        .field("StartWorldImage", &LevelsManager::StartWorldImage)
        .field("EndWorldImage", &LevelsManager::EndWorldImage)
        .field("WorldImages", &LevelsManager::WorldImages)
        .field("SubStageDot1", &LevelsManager::SubStageDot1)
        .field("SubStageDot2", &LevelsManager::SubStageDot2)
        .field("SubStageDot3", &LevelsManager::SubStageDot3)
        .field("SubStageDot4", &LevelsManager::SubStageDot4)
        .field("PassedSubColor", &LevelsManager::PassedSubColor)
        .field("NewWorldMessage", &LevelsManager::NewWorldMessage);
    t.op("SortWInProgUI", &LevelsManager::SortWInProgUI);
}
BL_REGISTER(LevelsManager)

void LevelsManager::OnStart() {
    PrefsStore& prefs = engine().prefs();
    // GameManager::OnStart fills in the same defaults, so neither class relies on the other
    // starting first.
    if (prefs.GetInt("Progress") == 0) prefs.SetInt("Progress", 1);
    // The override goes into the store, so the forced level number remains after the switch is
    // turned off.
    if (AdjustLevelNumber) prefs.SetInt("Progress", AdjustedLevelNumber);
    if (prefs.GetInt("SubProgress") == 0) prefs.SetInt("SubProgress", 1);
    if (CheatLevelLoad) prefs.SetInt("SubProgress", StartOnWhichLevel);
    if (prefs.GetInt("WorldProgress") == 0) prefs.SetInt("WorldProgress", 1);
    // With seven entries, worlds 1 to 6 pass and 7 goes back to 1. The list must therefore cover
    // every world: a short or empty one sends valid saved worlds back to 1.
    if (prefs.GetInt("WorldProgress") >= static_cast<int>(WorldImages.size())) prefs.SetInt("WorldProgress", 1);
    // Zero has already become 1, so only a negative world gets here. The call is made for its
    // write, and its result is not needed.
    if (prefs.GetInt("WorldProgress") < 1) Boot::SavedWorld(engine());  // logs and writes 1

    // A stored stage outside 1 to 4 (a damaged store) is written back as stage 1, with one line
    // in the log; a developer's forced stage is taken as it is.
    int stage = prefs.GetInt("SubProgress");
    if (!CheatLevelLoad && (stage < 1 || stage > kStages)) {
        engine().log().error("saved \"SubProgress\" " + std::to_string(stage) + " is not a stage (1 to " +
                             std::to_string(kStages) + "); set back to 1");
        stage = 1;
        prefs.SetInt("SubProgress", 1);
    }
    // A forced stage 0 is allowed and picks entry 0. The other stage objects are left as they are,
    // so the scene should hold them switched off.
    if (stage >= 0 && stage < static_cast<int>(ThisWorldLevels.size())) {
        if (ThisWorldLevels[stage]) ThisWorldLevels[stage]->SetActive(true);
    } else {
        // A forced stage this world does not have: say so and carry on with the rest.
        engine().log().error("LevelsManager on \"" + name() + "\": no stage " + std::to_string(stage) +
                             " in ThisWorldLevels (" + std::to_string(ThisWorldLevels.size()) + " entries)");
    }

    if (AddCheatCoins) prefs.SetFloat("Cash", prefs.GetFloat("Cash") + CheatCoinsAmount);
    SortWInProgUI();
}

void LevelsManager::SortWInProgUI() {
    PrefsStore& prefs = engine().prefs();
    int w = prefs.GetInt("WorldProgress");
    int s = prefs.GetInt("SubProgress");
    // Corrects the local copy only, for a call that comes without OnStart's repair. A forced stage
    // passes through: 0 colours no dot, and 9 colours all four.
    if (!CheatLevelLoad && (s < 1 || s > kStages)) s = 1;
    // This is -1 for an empty list, and both range tests below then leave the pictures alone.
    int last = static_cast<int>(WorldImages.size()) - 1;
    if (StartWorldImage && w >= 0 && w <= last) StartWorldImage->sprite = WorldImages[w];
    if (EndWorldImage) {
        // With seven entries, world 3 shows picture 4 and world 6 wraps to picture 1. The test on
        // the next line matters for a list of one entry, where picture 1 does not exist.
        int next = (w + 1 <= last) ? w + 1 : 1;  // after the last world comes world 1
        if (next >= 0 && next <= last) EndWorldImage->sprite = WorldImages[next];
    }
    // The dots add up: stage 3 colours dots 1, 2 and 3. Nothing here restores a dot's first
    // colour, so a later call with a lower stage leaves them lit.
    if (s >= 1 && SubStageDot1) SubStageDot1->color = PassedSubColor;
    if (s >= 2 && SubStageDot2) SubStageDot2->color = PassedSubColor;
    if (s >= 3 && SubStageDot3) SubStageDot3->color = PassedSubColor;
    if (s >= 4) {
        if (NewWorldMessage) NewWorldMessage->SetActive(true);
        if (SubStageDot4) SubStageDot4->color = PassedSubColor;
    }
}

}  // namespace bl
