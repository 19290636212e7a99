/*
 * Resolves an object name to a single component's Press() call.
 */
#include "platform/Pressable.h"

#include "platform/Engine.h"

namespace bl {

bool PressByName(Engine& e, const std::string& objectName) {
    GameObject* o = e.Find(objectName);
    if (!o) return false;
    // The first enabled control decides the result: if it refuses, later ones are not tried.
    for (auto& c : o->components())
        if (auto* p = dynamic_cast<Pressable*>(c.get()))
            if (c->isActiveAndEnabled()) return p->Press();
    return false;
}

}  // namespace bl
