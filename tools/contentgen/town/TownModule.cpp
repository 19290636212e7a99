// The "town" content module: the build list, the boot scene, the six world scenes and
// "Stage1Loop", the town models and the world pictures.
#include <set>

#include "AssetWriter.h"
#include "common/FigureModel.h"
#include "common/SceneObject.h"
#include "town/TownLayout.h"
#include "town/TownModels.h"
#include "town/TownScene.h"
#include "town/WorldPictures.h"
#include "town/WorldRecipe.h"

namespace contentgen {

namespace {

void WriteFigureTemplate(AssetWriter& w) {
    FigureModel::Options o;
    o.ragdoll = true;
    SceneObject fig = FigureModel::Build("Figure", o);
    fig.comment("a person with the eleven-bone ragdoll rig (kinematic trigger parts, each joined to its parent), no behaviours");
    w.json("templates/town/Figure.json", SceneObject::TemplateFile(fig));
}

void WriteBoot(AssetWriter& w) {
    SceneObject boot = SceneObject::Instance("templates/level/Boot.json", "Boot");
    boot.id("Boot");
    SceneObject cam("Main Camera");
    cam.tag("MainCamera").at({0, 1, -10}).component("Camera", {{"backgroundColor", Col(Hex("#8fd3ff"))}});
    w.json("scenes/Boot.json", SceneObject::SceneFile("Boot", {boot, cam}));
}

void RunTown(AssetWriter& w) {
    // Files the modules before this one (they run in name order) wrote in this run.
    const std::set<std::string> generated(w.written().begin(), w.written().end());

    TownModels::WriteShared(w);
    WriteFigureTemplate(w);
    WorldPictures::Write(w);

    Json scenes = Json::array({"scenes/Boot.json"});
    Json named = Json::object();
    std::set<int> worldsWritten;
    for (const WorldRecipe& r : WorldRecipes()) {
        TownLayout layout(r);
        TownModels::WriteWorld(w, layout, worldsWritten.insert(r.world).second);
        const std::string path = "scenes/" + r.scene + ".json";
        w.json(path, TownScene(layout, generated).build());
        if (r.scene == "World" + std::to_string(r.world))
            scenes.push_back(path);
        else
            named[r.scene] = path;
    }
    WriteBoot(w);
    w.json("build.json", {{"scenes", scenes}, {"named", named}});
}

ModuleRegistrar reg("town", RunTown);

}  // namespace

}  // namespace contentgen
