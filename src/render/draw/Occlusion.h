#pragma once
// Keeping the bus in sight. The follow camera looks over the town from above and behind; a
// building or a tree between it and the bus (or the passenger or ring the guide arrows lead to)
// would hide what the player steers. The renderer cuts those away instead of moving the camera:
// around each sight target it draws no surface that lies nearer to the camera than the target's
// own front, within a disc on screen a little wider than the target, so the target and the
// ground around it show through. Surfaces low on the ground (roads, sidewalks, the rings) are
// never cut, and the disc's rim is dithered so the cut has a soft edge.
//
// Sight targets: the object named "PlayerBus" and whatever each guide arrow on it points at
// while the arrow shows (the nearest waiting passenger, the ring for a colour on board).
//
// What the player plays with is never cut, from any camera position: a cut around one target
// (a ring the bus drives into) would otherwise open another (the bus itself) standing in front
// of it. The player's bus, the rivals, the waiting passengers, the officers, the rings and every
// sight target are drawn whole, with everything they carry.
#include <vector>

#include "platform/Math.h"
#include "render/gl/Mat4.h"

namespace bl {

class Engine;
class GameObject;

struct SightTarget {
    Vec3 center;
    float radius = 1;  // of a sphere around the whole object
};

// A cut on screen: surfaces inside the disc (window pixels, origin bottom-left) that lie nearer
// to the camera than `depth` (along the camera's forward axis) are not drawn.
struct CutAway {
    float x = 0, y = 0, radius = 0, depth = 0;
};

inline constexpr int kMaxCutAways = 6;
inline constexpr float kCutPadding = 1.3f;  // the disc's radius over the target's on screen

// The objects to keep in sight, the bus first; none when the scene has no bus.
std::vector<GameObject*> SightObjects(Engine& engine);

// The objects (with their whole hierarchies) the cut-aways never touch: "PlayerBus", the objects
// tagged "AiBus", "WaitingMan", "copMan" and "DropOff", and the sight targets. Active ones only.
std::vector<GameObject*> UncutObjects(Engine& engine);

// The cut for one target seen by a camera (view-projection, position, unit forward axis, the
// tangent of half its vertical view) on a width x height viewport; false when the target is
// behind the camera or its middle is off screen.
bool CutFor(const SightTarget& target, const Mat4& viewProj, Vec3 camPos, Vec3 camFwd, float tanHalfFovY,
            int width, int height, CutAway& out);

// The camera a set of cuts was made for, on its viewport, with the height below which nothing is
// ever cut.
struct CutView {
    Mat4 viewProj;
    Vec3 camPos, camFwd;
    int width = 0, height = 0;
    float floorY = 0;
};

// Whether any of the cuts may leave out part of a world-space box: the box rises above the
// floor, lies in part nearer to the camera than a cut's depth and its rectangle on screen
// overlaps that cut's disc. Conservative: a box reaching behind the camera always may. Draws of
// boxes that no cut can touch skip the per-pixel cut test altogether.
bool BoxMayBeCut(const std::vector<CutAway>& cuts, const CutView& view, Vec3 boxMin, Vec3 boxMax);

}  // namespace bl
