// The engine's scenes (build list, loading, templates) and the saving of its preference store.
#include "platform/Engine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

#include "platform/FileRead.h"
#include "platform/SceneLoader.h"

namespace bl {

// ---------------------------------------------------------------- scenes

void Engine::setBuildList(std::vector<std::string> indexed, std::map<std::string, std::string> named) {
    buildIndexed_ = std::move(indexed);
    buildNamed_ = std::move(named);
}

void Engine::loadBuildList() {
    std::string path = cfg_.assetsDir + "/build.json";
    std::string text, why;
    if (ReadRegularFile(path, kMaxReadFileSize, text, why) != FileReadStatus::Ok) {
        log_.error("no build list at " + path + " (" + why + ")");
        return;
    }
    try {
        Json j = Json::parse(text);
        std::vector<std::string> idx = j.at("scenes").get<std::vector<std::string>>();
        std::map<std::string, std::string> named;
        if (j.contains("named")) named = j.at("named").get<std::map<std::string, std::string>>();
        setBuildList(std::move(idx), std::move(named));
    } catch (const std::exception& e) {
        log_.error(path + ": " + e.what());
    }
}

namespace {
// "scenes/World1.json" -> "World1".
std::string SceneStem(const std::string& p) {
    auto slash = p.find_last_of('/');
    std::string stem = p.substr(slash == std::string::npos ? 0 : slash + 1);
    if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0) stem.resize(stem.size() - 5);
    return stem;
}
}  // namespace

std::string Engine::resolveScenePath(const std::string& nameOrPath) const {
    auto it = buildNamed_.find(nameOrPath);
    if (it != buildNamed_.end()) return it->second;
    for (const std::string& p : buildIndexed_) {
        if (SceneStem(p) == nameOrPath) return p;
    }
    return nameOrPath;
}

bool Engine::HasScene(const std::string& nameOrPath) const {
    const std::string p = resolveScenePath(nameOrPath);
    if (p != nameOrPath) return true;
    const std::string full = !p.empty() && p[0] == '/' ? p : cfg_.assetsDir + "/" + p;
    // Anything there but a folder counts: loading it then says why it cannot be read (a FIFO
    // is never opened here, which could wait for ever).
    struct stat st;
    return ::stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> names;
    for (const std::string& p : buildIndexed_) {
        names.push_back(SceneStem(p));
    }
    for (const auto& [name, path] : buildNamed_)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}

void Engine::ensureBuildList(bool quietIfMissing) {
    if (!buildIndexed_.empty()) return;
    struct stat st;
    if (quietIfMissing && ::stat((cfg_.assetsDir + "/build.json").c_str(), &st) != 0) return;
    loadBuildList();
}

void Engine::LoadScene(int buildIndex) {
    ensureBuildList(false);
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildIndexed_.size())) {
        log_.error("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingScene_ = buildIndexed_[buildIndex];
}

void Engine::LoadScene(const std::string& name) {
    ensureBuildList(false);
    std::string p = resolveScenePath(name);
    if (p == name && buildNamed_.count(name) == 0 &&
        std::find(buildIndexed_.begin(), buildIndexed_.end(), name) == buildIndexed_.end()) {
        log_.error("no scene named \"" + name + "\" in the build list");
        return;
    }
    pendingScene_ = p;
}

void Engine::LoadSceneNow(const std::string& pathOrName) {
    ensureBuildList(true);  // a scene file can be loaded without a build list
    std::string rel = resolveScenePath(pathOrName);
    SceneLoader loader(*this);
    SceneLoader::Staged staged = loader.loadScene(rel);  // throws SceneError, nothing changed
    destroyAll();
    compact();
    sceneName_ = staged.name;
    sceneIndex_ = -1;
    for (size_t i = 0; i < buildIndexed_.size(); ++i)
        if (buildIndexed_[i] == rel) sceneIndex_ = static_cast<int>(i);
    // Register every object first, so creation hooks can find any object of the scene.
    std::vector<GameObject*> rs;
    for (auto& r : staged.roots) {
        GameObject* raw = r.get();
        raw->parent_ = nullptr;
        addRoot(std::move(r));
        registerTree(raw);
        raw->refreshActive(true);
        rs.push_back(raw);
    }
    // Room for every object of the scene to wait for its timed destruction at once, so that
    // asking for one mid-level allocates nothing.
    pendingDestroy_.reserve(all_.size());
    prefs_.prepare();  // entries for preference keys set for the first time in this level
    wakeTrees(rs);
    record("scene", Json{{"name", sceneName_}, {"index", sceneIndex_}});
    prefsSaveDue_ = true;
}

// ---------------------------------------------------------------- saving the store

namespace {
double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

PrefsWriter& Engine::ensurePrefsWriter() {
    if (!prefsWriter_) {
        prefsWriter_ = std::make_unique<PrefsWriter>();
        prefs_.setWriter(prefsWriter_.get());
    }
    return *prefsWriter_;
}

// A changed store is handed over at most once per second of real time (game time can stand
// still), so a crash loses at most that second; a scene load hands it over at once.
void Engine::savePrefsAtEndOfFrame() {
    if (prefsWriter_) prefsWriter_->collect(prefs_);
    if (!prefs_.needsSave()) {
        prefsSaveDue_ = false;
        return;
    }
    double now = RealSeconds();
    if (!prefsSaveDue_ && now - lastPrefsSave_ < 1.0) return;
    prefsSaveDue_ = false;
    lastPrefsSave_ = now;
    ensurePrefsWriter().submit(prefs_);
}

void Engine::SavePrefsNow() {
    if (!prefs_.needsSave()) return;
    lastPrefsSave_ = RealSeconds();
    // The player may not come back: written now, on this thread, at its priority.
    ensurePrefsWriter().flush(prefs_);
}

void Engine::FlushPrefs() {
    if (!prefsWriter_ && !prefs_.needsSave()) return;
    ensurePrefsWriter().flush(prefs_);
}

GameObject* Engine::Template(const std::string& path) {
    auto it = templates_.find(path);
    if (it != templates_.end()) return it->second.get();
    if (std::find(templateLoading_.begin(), templateLoading_.end(), path) != templateLoading_.end())
        throw SceneError(path + ": template refers to itself");
    templateLoading_.push_back(path);
    try {
        SceneLoader loader(*this);
        auto root = loader.loadTemplate(path);
        templateLoading_.pop_back();
        GameObject* raw = root.get();
        templates_[path] = std::move(root);
        return raw;
    } catch (...) {
        templateLoading_.pop_back();
        throw;
    }
}

}  // namespace bl
