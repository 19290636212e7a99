#pragma once
// Where everything of one world's town goes, computed from its recipe: the street grid, the
// blocks and their building lots, the open squares of the rings, trees, the car wash, the
// markers (patrol waypoints and their links, chaser spawn points, rival route points, banana
// spots, walker points) and the passenger pools of each stage. Deterministic for a recipe.
//
// Heights: the road surface is y = 2.0. Pavements are 0.039 high, so waiting figures stand on
// them at y = 2.039, and the bus's origin rides at y = 2.339205, 0.339205 above the road
// (its wheel-axle height).
#include <array>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "town/WorldRecipe.h"

namespace contentgen {

constexpr float kRoadY = 2.0f;
constexpr float kPavementTop = 2.039f;
constexpr double kBusY = 2.339205;
constexpr double kFigureY = 2.039;

class TownLayout {
public:
    struct Rect {
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        float cx() const { return (x0 + x1) * 0.5f; }
        float cz() const { return (z0 + z1) * 0.5f; }
        float w() const { return x1 - x0; }
        float d() const { return z1 - z0; }
    };
    // One side of one block: the pavement along a street.
    struct Side {
        int col = 0, row = 0;
        char dir = 'N';  // N +z, S -z, E +x, W -x
    };
    struct Building {
        bl::Vec3 position;  // centre of the footprint, at road height
        float w = 0, d = 0;  // footprint along x and z
        int floors = 1;
        int style = 0;       // 0 flat roof with a parapet, 1 pitched roof, 2 stepped top
        int wall = 0, roof = 0;  // palette indices
        float yaw = 0;       // 0: door on the +z face; 180: on the -z face
        std::string mesh;    // assigned by the models
    };
    struct Tree {
        bl::Vec3 position;
        int variant = 0;
        float yaw = 0;
    };
    struct WayPoint {
        std::string id;
        bl::Vec3 position;
        std::vector<int> links;  // indices of the linked waypoints
    };
    struct Marker {
        std::string name;
        bl::Vec3 position;
        float yaw = 0;
    };
    struct Pool {
        std::string place;
        Side side;
        std::vector<bl::Vec3> spots;  // where each passenger stands (y = 2.039)
        float facing = 0;             // yaw toward the street
    };
    struct Stage {
        int stage = 1;
        int level = 1;
        std::vector<Pool> pools;
        bool tutorial = false;
        int passengers() const;
    };
    struct CarWash {
        bl::Vec3 position;  // centre, on the road
        float yaw = 0;      // 0: the street runs along z; 90: along x
        float length = 10;  // along the street
        float width = 0;    // across: the road width
    };

    explicit TownLayout(const WorldRecipe& recipe);

    const WorldRecipe& recipe() const { return r_; }
    int columns() const { return static_cast<int>(roadX_.size()) - 1; }
    int rows() const { return static_cast<int>(roadZ_.size()) - 1; }
    const std::vector<float>& roadX() const { return roadX_; }
    const std::vector<float>& roadZ() const { return roadZ_; }
    float halfX() const { return r_.sizeX * 0.5f; }
    float halfZ() const { return r_.sizeZ * 0.5f; }
    float roadHalf() const { return r_.roadWidth * 0.5f; }

    // "B2N" -> block B2, north side. Throws std::runtime_error naming the scene and the place.
    Side parsePlace(const std::string& place) const;
    static std::string blockName(int col, int row);
    // Between the road edges around the block (its pavement included).
    Rect block(int col, int row) const;
    // Inside the pavements (where buildings stand or the square is paved).
    Rect lots(int col, int row) const;
    // 0 blue, 1 orange, 2 purple for the squares of the rings; -1 for a block of buildings.
    int squareRing(int col, int row) const;
    // The ring centres (blue, orange, purple), on the squares.
    const std::array<bl::Vec3, 3>& rings() const { return rings_; }
    // A point on the pavement of a side: `along` in [0, 1] from one end to the other, `fromKerb`
    // measured inward from the road edge.
    bl::Vec3 pavementPoint(const Side& s, float along, float fromKerb) const;
    // Yaw (degrees) that faces from this side's pavement toward its street.
    static float facingStreet(const Side& s);
    // Whether two sides lie along the same stretch of street (a side and the one opposite it).
    bool sameStreet(const Side& a, const Side& b) const;

    const std::vector<Building>& buildings() const { return buildings_; }
    std::vector<Building>& buildings() { return buildings_; }
    const std::vector<Tree>& trees() const { return trees_; }
    const std::vector<WayPoint>& wayPoints() const { return wayPoints_; }
    const std::vector<Marker>& chaserSpawns() const { return chaserSpawns_; }
    const std::vector<Marker>& routePoints() const { return routePoints_; }
    const std::vector<Marker>& bananaSpots() const { return bananas_; }
    const std::vector<Marker>& walkerPoints() const { return walkerPoints_; }
    const CarWash& carWash() const { return carWash_; }
    bl::Vec3 busStart() const { return busStart_; }
    const std::vector<Stage>& stages() const { return stages_; }
    // The crossing nearest to a point (index into wayPoints()).
    int nearestCrossing(bl::Vec3 p) const;

private:
    [[noreturn]] void fail(const std::string& what) const;
    void placeBuildings();
    void placeTrees();
    void placeMarkers();
    void placeStages();
    bool nearCarWash(bl::Vec3 p, float margin) const;
    // Whether a tree `along` the side at `fromKerb` would stand in the band in front of a pool
    // of any stage on that side.
    bool inFrontOfWaitingPeople(const Side& s, float along, float fromKerb) const;
    // Within alongMargin of the wash's ends along its street and acrossMargin past its pavements.
    bool nearCarWash(bl::Vec3 p, float alongMargin, float acrossMargin) const;

    WorldRecipe r_;
    std::vector<float> roadX_, roadZ_;
    std::array<bl::Vec3, 3> rings_{};
    std::array<Side, 3> squares_{};
    Side carWashSide_;
    std::vector<Building> buildings_;
    std::vector<Tree> trees_;
    std::vector<WayPoint> wayPoints_;
    std::vector<Marker> chaserSpawns_, routePoints_, bananas_, walkerPoints_;
    CarWash carWash_;
    bl::Vec3 busStart_;
    std::vector<Stage> stages_;
};

}  // namespace contentgen
