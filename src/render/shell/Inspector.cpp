/*
 * Rebuilds an ImGui window from the engine's current state on each visible draw, so a widget shows
 * the live value and an edit goes straight back into the running object. init has to succeed
 * first; until then handle passes events on and draw just records the frame time. In the object
 * tab, objectTree sets selected_, which details reads in the same frame and breaks down through
 * componentFields to fieldEditor. Field values travel as Json in both directions: dumpCtx shapes
 * what is shown, loadCtx resolves what is typed.
 */
#include "render/shell/Inspector.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "platform/Engine.h"
#include "platform/TypeInfo.h"

namespace bl {

namespace {

// Object references become "name#serial", for example "Crate#17", the form loadCtx looks up again,
// so a shown reference can be typed back unchanged. A null reference becomes JSON null.
DumpCtx dumpCtx() {
    DumpCtx d;
    d.objectName = [](const GameObject* o) -> Json {
        if (!o) return Json();
        return o->name() + "#" + std::to_string(o->serial());
    };
    return d;
}

// References typed into a field: "Name#serial", or a name.
LoadCtx loadCtx(Engine& e) {
    // The lambdas hold the engine by reference, so the returned context must not outlive it.
    LoadCtx c;
    c.object = [&e](const std::string& id) -> GameObject* {
        // Searching from the right lets names contain '#': "Crate#2#17" splits into the name
        // "Crate#2" and the serial "17".
        auto hash = id.rfind('#');
        for (GameObject* o : e.allObjects()) {
            if (hash != std::string::npos && o->name() == id.substr(0, hash) &&
                std::to_string(o->serial()) == id.substr(hash + 1))
                return o;
        }
        // Reached when the text has no '#', or when no object has both that name and that serial;
        // the whole text is then looked up as given.
        return e.Find(id, true);
    };
    c.templ = [&e](const std::string& path) { return e.Template(path); };
    c.resource = [&e](const std::string& kind, const std::string& name) { return e.resources().get(kind, name); };
    return c;
}

// Keeps an object if its own name or that of any descendant contains the filter, so the parents
// leading to a hit stay in the tree. The search is case-sensitive, and an empty filter keeps
// everything.
bool matches(const GameObject* o, const char* filter) {
    if (!filter[0]) return true;
    if (o->name().find(filter) != std::string::npos) return true;
    for (auto& ch : o->children())
        if (matches(ch.get(), filter)) return true;
    return false;
}

}  // namespace

Inspector::~Inspector() {
    // Without a completed init the backends must not be shut down. The order is the reverse of
    // init: the renderer, the platform backend, then the context both of them use. GameWindow
    // declares inspector_ after window_, so this runs before window_ is destroyed.
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool Inspector::init(SDL_Window* window, void* glContext, bool es) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no layout file next to the game
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.96f;
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) return false;
    // The GLSL version line has to suit the context the window was created with, ES or desktop
    // core.
    if (!ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 330 core")) return false;
    // Set last, because handle, draw and the destructor all take it to mean that the context and
    // both backends exist.
    ready_ = true;
    return true;
}

bool Inspector::handle(const SDL_Event& e) {
    // While hidden, ImGui is not fed at all and the game gets every event.
    if (!ready_ || !visible) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The capture flags are worked out when an ImGui frame begins, so the answer reflects the
    // panel as last drawn: a click over it is taken, a click beside it goes on to the game.
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

void Inspector::objectTree(Engine& engine, GameObject* o) {
    if (!matches(o, filter_)) return;
    // Every row uses the same labels, "##active" and "node"; the object's address keeps their
    // ImGui ids apart, even for objects with equal names.
    ImGui::PushID(o);
    bool active = o->activeSelf();
    if (ImGui::Checkbox("##active", &active)) {
        o->SetActive(active);
        edits++;
    }
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // With NoTreePushOnOpen a leaf pushes nothing on the tree stack, which is why TreePop below is
    // reached only for objects with children.
    if (o->children().empty()) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    if (selected_.get() == o) flags |= ImGuiTreeNodeFlags_Selected;
    // While a filter is set, parents are forced open each frame so that hits deep in the tree show
    // without clicking.
    if (filter_[0] && !o->children().empty()) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
    if (!o->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    bool open = ImGui::TreeNodeEx("node", flags, "%s", o->name().c_str());
    if (!o->activeInHierarchy()) ImGui::PopStyleColor();
    // Must directly follow the tree node, since it asks about the last item. A click on the arrow
    // opens or closes the row without changing the selection.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = o;
    if (open && !o->children().empty()) {
        for (auto& ch : o->children()) objectTree(engine, ch.get());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// Field readers report a value that does not fit by throwing; this turns the exception into a
// false result and its text. `error` may be null, and is left untouched on success.
bool Inspector::ApplyField(Engine& engine, Component& c, const FieldDesc& f, const Json& value, std::string* error) {
    try {
        LoadCtx lc = loadCtx(engine);
        f.read(c, value, lc);
        return true;
    } catch (const std::exception& ex) {
        if (error) *error = ex.what();
        return false;
    }
}

// Picks a widget from the field's kind together with the JSON type actually written. A value of
// another shape, such as a null, fails the test for its kind and falls through to the JSON text
// box, so the typed get calls only see values they can convert.
void Inspector::fieldEditor(Engine& engine, Component& c, const FieldDesc& f, int index) {
    DumpCtx dc = dumpCtx();
    Json v = f.write(c, dc);
    ImGui::PushID(index);
    std::string label = f.isPublic ? f.name : f.name + " (private)";
    // Shared by all the widgets: counts the edit, then keeps a failure in error_ for details to
    // show. The next write that succeeds clears it.
    auto apply = [&](const Json& j) {
        edits++;
        std::string err;
        if (ApplyField(engine, c, f, j, &err)) error_.clear();
        else error_ = f.name + ": " + err;
    };
    if (f.kind == "bool" && v.is_boolean()) {
        bool b = v.get<bool>();
        if (ImGui::Checkbox(label.c_str(), &b)) apply(Json(b));
    } else if ((f.kind == "int" || f.kind == "int64") && v.is_number_integer()) {
        int i = static_cast<int>(v.get<int64_t>());
        if (ImGui::InputInt(label.c_str(), &i)) apply(Json(i));
    } else if ((f.kind == "float" || f.kind == "double") && v.is_number()) {
        float x = v.get<float>();
        if (ImGui::DragFloat(label.c_str(), &x, 0.05f)) apply(Json(x));
    } else if (f.kind == "string" && v.is_string()) {
        char buf[512];
        std::string s = v.get<std::string>();
        std::strncpy(buf, s.c_str(), sizeof buf - 1);
        // strncpy adds no terminator when the text fills the buffer, so the last byte is set by
        // hand.
        buf[sizeof buf - 1] = 0;
        if (ImGui::InputText(label.c_str(), buf, sizeof buf)) apply(Json(std::string(buf)));
    } else if ((f.kind == "vector3" || f.kind == "vector2") && v.is_array()) {
        float x[3] = {};
        // Components the array lacks stay 0, and those past the third are ignored.
        for (size_t i = 0; i < v.size() && i < 3; ++i) x[i] = v[i].get<float>();
        bool changed = f.kind == "vector3" ? ImGui::DragFloat3(label.c_str(), x, 0.05f)
                                           : ImGui::DragFloat2(label.c_str(), x, 0.5f);
        if (changed) apply(f.kind == "vector3" ? Json::array({x[0], x[1], x[2]}) : Json::array({x[0], x[1]}));
    } else if (f.kind == "colour" && v.is_array() && v.size() >= 3) {
        // A colour of three numbers is shown with alpha 1: [0.2, 0.4, 0.6] becomes 0.2, 0.4, 0.6,
        // 1, and an edit writes all four back.
        float x[4] = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f};
        if (ImGui::ColorEdit4(label.c_str(), x, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_HDR))
            apply(Json::array({x[0], x[1], x[2], x[3]}));
    } else if (f.kind == "rotation" && v.is_array() && v.size() == 4) {
        Quat q{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
        Vec3 e = q.eulerAngles();
        float x[3] = {e.x, e.y, e.z};
        // The value is read as a four-number quaternion but written as an object, such as
        // {"euler": [0, 90, 0]}, so the field's reader has to accept that form.
        if (ImGui::DragFloat3(label.c_str(), x, 0.5f)) apply(Json{{"euler", {x[0], x[1], x[2]}}});
    } else {
        // Anything else as its JSON text, applied on Enter.
        std::string s = v.dump();
        char buf[1024];
        std::strncpy(buf, s.c_str(), sizeof buf - 1);
        buf[sizeof buf - 1] = 0;
        if (ImGui::InputText(label.c_str(), buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) {
            // The false argument turns off parse exceptions; bad text gives a discarded value,
            // reported here without touching the field.
            Json j = Json::parse(buf, nullptr, false);
            if (j.is_discarded()) error_ = f.name + ": not valid JSON";
            else apply(j);
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s (%s)", f.name.c_str(), f.kind.c_str());
    }
    ImGui::PopID();
}

void Inspector::componentFields(Engine& engine, Component& c) {
    const TypeInfo& t = c.type();
    // Keeps the widgets of two components of the same type on one object apart.
    ImGui::PushID(&c);
    bool en = c.enabled();
    if (ImGui::Checkbox("##enabled", &en)) {
        c.setEnabled(en);
        edits++;
    }
    ImGui::SameLine();
    if (ImGui::CollapsingHeader(t.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        int i = 0;
        for (const FieldDesc& f : t.fields) fieldEditor(engine, c, f, i++);
        for (const OpDesc& op : t.ops) {
            // The operation runs at once, in the middle of drawing the panel.
            if (ImGui::SmallButton(op.name.c_str())) c.CallOp(op.name);
            ImGui::SameLine();
        }
        // Each button ends with SameLine, so the row has to be closed before the next component;
        // with no buttons there is nothing to close.
        if (!t.ops.empty()) ImGui::NewLine();
    }
    ImGui::PopID();
}

void Inspector::details(Engine& engine) {
    GameObject* o = selected_.get();
    if (!o) {
        ImGui::TextDisabled("Select an object in the tree.");
        return;
    }
    ImGui::Text("%s  (#%llu)", o->name().c_str(), static_cast<unsigned long long>(o->serial()));
    ImGui::Text("tag \"%s\"  layer %d  %s", o->tag().c_str(), o->layer,
                o->activeInHierarchy() ? "active" : "inactive in hierarchy");
    float p[3] = {o->localPosition.x, o->localPosition.y, o->localPosition.z};
    if (ImGui::DragFloat3("position", p, 0.05f)) o->localPosition = {p[0], p[1], p[2]};
    Vec3 e = o->localEulerAngles();
    float r[3] = {e.x, e.y, e.z};
    // Written only on a drag: the angles are derived from the stored rotation, and an untouched
    // object should not have its rotation replaced by a converted copy.
    if (ImGui::DragFloat3("rotation", r, 0.5f)) o->setLocalEulerAngles({r[0], r[1], r[2]});
    float s[3] = {o->localScale.x, o->localScale.y, o->localScale.z};
    if (ImGui::DragFloat3("scale", s, 0.01f)) o->localScale = {s[0], s[1], s[2]};
    Vec3 w = o->position();
    ImGui::TextDisabled("world position %.3f %.3f %.3f", w.x, w.y, w.z);
    ImGui::Separator();
    for (auto& c : o->components())
        if (!c->destroyedFlag()) componentFields(engine, *c);
    if (!error_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), "%s", error_.c_str());
}

void Inspector::classFields() {
    DumpCtx dc = dumpCtx();
    for (auto& [name, t] : Registry::get().types()) {
        if (t->classFields.empty()) continue;
        // A closed node pushes nothing, so it skips both the field dumps and the TreePop.
        if (!ImGui::TreeNode(name.c_str())) continue;
        for (const ClassFieldDesc& f : t->classFields) {
            // The replace handler swaps invalid UTF-8 for a substitute character, where a plain
            // dump would throw. A field without a writer shows "?".
            std::string v = f.write ? f.write(dc).dump(-1, ' ', false, Json::error_handler_t::replace) : "?";
            ImGui::Text("%s = %s", f.name.c_str(), v.c_str());
        }
        ImGui::TreePop();
    }
}

void Inspector::prefs(Engine& engine) {
    PrefsStore& p = engine.prefs();
    ImGui::TextDisabled("%s", p.path().empty() ? "(in memory)" : p.path().c_str());
    // The loop walks a copy, so SetInt can change the store without disturbing the iteration.
    // Typed numbers are stored on Enter, not at each keystroke.
    std::vector<std::pair<std::string, int>> ints(p.ints().begin(), p.ints().end());
    for (auto& [k, v] : ints) {
        int x = v;
        if (ImGui::InputInt(k.c_str(), &x, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) p.SetInt(k, x);
    }
    std::vector<std::pair<std::string, float>> floats(p.floats().begin(), p.floats().end());
    for (auto& [k, v] : floats) {
        float x = v;
        if (ImGui::InputFloat(k.c_str(), &x, 0, 0, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue)) p.SetFloat(k, x);
    }
    if (ints.empty() && floats.empty()) ImGui::TextDisabled("no keys written yet");
}

void Inspector::frame(const FrameTimes& t, double renderMs, double presentMs, const SceneRenderer::Stats& s) {
    if (ImGui::BeginTable("phases", 2, ImGuiTableFlags_RowBg)) {
        for (int i = 0; i < FrameTimes::kPhases; ++i) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(FrameTimes::Name(i));
            ImGui::TableNextColumn();
            ImGui::Text("%.3f ms", t.ms[i]);
        }
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("game frame (total)");
        ImGui::TableNextColumn();
        ImGui::Text("%.3f ms", t.total);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("drawing (scene + interface)");
        ImGui::TableNextColumn();
        ImGui::Text("%.3f ms", renderMs);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("present");
        ImGui::TableNextColumn();
        ImGui::Text("%.3f ms", presentMs);
        ImGui::EndTable();
    }
    // historyAt_ is the slot to be written next and so holds the oldest sample; as the plot's
    // offset it puts the oldest at the left and the newest at the right. The scale is fixed at 0
    // to 40 ms.
    ImGui::PlotLines("frame ms", history_, 120, historyAt_, nullptr, 0, 40, ImVec2(0, 50));
    ImGui::Text("draw calls %d, batches %d (%d renderers, %zu vertices)", s.drawCalls, s.batches, s.batchedRenderers,
                s.batchedVertices);
    ImGui::Text("streamed %d renderers, %zu vertices; rebuilt %d batches", s.streamedRenderers, s.streamedVertices,
                s.rebuiltBatches);
}

void Inspector::draw(Engine& engine, const FrameTimes& times, double renderMs, double presentMs,
                     const SceneRenderer::Stats& stats) {
    // Recorded before the visibility test, so the graph already covers the time the panel was
    // hidden. The index wraps from 119 to 0.
    history_[historyAt_] = static_cast<float>(times.total + renderMs + presentMs);
    historyAt_ = (historyAt_ + 1) % 120;
    if (!ready_ || !visible) return;
    // Both backends start their frame before ImGui does, as NewFrame uses the display size and
    // input they supply. The GL context must be current from here to the final draw call.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + 8, vp->Pos.y + 8), ImGuiCond_FirstUseEver);
    // A 1280 by 720 viewport gives 620 by 576; a 480-wide one gives 464, leaving 8 pixels at each
    // side. It applies once per run, as no layout file is kept, and the player's own resizing then
    // holds.
    ImGui::SetNextWindowSize(ImVec2(std::min(vp->Size.x - 16, 620.0f), std::min(vp->Size.y - 16, vp->Size.y * 0.8f)),
                             ImGuiCond_FirstUseEver);
    ImGui::Begin("Inspector (F1)");
    ImGui::Text("scene \"%s\"  frame %llu  time %.2f s  scale %.2f", engine.sceneName().c_str(),
                static_cast<unsigned long long>(engine.frameCount()), engine.time(), engine.timeScale());
    if (ImGui::BeginTabBar("tabs")) {
        if (ImGui::BeginTabItem("Objects")) {
            ImGui::InputTextWithHint("##filter", "filter by name", filter_, sizeof filter_);
            float h = ImGui::GetContentRegionAvail().y;
            // The tree takes 42% of the height left under the filter box, and the details child,
            // sized 0 by 0, fills the rest. EndChild is due whatever BeginChild returns, unlike
            // the tab calls, which are closed only when they returned true.
            ImGui::BeginChild("tree", ImVec2(0, h * 0.42f), true);
            for (GameObject* r : engine.roots()) objectTree(engine, r);
            ImGui::EndChild();
            ImGui::BeginChild("details", ImVec2(0, 0), true);
            details(engine);
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Class fields")) {
            classFields();
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Preferences")) {
            prefs(engine);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Frame")) {
            frame(times, renderMs, presentMs, stats);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace bl
