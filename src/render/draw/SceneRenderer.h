#pragma once
// Draws the world as the main camera sees it: meshes lit by one sun and an ambient term, with
// the material's colour (times the mesh's vertex colours) and emission colour; "unlit" materials
// show their colour as it is. Skinned figures follow their bones, sprites and world-space text
// face their object's -Z side, lines are ribbons turned toward the camera. The frame is cleared
// with the camera's background colour (the world's sky). A shadow map from the sun makes every
// object cast its shadow on the ground and on other objects.
//
// Batching: a renderer whose placement, mesh and colours have not changed for a number of frames
// counts as still; still opaque renderers are merged, already in world space, into one buffer per
// cell of a grid on the ground, rebuilt only when one of its members moves, changes or goes away.
// Their shadows come from a map of the whole town drawn again only after a batch changed; moving
// renderers cast into a second, smaller map around the view, drawn every frame.
// Everything else is transformed on the CPU into one stream per frame. So the number of draw calls
// stays small however many objects a scene has, and a still scene costs almost nothing per frame.
//
// The drawing is split by concern: SceneRenderer.cpp the frame (gathering, shadows' boxes, the
// stream, the passes in order), SceneBatches.cpp tracking renderers and building the batches,
// SceneShadows.cpp the shadow maps, SceneWorldPass.cpp the opaque pass and its cut-aways,
// SceneBlended.cpp the sprites, world labels and lines; SceneShaders.h holds the shader sources.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/Vec2.h"
#include "render/draw/Occlusion.h"
#include "render/gl/GpuBuffer.h"
#include "render/gl/Mat4.h"
#include "render/gl/ShaderProgram.h"

namespace bl {

class Camera;
class Component;
class Engine;
class Font;
class GameObject;
class Mesh;
class Sprite;
class SpriteImages;
class Texture;

class SceneRenderer {
public:
    struct Lighting {
        Vec3 sunDirection = Vec3{0.45f, -1.0f, 0.5f}.normalized();  // the way the light travels
        Color sunColor{0.56f, 0.54f, 0.5f, 1};
        Color ambient{0.48f, 0.5f, 0.55f, 1};
    };
    struct Options {
        bool shadows = true;
        int shadowMapSize = 1024;  // the moving casters' map; the still geometry's is twice as wide
        float shadowDistance = 90;  // shadows are drawn up to this far from the camera
        int stillFrames = 12;       // unchanged frames before a renderer joins a batch
        float cellSize = 24;        // batch grid cell, world units
        bool cutAways = true;       // cut away what stands between the camera and the bus (Occlusion.h)
        bool cutTestEverywhere = false;  // shade every draw with the cut test, not only what a cut may touch
        // Filtered taps on the still geometry's shadow map, 1 or 2; 0 chooses: two, one on a
        // software rasteriser. Read by init().
        int stillShadowTaps = 0;
        // Labels that face the camera (the rivals' name tags) are left to the interface's
        // drawing (NameTags.h) instead of the world's.
        bool tagsOnScreen = false;
    };
    struct Stats {
        int drawCalls = 0;
        int batches = 0;          // grid cells drawn
        int batchedRenderers = 0; // renderers inside batches
        int streamedRenderers = 0;
        size_t batchedVertices = 0, streamedVertices = 0;
        int rebuiltBatches = 0;   // this frame
        size_t triangles = 0, shadowTriangles = 0;  // drawn in the view and into the shadow map
        int cutAways = 0;         // sight targets cut free this frame
        bool stillShadowDrawn = false;  // the still geometry's shadow map was drawn again this frame
        int cutDraws = 0;         // draws of the world pass that a cut may touch (shaded with the cut test)
    };

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shaders; needs a current OpenGL context.
    bool init(std::string* error);
    // Draws into the bound framebuffer (width x height pixels). Without a camera it only clears.
    void draw(Engine& engine, int width, int height, SpriteImages& images, Font& regular, Font& bold);
    // Forgets every batch (a new scene, or the GL context went away).
    void reset();

    // The colour a lit surface of that albedo and normal shows in full sun (no emission).
    static Color Shade(const Lighting& light, Color albedo, Vec3 normal);
    // The camera's view-projection for a viewport.
    static Mat4 ViewProjection(const Camera& camera, float aspect);

    // Drawn on top of the game's own things, set by the window before each draw: an offset of
    // the whole view in pixels (the shake of a hit; the camera itself stays where the game put
    // it) and the officers' shots as tracers, each with a muzzle flash at its start.
    struct Tracer {
        Vec3 from, to;
        float fade = 1;  // 1 new, 0 gone
    };
    Vec2 viewOffset{0, 0};
    std::vector<Tracer> tracers;

    Lighting lighting;
    Options options;
    unsigned targetFramebuffer = 0;  // what draw() draws into (0: the window's frame)
    const Stats& stats() const { return stats_; }
    int stillShadowTaps() const { return stillTaps_; }  // what init() chose

private:
    enum class Kind { Mesh, Skinned };
    struct Item {
        Ref<Component> ref;
        Kind kind = Kind::Mesh;
        uint64_t signature = 0;
        int still = 0;
        int64_t cell = INT64_MIN;  // the batch cell holding it, INT64_MIN: none
        uint64_t seen = 0;
        std::shared_ptr<const Mesh> mesh;
        Mat4 world;
        std::vector<Mat4> bones;  // skinned: each bone's world matrix (identity for a missing bone)
        std::vector<char> boneValid;
        Color color, emission;
        bool unlit = false;
        bool flat = false;  // lies flat (ground, road paint): receives shadows, casts none
        bool uncut = false;  // never cut away (what the player plays with): streamed, drawn whole
        float cutAbove = 1e30f;  // triangles reaching above this height are left out (a wash's roof)
        Vec3 bmin, bmax;  // world bounds
        // Skinned binding: each vertex in its bone's (or the object's) space, taken once.
        const Mesh* boundMesh = nullptr;
        std::vector<Vec3> boundPos, boundNrm;
    };
    struct Cell {
        std::vector<const Component*> members;
        std::unique_ptr<GpuBuffer> buffer;
        bool dirty = true;
        Vec3 bmin, bmax;
        size_t vertices = 0;
        size_t casterIndices = 0;  // the casters come first in the buffer
        Vec3 cmin, cmax;           // the casters' bounds
        float flatTop = -1e30f;    // the highest point of its flat receivers
        Vec3 amin, amax;           // the bounds of all its casters
        float flatBottom = 1e30f;  // the lowest point of its flat receivers
        std::vector<float> tops;   // each triangle's highest point, in the buffer's order
    };
    struct Run {  // a stretch of the textured stream drawn with one texture
        const Texture* texture;
        size_t first, count;
    };
    struct Blended {  // a sprite, a world label or a line, sorted back to front
        float depth;
        const Component* comp;
        int type;  // 0 sprite, 1 label, 2 line
    };

    const Mat4& worldOf(const GameObject* o);
    void track(Component* c, Kind kind);
    void emit(Item& it, std::vector<WorldVertex>& v, std::vector<uint32_t>& idx);
    void rebuildCell(Cell& cell);
    // Orders `count` indices of ibuf_ from `first` by their triangles' highest points (over
    // vbuf_), appending those heights to `tops`.
    void sortByTop(size_t first, size_t count, std::vector<float>& tops);
    struct ShadowMap {
        unsigned fbo = 0, tex = 0;
        int size = 0;
        Mat4 viewProj;
        float planes[6][4] = {};
        float bias = 0;
        bool valid = false;
    };
    void drawWorldPass(const Mat4& viewProj, const float planes[6][4]);
    void setLitUniforms(ShaderProgram& program, const Mat4& viewProj, bool shadows);
    struct WorldDraw {  // a stretch of a world buffer, drawn near to far
        const GpuBuffer* buffer;
        size_t first, count;
        float nearness;  // the distance from the camera to its bounds
    };
    std::vector<WorldDraw> wholeDraws_, cutDraws_;
    std::vector<uint32_t> cutIbuf_;  // the stream's triangles that a cut may touch, while emitting
    size_t streamWhole_ = 0;         // the stream's indices before those
    bool ensureShadowTarget(ShadowMap& m, int size);
    // Fits the sun's orthographic box around points, reaching `towardSun` further for casters.
    void fitShadow(ShadowMap& m, const std::vector<Vec3>& points, float towardSun);
    void drawShadow(ShadowMap& m, bool cells, bool stream);
    void emitSprite(const Component* c, const Mat4& view, SpriteImages& images);
    void emitLabel(const Component* c, const Mat4& viewProj, Vec3 camPos, int height, Font& regular, Font& bold);
    void emitLine(const Component* c, Vec3 camPos);
    void emitTracers(Vec3 camPos, SpriteImages& images);
    void ribbon(Vec3 a, Vec3 b, float width, Color color, Vec3 camPos);
    std::unique_ptr<Sprite> flashStar_;
    Quat camRot_;  // the camera's rotation this frame (labels that face the camera use it)
    void addRun(const Texture* t, size_t first, size_t count);
    void findCutAways(Engine& engine, const Mat4& viewProj, Vec3 camPos, Vec3 camFwd, float tanHalfFovY, int width,
                      int height, float groundY);
    void setCutUniforms();
    // Finds, before the renderers are tracked, what this frame draws whole and what loses its
    // roof (a car wash with the bus inside).
    void markUncut(Engine& engine);
    std::unordered_set<const GameObject*> uncut_;
    std::unordered_map<const GameObject*, float> roofless_;
    std::vector<CutAway> cuts_;
    CutView cutView_;
    Vec3 camPos_, camFwd_;
    float cutFloor_ = 0;

    ShaderProgram lit_, litWhole_, depth_, textured_;  // lit_ has the cut-away test, litWhole_ none
    std::unordered_map<const GameObject*, Mat4> worldCache_;
    std::unordered_map<const Component*, Item> items_;
    std::unordered_map<int64_t, Cell> cells_;
    std::vector<Item*> streamed_, transparent_;
    std::vector<Blended> blended_;
    GpuBuffer stream_{GpuBuffer::Format::World}, transparentStream_{GpuBuffer::Format::World};
    GpuBuffer texturedStream_{GpuBuffer::Format::Textured};
    std::vector<WorldVertex> vbuf_;
    std::vector<uint32_t> ibuf_;
    std::vector<TexturedVertex> tbuf_;
    std::vector<uint32_t> tibuf_;
    std::vector<Run> runs_;
    const Texture* whiteTexture_ = nullptr;
    ShadowMap still_, moving_;
    bool stillStale_ = true, stillPending_ = false;
    uint64_t stillDrawn_ = 0;
    uint64_t frame_ = 0;
    Stats stats_;
    int stillTaps_ = 2;
};

}  // namespace bl
