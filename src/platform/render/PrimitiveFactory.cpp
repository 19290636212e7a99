/*
 * Assembles a drawable object through the engine: the object first, then its filter, renderer and,
 * for a cube, a collider.
 */
#include "platform/render/PrimitiveFactory.h"

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace bl {

GameObject* PrimitiveFactory::CreatePrimitive(Engine& engine, PrimitiveType type, GameObject* parent) {
    std::string name = PrimitiveName(type);
    // Relies on a lower-case ASCII first letter: 'c' - 'a' + 'A' gives 'C'.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    GameObject* o = engine.CreateObject(name, parent);
    auto* filter = static_cast<MeshFilter*>(engine.AddComponent(o, MeshFilter::StaticType()));
    // setMesh leaves the mesh marked as shared, so reshape one object through ownMesh, not through
    // this resource.
    filter->setMesh(engine.resources().get<Mesh>(std::string("primitive:") + PrimitiveName(type)));
    auto* renderer = static_cast<MeshRenderer*>(engine.AddComponent(o, MeshRenderer::StaticType()));
    renderer->setMaterial(engine.resources().get<Material>("default"));
    if (type == PrimitiveType::Cube) engine.AddComponent(o, BoxCollider::StaticType());
    return o;
}

}  // namespace bl
