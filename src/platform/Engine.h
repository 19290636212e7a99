#pragma once
// The running game: its scene objects, the frame loop, game time, timed routines, scenes,
// and the services components reach (preference store, random numbers, logs, input, haptics,
// the publisher SDK, and the systems such as physics that take part in the frame).
//
// One frame, in this order (see docs/architecture.md):
//   1. start hooks due
//   2. fixed steps owed by the fixed clock (0.02 s of game time each): physics-step hooks, then
//      the systems' FixedStep (the physics simulation, which delivers trigger and collision hooks)
//   3. start hooks of objects created during the fixed steps
//   4. systems' PreFrame
//   5. frame hooks
//   6. timed routines and repeating calls due
//   7. systems' PostRoutines
//   8. late-frame hooks
//   9. systems' PostLateFrame (drawing)
//  10. end of frame: destructions due, then a requested scene load, then the preference store
//      is handed to its writer if it changed (at most once per second of real time, and always
//      in the frame of a scene load), then the systems' EndOfFrame, then the input's frame edges clear.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"
#include "platform/PrefsWriter.h"
#include "platform/Random.h"
#include "platform/Resource.h"
#include "platform/Routine.h"
#include "platform/Services.h"

namespace bl {

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct EngineConfig {
    std::string assetsDir;          // where scenes, templates and resources live
    uint64_t seed = 1;              // the one random generator's seed
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333333f;  // fixed steps owed per frame are capped by this much time
    bool quietErrors = false;       // do not echo errors to stderr
};

class Engine {
public:
    explicit Engine(EngineConfig cfg = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return cfg_; }

    // ---- The frame ----
    // Runs one frame that advances unscaled time by dt seconds.
    void Frame(float dt);
    uint64_t frameCount() const { return frame_; }

    // ---- Time ----
    float time() const { return static_cast<float>(time_); }  // game time (scaled) at this frame
    double timeExact() const { return time_; }
    float deltaTime() const { return inFixedStep_ ? cfg_.fixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float fixedDeltaTime() const { return cfg_.fixedDeltaTime; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float audioVolume() const { return audioVolume_; }
    void setAudioVolume(float v) { audioVolume_ = v; }
    bool inFixedStep() const { return inFixedStep_; }

    // ---- Objects ----
    // A new empty object, active, under parent (or a root).
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // A copy of a template or of a live object. References inside the original's hierarchy
    // point to the copy's own objects. The copy's creation and enable hooks run before this returns.
    GameObject* Instantiate(GameObject* original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
    // Adds a component to a live object, running its hooks as a scene object's would.
    Component* AddComponent(GameObject* o, const TypeInfo& t);
    // Destroys the object (and its children) at the end of the frame, or after delay seconds of game time.
    void Destroy(GameObject* o, float delay = 0.0f);
    void Destroy(Component* c);

    // ---- Lookups ----
    // All active objects with the tag, in creation order. Costs the number of objects with that tag.
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    // The same into the caller's list (cleared first), so a lookup made every frame can reuse it.
    void FindGameObjectsWithTag(const std::string& tag, std::vector<GameObject*>& out) const;
    size_t CountWithTag(const std::string& tag) const;  // active ones
    GameObject* FindWithTag(const std::string& tag) const;  // first active, or nullptr
    // The first active object with that name (inactive included when asked), in creation order.
    GameObject* Find(const std::string& name, bool includeInactive = false) const;
    // Every live object in creation order (including inactive ones).
    const std::vector<GameObject*>& allObjects() const { return all_; }
    std::vector<GameObject*> roots() const;
    // Active and enabled components of a type (derived types included), in creation order.
    // Costs the number of components of that type, not of all components.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : componentsOfType(T::StaticType()))
            if (c && c->isActiveAndEnabled()) out.push_back(static_cast<T*>(c));
        return out;
    }
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : componentsOfType(T::StaticType()))
            if (c && c->isActiveAndEnabled()) return static_cast<T*>(c);
        return nullptr;
    }
    // Every live component of the type or a type derived from it, in creation order (inactive included).
    const std::vector<Component*>& componentsOfType(const TypeInfo& t) const;

    // ---- Operations by name ("GameManager.StartTheGame") ----
    // Calls the operation on the first active component of that type. False when none was found.
    bool CallOperation(const std::string& typeDotOp, const Arg& arg = {});

    // ---- Scenes ----
    // The build list: index 0 the boot scene, then the worlds; plus named scenes.
    void setBuildList(std::vector<std::string> indexed, std::map<std::string, std::string> named);
    void loadBuildList();  // assets/build.json
    // Requests a scene load; it happens at the end of the frame. Unknown scenes are logged and ignored.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    // Loads a scene file now, replacing the current scene (for hosts and tests). Throws SceneError
    // and leaves the current scene untouched when the file is broken.
    void LoadSceneNow(const std::string& pathOrName);
    const std::string& sceneName() const { return sceneName_; }
    int sceneIndex() const { return sceneIndex_; }
    std::string resolveScenePath(const std::string& nameOrPath) const;
    const std::vector<std::string>& buildList() const { return buildIndexed_; }
    // Whether LoadSceneNow can find a scene by that name or path (a build-list name, a scene
    // file under the assets folder or an absolute path to one).
    bool HasScene(const std::string& nameOrPath) const;
    // The scenes of the build list by name: the indexed ones in order, then the named ones.
    std::vector<std::string> SceneNames() const;
    // A template (prefab) by path relative to the assets folder, loaded once.
    GameObject* Template(const std::string& path);

    // ---- Services ----
    PrefsStore& prefs() { return prefs_; }
    // Writes the store now if it changed, and waits (pause, focus loss): see PrefsWriter::flush.
    void SavePrefsNow();
    // Hands the store over and waits until it is on the disk (quit; the destructor does it too).
    void FlushPrefs();
    // The writer, once the store has had something to save (for tests and benchmarks).
    const PrefsWriter* prefsWriter() const { return prefsWriter_.get(); }
    Random& random() { return random_; }
    ErrorLog& log() { return log_; }
    EventLog& events() { return events_; }
    Input& input() { return input_; }
    Resources& resources() { return resources_; }
    IHaptics& haptics() { return *haptics_; }
    ISdk& sdk() { return *sdk_; }
    void setHaptics(std::unique_ptr<IHaptics> h) { haptics_ = std::move(h); }
    void setSdk(std::unique_ptr<ISdk> s) { sdk_ = std::move(s); }
    // Records an event with the current frame and game time.
    void record(const std::string& kind, Json data);
    // The same from plain values: builds no JSON, and allocates nothing once the kind, keys and
    // string values have been seen (a frame's sounds and pulses use this).
    void recordFields(std::string_view kind, std::initializer_list<EventField> fields);

    EngineSystem* addSystem(std::unique_ptr<EngineSystem> s);
    template <class T>
    T* system() const {
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<T*>(s.get())) return p;
        for (auto& s : addedSystems_)
            if (auto* p = dynamic_cast<T*>(s.get())) return p;
        return nullptr;
    }
    // The system of type T, created on first use.
    template <class T>
    T& systemOrCreate() {
        if (T* s = system<T>()) return *s;
        return *static_cast<T*>(addSystem(std::make_unique<T>()));
    }
    // Systems that components reach as they are enabled (the physics world for every collider
    // and body) kept in a slot once found, so reaching one is a load, not a search by type.
    enum class SystemSlot { Physics, Count };
    EngineSystem* slotted(SystemSlot s) const { return slotted_[static_cast<size_t>(s)]; }
    void setSlotted(SystemSlot s, EngineSystem* sys) { slotted_[static_cast<size_t>(s)] = sys; }

    // ---- For components and the scene loader ----
    void startRoutine(Component* owner, Routine r, const std::string& name);
    void stopRoutines(Component* owner, const std::string* name);  // nullptr: all
    size_t runningRoutines(const Component* owner, const std::string& name) const;
    void invoke(Component* owner, const std::string& op, float delay, float interval);
    void cancelInvoke(Component* owner, const std::string* op);
    bool isInvoking(const Component* owner, const std::string& op) const;
    void onTagChanged(GameObject* o, const std::string& oldTag);
    void onNameChanged(GameObject* o, const std::string& oldName);
    void onActiveChanged(GameObject* o);
    void onComponentEnabled(Component* c, bool on);
    // Adopts a detached hierarchy built by the scene loader or a copy: registers every object and
    // component, then runs creation and enable hooks (pre-order) where active.
    GameObject* adopt(std::unique_ptr<GameObject> root, GameObject* parent);
    // Puts an object last among its parent's children (or the roots); not yet registered.
    GameObject* place(std::unique_ptr<GameObject> o, GameObject* parent);
    uint64_t nextSerial() { return ++serialCounter_; }
    uint64_t serialsIssued() const { return serialCounter_; }  // objects created so far

private:
    struct Invocation {
        Component* owner;
        std::weak_ptr<char> alive;
        std::string op;
        double due;
        float interval;  // < 0: once
        bool cancelled = false;
    };
    struct PendingDestroy {
        GameObject* obj;
        std::weak_ptr<char> alive;
        double due;
    };

    void runStarts();
    void runFixedSteps();
    void runRoutines();
    void runInvocations();
    void endOfFrame();
    void registerTree(GameObject* o);
    void registerObject(GameObject* o);  // the object alone: serial, object, tag and name lists
    void wakeTrees(const std::vector<GameObject*>& trees);
    void retire(Component* c);
    void ensureBuildList(bool quietIfMissing);
    void wake(GameObject* o);
    void deactivate(GameObject* o);
    void destroyNow(GameObject* o);
    void destroyAll();
    void compact();
    void dropStaleLookups();
    void queueStart(Component* c) {
        if (c->started_ || c->startQueued_) return;
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
    std::unique_ptr<GameObject> detachRoot(GameObject* o);
    void addRoot(std::unique_ptr<GameObject> o) { GameObject::PutLast(roots_, std::move(o)); }
    void closeHierarchyHoles();
    std::unique_ptr<GameObject> cloneDetached(const GameObject* original);
    friend class GameObject;

    EngineConfig cfg_;
    uint64_t frame_ = 0;
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDelta_ = 0.0f;
    float timeScale_ = 1.0f;
    float audioVolume_ = 1.0f;
    bool inFixedStep_ = false;
    uint64_t serialCounter_ = 0;

    // Roots in creation order; a removed root leaves a hole (null) there, and the holes of the
    // roots and of every parent that lost a child are closed at compaction.
    std::vector<std::unique_ptr<GameObject>> roots_;
    size_t rootHoles_ = 0;
    std::vector<GameObject*> holeyParents_;
    std::vector<GameObject*> all_;    // creation order; nulls are compacted at the end of the frame
    std::vector<Component*> comps_;   // creation order; nulls are compacted at the end of the frame
    bool needsCompact_ = false;
    using LookupMap = std::unordered_map<std::string, std::vector<GameObject*>>;
    LookupMap byTag_;   // creation order
    LookupMap byName_;  // creation order
    // The entries last reached by tag and by name: a burst of objects of one name and tag
    // finds its lists by comparing the text rather than hashing it. Cleared whenever entries
    // are erased.
    mutable LookupMap::value_type* lastTag_ = nullptr;
    mutable LookupMap::value_type* lastName_ = nullptr;
    std::vector<GameObject*>& tagList(const std::string& tag) {
        return lastTag_ && SameText(lastTag_->first, tag) ? lastTag_->second : tagListSlow(tag);
    }
    std::vector<GameObject*>& nameList(const std::string& name) {
        return lastName_ && SameText(lastName_->first, name) ? lastName_->second : nameListSlow(name);
    }
    std::vector<GameObject*>& tagListSlow(const std::string& tag);
    std::vector<GameObject*>& nameListSlow(const std::string& name);
    // Whether the first and the last word of two texts of n bytes (a word to two words long,
    // so that the two words cover them) are the same.
    template <class Word>
    static bool SameEnds(const char* p, const char* q, size_t n) {
        Word p0, q0, p1, q1;
        std::memcpy(&p0, p, sizeof(Word));
        std::memcpy(&q0, q, sizeof(Word));
        std::memcpy(&p1, p + n - sizeof(Word), sizeof(Word));
        std::memcpy(&q1, q + n - sizeof(Word), sizeof(Word));
        return ((p0 ^ q0) | (p1 ^ q1)) == 0;
    }
    // Equal texts, for the last-entry checks that every new object makes: short texts (most
    // names and tags) compare as two overlapping words each, without a call.
    static bool SameText(const std::string& a, const std::string& b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        if (n >= 8 && n <= 16) return SameEnds<uint64_t>(p, q, n);
        if (n >= 4 && n < 8) return SameEnds<uint32_t>(p, q, n);
        return std::memcmp(p, q, n) == 0;
    }
    // Creation order, base types too (Component's own list is comps_). Entries are never erased,
    // so the routes below may point into them.
    std::unordered_map<const TypeInfo*, std::vector<Component*>> byType_;
    // Components whose type overrides the frame, late-frame and physics-step hooks (creation order).
    std::vector<Component*> frameHooks_, lateHooks_, physicsHooks_;
    // Every list a new component of one type joins (comps_, its type's and each base's list, the
    // hook lists it takes part in), resolved at the first component of the type, so indexing one
    // is a run of appends: no walk up the bases and no hashing. Indexed by TypeInfo::id.
    struct TypeRoute {
        std::vector<std::vector<Component*>*> lists;
        bool resolved = false;
    };
    std::vector<TypeRoute> routes_;
    const TypeRoute& route(const TypeInfo& t) {
        if (t.id < routes_.size() && routes_[t.id].resolved) return routes_[t.id];
        return resolveRoute(t);
    }
    const TypeRoute& resolveRoute(const TypeInfo& t);
    void indexComponent(Component* c, const TypeInfo& t) {
        for (std::vector<Component*>* list : route(t).lists) list->push_back(c);
    }
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;  // runStarts' batch, kept
    bool runningStarts_ = false;
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    std::vector<std::unique_ptr<RoutineSlot>> spareSlots_;  // finished, kept for reuse
    void dropFinishedRoutines();
    std::vector<Invocation> invocations_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<std::pair<Component*, std::weak_ptr<char>>> pendingComponentDestroy_;
    // Destroyed this frame, sorted at compaction for the lookups there; the lists keep their
    // room, so a burst of removals takes no heap block per object.
    std::vector<GameObject*> dyingObjs_;
    std::vector<Component*> dyingComps_;
    std::vector<GameObject*> destroyOrder_;  // destroyNow's walk of a tree, kept
    std::vector<std::vector<GameObject*>*> staleLookups_;  // tag and name lists holding dead objects
    std::vector<GameObject*> lonelyOwners_;  // objects that lost a component of their own this frame
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    // Working lists of onActiveChanged, kept so that a steady frame reuses their storage.
    std::vector<GameObject*> activeOrder_;
    std::vector<uint8_t> activeBefore_;
    std::vector<std::weak_ptr<char>> activeAlive_;

    std::vector<std::string> buildIndexed_;
    std::map<std::string, std::string> buildNamed_;
    std::string pendingScene_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::map<std::string, std::unique_ptr<GameObject>> templates_;
    std::vector<std::string> templateLoading_;

    PrefsStore prefs_;
    // Created at the first save; destroyed (after writing what waits) before the store.
    std::unique_ptr<PrefsWriter> prefsWriter_;
    double lastPrefsSave_ = -1e300;  // real seconds, steady clock
    bool prefsSaveDue_ = false;      // a scene was loaded: save at this end of frame whatever the rate
    void savePrefsAtEndOfFrame();
    PrefsWriter& ensurePrefsWriter();
    Random random_;
    ErrorLog log_;
    EventLog events_;
    Input input_;
    Resources resources_;
    std::unique_ptr<IHaptics> haptics_;
    std::unique_ptr<ISdk> sdk_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // Systems added while a phase runs over systems_ join it once that phase is over.
    std::vector<std::unique_ptr<EngineSystem>> addedSystems_;
    EngineSystem* slotted_[static_cast<size_t>(SystemSlot::Count)] = {};
    int systemLoops_ = 0;
    template <class F>
    void forEachSystem(F&& f);
    void mergeAddedSystems();
    friend class SceneLoader;
};

}  // namespace bl
