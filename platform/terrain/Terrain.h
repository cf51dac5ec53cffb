// Ground for a level, made from one definition: a grid of heights over the object's XZ plane
// (centred on the object) that is both drawn (lit, shadowed, with a dirt or gravel look) and
// collided with as a height field. The heights come from a grey-scale picture, a recipe of
// features in the file, or both (the recipe applied over the picture):
//
//   "hill X Z RADIUS HEIGHT"              a rounded bump (negative HEIGHT: a hollow)
//   "pad X Z WIDTH DEPTH HEIGHT [EDGE]"   a flat rectangle at HEIGHT, blended into the
//                                         ground around it over EDGE metres (default 2)
//   "slope X0 Z0 H0 X1 Z1 H1"             adds a rise from H0 at the first point to H1 at the
//                                         second, level beyond either end
//   "noise AMPLITUDE WAVELENGTH"          adds rolling value noise of that size, from `seed`
//
// Positions and sizes are metres in the object's space; features apply in the order listed.
// The grid is built when the component comes to life (also in template copies); a bad
// definition is reported in the log and leaves no ground at all, never a guessed one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/HeightFieldCollider.h"
#include "platform/render/SurfaceMesh.h"
#include "platform/terrain/HeightMap.h"

namespace Engine {

class Terrain : public HeightFieldCollider {
    SW_COMPONENT(Terrain, HeightFieldCollider)
public:
    /// Extent along X and Z in metres.
    Vec2 size{64.0f, 64.0f};
    /// Samples along X; the spacing along Z is the same.
    int resolution = 65;
    /// Grey-scale heights stretched over the whole extent (top of the picture at +Z), white
    /// `heightScale` metres above black; none: the ground starts flat at `baseHeight`.
    Asset<HeightMap> heightMap;
    float heightScale = 10.0f;
    float baseHeight = 0.0f;
    /// The recipe, one feature per entry (see above).
    std::vector<std::string> features;
    int seed = 1;
    /// The look: a site's dirt with gravel by default.
    Color color{0.45f, 0.35f, 0.25f, 1.0f};
    SurfacePattern pattern = SurfacePattern::Noise;
    Color patternColor{0.36f, 0.34f, 0.31f, 1.0f};
    float patternScale = 0.6f;
    bool castShadows = true;
    bool receiveShadows = true;

    /// True once the grid is built and in use.
    bool Built() const { return mesh_ != nullptr; }
    /// The height of the ground's surface (world Y) under a world point, on the same
    /// triangles as the collider; false when the point is not over the terrain.
    bool SurfaceHeight(const Vec3& worldPoint, float& height) const;
    /// The mesh drawn (null before it is built or after a bad definition).
    const std::shared_ptr<const SurfaceMesh>& Mesh() const { return mesh_; }
    /// Builds the grid again from the fields (after changing them from code). False with the
    /// reason in the log when the definition is bad; the terrain then has no ground.
    bool Rebuild();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool BuildHeights(int& columns, int& rows, float& cell, std::vector<float>& heights) const;
    void BuildMesh(int columns, int rows, float cell, const std::vector<float>& heights);
    void Show();
    void Hide();

    std::shared_ptr<const SurfaceMesh> mesh_;
    SurfaceLook look_;
    int surfaceId_ = 0;
};

}  // namespace Engine
