/*
 * Reads a running engine into one JSON value without stepping it. DumpState walks the objects and
 * their live components and lets each field's registered writer produce its value. These writers
 * share a DumpCtx whose callback turns object references into the labels that ObjectLabel also
 * gives as ids, so a reference in the dump can be matched to its object. Class-wide fields come
 * from the type registry instead, so DumpClassFields needs no engine.
 */
#include "platform/StateDump.h"

#include "platform/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace bl {

// The serial tells objects of the same name apart: two called Crate might be "Crate#12" and
// "Crate#13". Templates get a prefix and no serial.
std::string ObjectLabel(const GameObject* o) {
    if (!o) return "null";
    if (o->isTemplate()) return "template:" + o->name();
    return o->name() + "#" + std::to_string(o->serial());
}

// The codec for object references calls objectName on every non-null reference, so it has to be
// set before a field is written.
static DumpCtx makeCtx() {
    DumpCtx ctx;
    ctx.objectName = [](const GameObject* o) -> Json { return ObjectLabel(o); };
    return ctx;
}

Json DumpClassFields() {
    DumpCtx ctx = makeCtx();
    Json out = Json::object();
    for (auto& [name, t] : Registry::get().types()) {
        // A type without class-wide fields gets no key at all, rather than an empty object.
        if (t->classFields.empty()) continue;
        Json f = Json::object();
        for (const ClassFieldDesc& d : t->classFields) f[d.name] = d.write(ctx);
        out[name] = f;
    }
    return out;
}

namespace {
// The material a renderer draws with: its name, main colour, colour properties, and whether it
// is the renderer's own copy.
Json MaterialState(const Renderer& r) {
    // A renderer without a material is written as null.
    const Material* m = r.sharedMaterial.get();
    if (!m) return Json();
    Json props = Json::object();
    // Written before the property loop, so a property that is itself named _Color replaces this
    // value.
    props["_Color"] = WriteColor(m->color);
    for (const auto& [k, v] : m->properties()) props[k] = WriteColor(v);
    return Json{{"name", m->resourceName}, {"own", r.hasOwnMaterial()}, {"properties", props}};
}

// A navigation agent's plan and motion: where its path ends, how fast it moves now, and the
// path's state (none, reaching the target, or ending short of it).
Json AgentState(const NavAgent& a) {
    const bool path = a.hasPath();
    // Without a path the destination is null; the other keys are written either way.
    return Json{{"destination", path ? WriteVec3(a.destination()) : Json()},
                {"hasPath", path},
                {"isPathPartial", a.isPathPartial()},
                {"isOnNavMesh", a.isOnNavMesh()},
                {"remainingDistance", a.remainingDistance()},
                {"velocity", WriteVec3(a.velocity())},
                {"speed", a.velocity().magnitude()}};
}
}  // namespace

// The options leave out only the objects and the events. Time, scene, class-wide fields and
// preferences are in every dump.
Json DumpState(Engine& e, const DumpOptions& opt) {
    DumpCtx ctx = makeCtx();
    Json out;
    out["frame"] = e.frameCount();
    out["time"] = e.timeExact();
    out["timeScale"] = e.timeScale();
    out["scene"] = {{"name", e.sceneName()}, {"index", e.sceneIndex()}};
    if (opt.objects) {
        Json objs = Json::array();
        for (GameObject* o : e.allObjects()) {
            Json jo;
            jo["id"] = ObjectLabel(o);
            jo["name"] = o->name();
            jo["tag"] = o->tag();
            jo["layer"] = o->layer;
            jo["activeSelf"] = o->activeSelf();
            jo["activeInHierarchy"] = o->activeInHierarchy();
            // A root gets a JSON null. ObjectLabel alone would give the string "null", which reads
            // like a name.
            jo["parent"] = o->parent() ? Json(ObjectLabel(o->parent())) : Json();
            jo["position"] = WriteVec3(o->position());
            jo["rotation"] = WriteQuat(o->rotation());
            jo["scale"] = WriteVec3(o->localScale);
            Json comps = Json::array();
            for (auto& c : o->components()) {
                // A destroyed component can still be in its object's list; it must not show up as
                // a live one.
                if (c->destroyedFlag()) continue;
                Json jc;
                jc["type"] = c->type().name;
                jc["enabled"] = c->enabled();
                Json fields = Json::object();
                // Hidden fields are written too, and so are those the type took over from its
                // base.
                for (const FieldDesc& f : c->type().fields) fields[f.name] = f.write(*c, ctx);
                jc["fields"] = fields;
                // The casts also match types derived from Renderer or NavAgent. Other components
                // have neither key.
                if (const auto* r = dynamic_cast<const Renderer*>(c.get())) jc["material"] = MaterialState(*r);
                if (const auto* a = dynamic_cast<const NavAgent*>(c.get())) jc["agent"] = AgentState(*a);
                comps.push_back(jc);
            }
            jo["components"] = comps;
            objs.push_back(jo);
        }
        out["objects"] = objs;
    }
    out["classFields"] = DumpClassFields();
    out["prefs"] = {{"ints", e.prefs().ints()}, {"floats", e.prefs().floats()}};
    if (opt.events) {
        Json ev = Json::array();
        for (const Event& x : e.events().events())
            ev.push_back({{"frame", x.frame}, {"time", x.time}, {"kind", x.kind}, {"data", x.data}});
        out["events"] = ev;
        // Only a long run drops events; the key is there only then.
        if (e.events().dropped() > 0) out["eventsDropped"] = e.events().dropped();
    }
    return out;
}

}  // namespace bl
