#pragma once
// The live inspector (F1), drawn with Dear ImGui over the game: the object tree with each
// object's active flag, the selected object's transform and every component's fields by name
// (simple values edited in place, any other value as its JSON text), the class-wide fields of
// every component type, the preference store, and the last frame's time per phase.
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/FieldCodec.h"
#include "platform/Object.h"
#include "render/draw/SceneRenderer.h"
#include "render/shell/PhaseProbe.h"

namespace bl {

class Component;
class Engine;
class GameObject;
struct FieldDesc;

class Inspector {
public:
    Inspector() = default;
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool init(SDL_Window* window, void* glContext, bool es);
    // Passes an event to the inspector; true when it takes it (the game should not see it).
    bool handle(const SDL_Event& e);
    // Builds and draws this frame's windows (only while visible).
    void draw(Engine& engine, const FrameTimes& times, double renderMs, double presentMs,
              const SceneRenderer::Stats& stats);

    // Writes a value into a component's field as a scene file would (references as "Name#serial"
    // or a name, resources by name); false with the reason when the value does not fit.
    static bool ApplyField(Engine& engine, Component& c, const FieldDesc& f, const Json& value, std::string* error);

    bool visible = false;
    // Edits made to the game (fields, active and enabled flags) since the start: a replay
    // recorded across one is marked edited.
    uint64_t edits = 0;
    void select(GameObject* o) { selected_ = o; }
    GameObject* selected() const { return selected_.get(); }

private:
    void objectTree(Engine& engine, GameObject* o);
    void details(Engine& engine);
    void componentFields(Engine& engine, Component& c);
    void fieldEditor(Engine& engine, Component& c, const FieldDesc& f, int index);
    void classFields();
    void prefs(Engine& engine);
    void frame(const FrameTimes& times, double renderMs, double presentMs, const SceneRenderer::Stats& stats);

    bool ready_ = false;
    Ref<GameObject> selected_;
    char filter_[64] = {};
    std::string error_;
    float history_[120] = {};
    int historyAt_ = 0;
};

}  // namespace bl
