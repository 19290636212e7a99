/*
 * Turns scene and template JSON into trees of detached game objects in two passes. The first pass
 * walks the entries recursively, creating objects and components and indexing objects by id and
 * name; the second sets component fields, so a field may refer to an object that appears later in
 * the file. Between the passes, a pending list links each object to its JSON entry, which means
 * the parsed document must outlive both. The indexes hold raw pointers, while ownership stays with
 * the returned roots and their children. Errors leave as exceptions, so a caller receives either a
 * finished result or none.
 */
#include "platform/SceneLoader.h"

#include "platform/Engine.h"
#include "platform/FileRead.h"

namespace bl {

namespace {
// An entry with a key outside this list is refused by build, so a newly supported key must be
// added here as well as read there. "$comment" is accepted so that files can carry notes.
const char* kObjectKeys[] = {"id",    "name",     "tag",   "layer",      "active",   "position", "rotation",
                             "euler", "scale",    "components", "children", "template", "$comment"};
bool knownObjectKey(const std::string& k) {
    for (const char* s : kObjectKeys)
        if (k == s) return true;
    return false;
}
}  // namespace

Json ReadJsonFile(const std::string& path) {
    std::string text;
    try {
        text = ReadUtf8FileOrThrow(path);
    } catch (const std::runtime_error& e) {
        // Rethrown as SceneError so that callers handle an unreadable file and bad JSON through
        // one type.
        throw SceneError(e.what());
    }
    try {
        return Json::parse(text);
    } catch (const std::exception& e) {
        throw SceneError(path + ": not valid JSON: " + e.what());
    }
}

// The parent owns the child through children_, and the child points back with a plain pointer. The
// back link is set first because the move leaves the local pointer empty.
void SceneLoader::attachChild(GameObject* parent, std::unique_ptr<GameObject> child) {
    child->parent_ = parent;
    parent->children_.push_back(std::move(child));
}

// The message starts with file_, so loadSceneJson stores the file name before anything can fail.
void SceneLoader::fail(const std::string& where, const std::string& msg) const {
    throw SceneError(file_ + ": " + where + ": " + msg);
}

static std::string fullPath(const Engine& e, const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    return e.config().assetsDir + "/" + p;
}

SceneLoader::Staged SceneLoader::loadScene(const std::string& path) {
    Json doc = ReadJsonFile(fullPath(engine_, path));
    // The path is passed on as it was given, not as resolved, so messages and the fallback scene
    // name don't contain the assets folder.
    return loadSceneJson(doc, path);
}

SceneLoader::Staged SceneLoader::loadSceneJson(const Json& doc, const std::string& file) {
    file_ = file;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw SceneError(file_ + ": a scene file is an object with an \"objects\" array");
    Staged st;
    st.name = doc.value("name", std::string());
    if (st.name.empty()) {
        auto slash = file.find_last_of('/');
        st.name = file.substr(slash == std::string::npos ? 0 : slash + 1);
        // Without a "name", the scene is called after its file: "scenes/level1.json" is cut to
        // "level1.json", then to "level1". A file called just ".json" has 5 characters, fails the
        // size test and keeps its name.
        if (st.name.size() > 5 && st.name.compare(st.name.size() - 5, 5, ".json") == 0) st.name.resize(st.name.size() - 5);
    }
    std::vector<Pending> pending;
    for (const Json& o : doc["objects"]) st.roots.push_back(build(o, pending, 1));
    // Runs only after every root is built, since lookup can find only objects that are already
    // indexed.
    for (const Pending& p : pending) applyFields(p);
    // Done last, when parents are linked and the "active" values are read; a root has no parent,
    // so it starts from true.
    for (auto& r : st.roots) r->refreshActive(true);
    return st;
}

std::unique_ptr<GameObject> SceneLoader::loadTemplate(const std::string& path) {
    Staged st = loadScene(path);
    if (st.roots.size() != 1) throw SceneError(path + ": a template file holds exactly one root object");
    return std::move(st.roots.front());
}

// Builds one object and its subtree. A root is depth 1 and each level of children adds one, which
// bounds this recursion.
std::unique_ptr<GameObject> SceneLoader::build(const Json& entry, std::vector<Pending>& pending, int depth) {
    std::string label = "object";
    if (!entry.is_object()) fail(label, "an object entry must be a JSON object");
    if (depth > kMaxDepth)
        fail(label, "objects nested more than " + std::to_string(kMaxDepth) + " deep (the loader's limit)");
    std::string name = entry.value("name", std::string());
    std::string id = entry.contains("id") && entry["id"].is_string() ? entry["id"].get<std::string>() : std::string();
    label = "object \"" + (name.empty() ? id : name) + "\"";
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!knownObjectKey(it.key())) fail(label, "unknown key \"" + it.key() + "\"");

    std::unique_ptr<GameObject> o;
    try {
        if (entry.contains("template")) {
            if (!entry["template"].is_string()) fail(label, "field \"template\": expected a template path");
            GameObject* proto = nullptr;
            try {
                proto = engine_.Template(entry["template"].get<std::string>());
            } catch (const SceneError& e) {
                // The template's own error is wrapped, so the message names both the object that
                // uses the template and the cause inside it.
                fail(label, "template \"" + entry["template"].get<std::string>() + "\": " + e.what());
            }
            // The entry changes a copy, so the prototype stays as it was for other users. Keys
            // missing from the entry leave the copied values in place.
            o = engine_.cloneDetached(proto);
            if (name.empty()) name = o->name();
            label = "object \"" + name + "\"";
        } else {
            o = std::make_unique<GameObject>(name.empty() ? "GameObject" : name);
        }
        o->name_ = name.empty() ? o->name_ : name;
        if (entry.contains("tag")) {
            if (!entry["tag"].is_string()) fail(label, "field \"tag\": expected a string");
            o->tag_ = GameObject::InternTag(entry["tag"].get<std::string>());
        }
        if (entry.contains("layer")) {
            // Compared before any narrowing: 4294967301 must not pass as 5.
            const Json& l = entry["layer"];
            // The stored number kind decides the comparison: unsigned values need only the upper
            // bound, signed ones both. A floating-point value such as 5.0 reaches the last branch
            // and is refused.
            const bool inRange = l.is_number_unsigned() ? l.get<uint64_t>() <= 31
                                 : l.is_number_integer() ? l.get<int64_t>() >= 0 && l.get<int64_t>() <= 31
                                                         : false;
            if (!inRange) fail(label, "field \"layer\": expected a whole number from 0 to 31");
            o->layer = static_cast<int>(l.get<int64_t>());
        }
        if (entry.contains("active")) {
            if (!entry["active"].is_boolean()) fail(label, "field \"active\": expected a bool");
            o->activeSelf_ = entry["active"].get<bool>();
        }
        // Each placement field named in its error: "field \"position\": 1e+39 is outside the range of a float".
        auto placement = [&](const char* key, auto read) {
            if (!entry.contains(key)) return;
            try {
                read(entry[key]);
            } catch (const FieldError& e) {
                throw FieldError(std::string("field \"") + key + "\": " + e.what());
            }
        };
        placement("position", [&](const Json& j) { o->localPosition = ReadVec3(j); });
        placement("rotation", [&](const Json& j) { o->localRotation = ReadQuat(j); });
        // Read after "rotation", so "euler" wins when an entry has both.
        placement("euler", [&](const Json& j) { o->localRotation = Euler(ReadVec3(j)); });
        placement("scale", [&](const Json& j) { o->localScale = ReadVec3(j); });
    } catch (const FieldError& e) {
        fail(label, e.what());
    }
    // The object keeps its address when its unique_ptr is moved into the roots or a parent, so
    // this pointer stays usable in the indexes and the pending list.
    GameObject* raw = o.get();
    if (!id.empty()) {
        if (ids_.count(id)) fail(label, "duplicate id \"" + id + "\"");
        ids_[id] = raw;
    }
    // Repeated names are allowed here; lookup refuses one only when a reference uses it.
    names_[raw->name_].push_back(raw);
    if (entry.contains("components")) {
        if (!entry["components"].is_array()) fail(label, "field \"components\": expected an array");
        for (const Json& c : entry["components"]) applyComponent(raw, c, label, false);
    }
    // Queued before the children, so a parent's fields are set before theirs.
    pending.push_back({raw, &entry, label});
    if (entry.contains("children")) {
        if (!entry["children"].is_array()) fail(label, "field \"children\": expected an array");
        for (const Json& c : entry["children"]) attachChild(raw, build(c, pending, depth + 1));
    }
    return o;
}

// Called twice per entry: with fieldsPass false it finds or adds the component and sets "enabled";
// with true it finds the same component again and reads "fields".
void SceneLoader::applyComponent(GameObject* o, const Json& cspec, const std::string& label, bool fieldsPass) {
    if (!cspec.is_object() || !cspec.contains("type") || !cspec["type"].is_string())
        fail(label, "a component entry needs a \"type\"");
    std::string type = cspec["type"].get<std::string>();
    const TypeInfo* t = Registry::get().find(type);
    if (!t || !t->create) fail(label, "unknown component type \"" + type + "\"");
    for (auto it = cspec.begin(); it != cspec.end(); ++it)
        if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled" && it.key() != "add")
            fail(label + ", component " + type, "unknown key \"" + it.key() + "\"");
    // Components are matched by type in order: the n-th entry of a type on an object sets the
    // n-th component of that type (a template copy brings its own); extra entries add components.
    Component* target = nullptr;
    {
        int seen = 0;
        auto& counter = counters_[o][type];
        // Each pass counts separately, so both give an entry the same index. If a template copy
        // brings one component of a type and the entry lists two, index 0 matches the copied one
        // and index 1 finds nothing and adds a second; the fields pass then finds both.
        int nth = fieldsPass ? counter.second++ : counter.first++;
        for (auto& c : o->components_) {
            if (&c->type() != t) continue;
            if (seen++ == nth) {
                target = c.get();
                break;
            }
        }
    }
    if (!fieldsPass) {
        if (!target) target = o->AddComponent(*t);
        if (cspec.contains("enabled")) {
            if (!cspec["enabled"].is_boolean()) fail(label + ", component " + type, "field \"enabled\": expected a bool");
            target->enabled_ = cspec["enabled"].get<bool>();
        }
        return;
    }
    if (!cspec.contains("fields")) return;
    const Json& fields = cspec["fields"];
    if (!fields.is_object()) fail(label + ", component " + type, "\"fields\" must be an object");
    LoadCtx ctx;
    // These callbacks resolve references while a field is read. What lookup throws is caught below
    // and gains the object, component and field.
    ctx.object = [this](const std::string& id) { return lookup(id); };
    ctx.templ = [this](const std::string& path) { return engine_.Template(path); };
    ctx.resource = [this](const std::string& kind, const std::string& name) {
        return engine_.resources().get(kind, name);
    };
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldDesc* f = t->findField(it.key());
        std::string where = label + ", component " + type + ", field \"" + it.key() + "\"";
        if (!f) fail(where, "no such field");
        if (!f->isPublic) fail(where, "is private and cannot be set");
        try {
            f->read(*target, it.value(), ctx);
        } catch (const FieldError& e) {
            fail(where, e.what());
        } catch (const SceneError& e) {
            fail(where, e.what());
        }
    }
}

void SceneLoader::applyFields(const Pending& p) {
    if (!p.entry->contains("components")) return;
    for (const Json& c : (*p.entry)["components"]) applyComponent(p.obj, c, p.label, true);
}

// An id takes precedence over a name, and a name counts only if exactly one indexed object has it.
// For "boss/Arm/Hand", head is "boss" and the loop steps to the child "Arm", then to "Hand".
// Objects inside a template copy need such a path because build indexes only the copy's root.
GameObject* SceneLoader::lookup(const std::string& id) {
    // "id", or "id/Child/Grandchild" for objects inside a template copy.
    std::string head = id, rest;
    auto slash = id.find('/');
    if (slash != std::string::npos) {
        head = id.substr(0, slash);
        rest = id.substr(slash + 1);
    }
    GameObject* o = nullptr;
    auto it = ids_.find(head);
    if (it != ids_.end()) {
        o = it->second;
    } else {
        auto nt = names_.find(head);
        if (nt != names_.end() && nt->second.size() == 1) o = nt->second.front();
        else if (nt != names_.end()) throw FieldError("\"" + head + "\" names several objects; give it an id");
    }
    if (!o) throw FieldError("no object with id \"" + head + "\"");
    while (!rest.empty()) {
        auto s = rest.find('/');
        std::string part = rest.substr(0, s);
        rest = s == std::string::npos ? std::string() : rest.substr(s + 1);
        GameObject* c = o->FindChild(part);
        if (!c) throw FieldError("\"" + o->name() + "\" has no child \"" + part + "\"");
        o = c;
    }
    return o;
}

}  // namespace bl
