/*
 * Turns a contact with a bus into a burst of cubes and, unless a rival caused it, into an offence.
 * OnCollision filters by tag and hands over to Burst, which records who hit the object before
 * Explode reads it. Explode walks the mesh triangle by triangle, lets MakeCube fill the container,
 * then raises, shrinks and blasts that container before it removes the object. CanPop limits
 * collisions to one burst, while Gaps is shared by Explode and MakeCube to thin out the cubes.
 */
#include "effects/ExplodeMesh.h"

#include <cmath>

#include "economy/MissionsManager.h"
#include "effects/CubesCleanUp.h"
#include "effects/ShrinkPop.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveFactory.h"
#include "rivals/AiPlayerController.h"

namespace bl {

void ExplodeMesh::Describe(TypeBuilder<ExplodeMesh>& t) {
    t.field("cubeSize", &ExplodeMesh::cubeSize)
        .field("cubeMaterial", &ExplodeMesh::cubeMaterial)
        .hidden("ExplodingForce", &ExplodeMesh::ExplodingForce)
        .hidden("cubeParent", &ExplodeMesh::cubeParent)
        .hidden("cubesInRow", &ExplodeMesh::cubesInRow)
        .field("CubeColor", &ExplodeMesh::CubeColor)
        .field("GapAmount", &ExplodeMesh::GapAmount)
        .hidden("CanVibe", &ExplodeMesh::CanVibe)
        .field("CanPop", &ExplodeMesh::CanPop)
        .field("ItsATree", &ExplodeMesh::ItsATree)
        .field("ItsACopCar", &ExplodeMesh::ItsACopCar)
        .field("RaiseWantedLevel", &ExplodeMesh::RaiseWantedLevel)
        .hidden("WasAiBus", &ExplodeMesh::WasAiBus)
        .hidden("Gaps", &ExplodeMesh::Gaps)
        .op("VibrateTime", &ExplodeMesh::VibrateTime)
        .op("Explode", &ExplodeMesh::Explode)
        .op("ApplyExplosionForce", &ExplodeMesh::ApplyExplosionForce)
        .routine("NextVibe", &ExplodeMesh::NextVibe);
}

void ExplodeMesh::OnCollision(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // The two tests are independent, but the first burst clears CanPop, so one contact bursts
    // the object at most once.
    if (other->CompareTag("bus") && CanPop) Burst(other);
    if (other->CompareTag("AiBus") && CanPop) Burst(other);
}

// The component on the bus, not its tag, decides who is to blame: an object tagged "AiBus" without
// an AiPlayerController counts as the player's.
void ExplodeMesh::Burst(GameObject* by) {
    CanPop = false;
    // Must be set before Explode, which reads it for both the sound and the offence.
    if (by->GetComponent<AiPlayerController>()) WasAiBus = true;
    Explode();
    VibrateTime();
}

// CanVibe is cleared before the pulse and set again by NextVibe, so calls that come within the
// cool-down are dropped, not queued.
void ExplodeMesh::VibrateTime() {
    if (!CanVibe) return;
    CanVibe = false;
    engine().haptics().Impact(HapticStyle::Medium);
    StartRoutine("NextVibe");
}

Routine ExplodeMesh::NextVibe() {
    co_await WaitSeconds{kVibeCooldown};
    CanVibe = true;
}

void ExplodeMesh::MakeCube(GameObject* container, Vec3 worldPosition) {
    Engine& e = engine();
    GameObject* cube = PrimitiveFactory::CreatePrimitive(e, PrimitiveType::Cube);
    cube->localScale = {cubeSize, cubeSize, cubeSize};
    cube->setPosition(worldPosition);
    cube->SetParent(container, true);
    cube->setTag("cube");
    e.AddComponent(cube, RigidBody::StaticType());
    if (MeshRenderer* r = cube->GetComponent<MeshRenderer>()) {
        r->setMaterial(cubeMaterial);
        // The colour goes on after the material, because setting the material replaces what the
        // colour would have been written to.
        r->material()->color = CubeColor;
    }
    e.AddComponent(cube, ShrinkPop::StaticType());
    cube->layer = kCubeLayer;
    // Leaving 0 opens the gap: Explode now skips cells until its counter is back at 0.
    Gaps += 1;
}

// Neither checks nor clears CanPop; that is left to the collision path. A direct call counts as
// the player's burst unless WasAiBus is already set.
void ExplodeMesh::Explode() {
    Engine& e = engine();
    GameObject* self = gameObject();
    const Vec3 here = self->position();

    // The object's own mesh, in its own coordinates: rotation and scale are not applied.
    MeshFilter* filter = GetComponent<MeshFilter>();
    // Without a mesh filter or mesh the burst makes no cubes, but sound, offence and removal still
    // follow.
    const Mesh* mesh = filter ? filter->mesh.get() : nullptr;

    GameObject* container = e.CreateObject("Cubes");
    container->setPosition(here);
    // ApplyExplosionForce finds the cubes through this field, so it has to be set before that
    // call.
    cubeParent = container;

    int made = 0;
    if (mesh) {
        const std::vector<Vec3>& V = mesh->vertices;
        const std::vector<int>& I = mesh->triangles;
        const int n = cubesInRow;
        const float s = cubeSize;
        // Half the row, taken off each cell index below. With one cell per axis the index 0
        // becomes -0.5.
        const float h = static_cast<float>(n) * 0.5f;
        // Whole triangles only, with indices inside the vertex list: a malformed mesh makes
        // fewer cubes rather than reading past its arrays.
        auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < V.size(); };
        for (size_t k = 0; k + 2 < I.size(); k += 3) {
            if (!valid(I[k]) || !valid(I[k + 1]) || !valid(I[k + 2])) continue;
            const Vec3 a = V[static_cast<size_t>(I[k])];
            const Vec3 b = V[static_cast<size_t>(I[k + 1])];
            const Vec3 c = V[static_cast<size_t>(I[k + 2])];
            const Vec3 m{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
            const Vec3 toA = a - m;
            const float len = toA.magnitude();
            // A triangle whose first corner lies on its centre has no direction; the zero vector
            // puts its cells on the centre and avoids a division by almost zero.
            const Vec3 d = len > 0.00001f ? toA / len : Vec3{};
            const Vec3 step = d * s;
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y)
                    for (int z = 0; z < n; ++z) {
                        // With GapAmount 3 a cube sets Gaps to 1, the next three cells take it to
                        // 2, 3 and 0, and the fourth makes a cube again. At one cell per triangle,
                        // a mesh of 12 triangles gives 3 cubes, from triangles 0, 4 and 8.
                        if (Gaps != 0) {
                            if (Gaps < GapAmount) Gaps += 1;
                            else if (Gaps == GapAmount) Gaps = 0;
                            // above GapAmount (0 or negative): stays as it is
                            continue;
                        }
                        // All three indices move along the same direction, so only their sum
                        // matters. With one cell per axis and cubeSize 0.6 the offset is 3 * -0.5
                        // * 0.6 = -0.9, which is 0.9 from the centre, away from the first corner.
                        const Vec3 p = ((m + step * (static_cast<float>(x) - h)) + step * (static_cast<float>(y) - h)) +
                                       step * (static_cast<float>(z) - h) + container->position();
                        MakeCube(container, p);
                        ++made;
                    }
        }
    }

    // Moving and scaling wait until the cubes are attached, so that they are carried along: a cube
    // of 0.6 ends up 0.42 wide, and its distance from the container's origin shrinks by the same
    // factor.
    container->setPosition(container->position() + Vec3{0, kRaise, 0});
    container->localScale = {kContainerScale, kContainerScale, kContainerScale};
    ApplyExplosionForce(ExplodingForce);
    // Nothing to wait for when the mesh made no cube; otherwise the container goes with its last cube.
    if (made == 0) e.Destroy(container);
    else e.AddComponent(container, CubesCleanUp::StaticType());

    if (!WasAiBus) {
        GameObject* sound = e.Find("BreakingSound");
        if (AudioSource* src = sound ? sound->GetComponent<AudioSource>() : nullptr) src->Play();
    }
    // Comes before the removal, since BookOffence reads the object's position.
    if (!WasAiBus) BookOffence();
    e.Destroy(self);
}

// The mission counters do not depend on RaiseWantedLevel: a tree with that flag off still counts
// as a tree but adds no wanted step and no emoji.
void ExplodeMesh::BookOffence() {
    Engine& e = engine();
    const Vec3 here = gameObject()->position();
    if (RaiseWantedLevel) {
        GameManager::WantedLevel += GameManager::wantedIncreaseAmount;
        PrefsStore& prefs = e.prefs();
        const int shown = prefs.GetInt("EmojiCount");
        GameObject* emoji = nullptr;
        // Stored counts 0 to 4 give the police emoji, and the fifth stores 5. From then on the
        // count stays at 5. It rises even when no template is set.
        if (shown < 5) {
            prefs.SetInt("EmojiCount", shown + 1);
            emoji = GameManager::EmojiCop.get();
        } else {
            emoji = GameManager::EmojiAngry.get();
        }
        // The template brings its own pop-up animation and removes itself when it has played.
        if (emoji) e.Instantiate(emoji, {here.x, emoji->position().y, here.z}, emoji->rotation());
    }
    if (ItsATree) MissionsManager::CountTree(e);
    if (ItsACopCar) MissionsManager::CountCopCar(e);
}

void ExplodeMesh::ApplyExplosionForce(float force) {
    GameObject* container = cubeParent.get();
    if (!container) return;
    const Vec3 here = gameObject()->position();
    // The container was raised by kRaise, so this centre lies twice that, 1 unit, below its origin
    // and the blast pushes the cubes mostly upwards.
    const Vec3 centre{here.x, here.y - kRaise, here.z};
    for (RigidBody* body : container->GetComponentsInChildren<RigidBody>())
        body->AddExplosionForce(force, centre, kForceRadius, 0, ForceMode::Force);
}

BL_REGISTER(ExplodeMesh)

}  // namespace bl
