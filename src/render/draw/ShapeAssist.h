#pragma once
// The colour-blind assist: when the setting is on, everything drawn in one of the three
// passenger colours also carries a shape, so that every colour rule can be played by shape
// alone: blue a circle, orange a triangle, purple a square. The colour is told by the game's own
// colour-equality test (ColorEquals) against the colours of the passenger materials
// ("PassengerBlue", "PassengerOrange", "PassengerPurple"), on
//  - figures (skinned meshes): waiting passengers, pop-out figures, runners and the seated
//    figures on the player's and the rivals' buses, the shape above the head;
//  - sprites: the drop-off rings and the ring arrows, the shape on their middle.
// The shapes are white with a dark rim, drawn in screen space over the world and under the
// interface, sized with distance like the thing they mark (within a readable range).
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Rect.h"

namespace bl {

class Engine;
class GameObject;
class Mesh;
class Sprite;
class UiRenderer;

class ShapeAssist {
public:
    enum Shape { Circle, Triangle, Square, kShapeCount };
    struct Mark {
        Rect box;  // the white shape's rectangle, screen pixels from the bottom-left
        Shape shape;
        bool figure;  // a figure's mark (else a ring's or an arrow's)
        const GameObject* object;  // the object of the renderer marked
    };
    static const char* const kMaterials[kShapeCount];
    static const char* ShapeName(Shape s);

    ShapeAssist();
    ~ShapeAssist();

    // The passenger colours of this engine's materials (read once per engine).
    void bind(Engine& engine);
    // The shape of a colour, or -1 when it is none of the passenger colours.
    int ShapeOf(Color c) const;
    // Every mark for the main camera's view of a screen of w x h pixels.
    void collect(Engine& engine, int width, int height, std::vector<Mark>& out);
    void draw(UiRenderer& ui, Engine& engine, int width, int height);

private:
    // How tall a mesh stands above its origin (its vertices' highest y).
    float MeshTop(const std::shared_ptr<Mesh>& m);

    const Engine* bound_ = nullptr;
    Color colours_[kShapeCount];
    bool known_[kShapeCount] = {};
    std::unique_ptr<Sprite> sprites_[kShapeCount];
    std::vector<Mark> marks_;
    std::unordered_map<const Mesh*, std::pair<std::weak_ptr<Mesh>, float>> tops_;
};

}  // namespace bl
