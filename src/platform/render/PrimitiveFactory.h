#pragma once
// Builds primitive objects at run time: a new object with a MeshFilter holding the shared
// procedural mesh ("primitive:cube"...), a MeshRenderer with the "default" material, and, for
// the cube, a unit BoxCollider. The object is named after the primitive ("Cube").
#include "platform/render/Mesh.h"

namespace bl {

class Engine;
class GameObject;

class PrimitiveFactory {
public:
    static GameObject* CreatePrimitive(Engine& engine, PrimitiveType type, GameObject* parent = nullptr);
};

}  // namespace bl
