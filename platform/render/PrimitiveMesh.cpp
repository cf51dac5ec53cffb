#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float PrimitiveBoundingRadius(PrimitiveShape shape) {
    constexpr float kRadius[kPrimitiveShapeCount] = {
        0.8661f,  // box: half the diagonal of the unit cube
        0.5f,     // sphere
        1.0f,     // capsule: height 2
        1.1181f,  // cylinder: radius 0.5, half height 1
        0.7072f,  // cone: base rim and tip from the centre
        0.7072f,  // plane
        0.8661f,  // wedge
    };
    const int i = static_cast<int>(shape);
    return i >= 0 && i < kPrimitiveShapeCount ? kRadius[i] : 0.0f;
}
namespace {

// Adds triangles facing away from an interior point, so that every convex shape gets
// consistent outward normals whatever order its generator lists the corners in.
class Builder {
public:
    Builder(PrimitiveMesh& mesh, Vec3 interior) : mesh_(mesh), interior_(interior) {}

    void Tri(Vec3 a, Vec3 b, Vec3 c, Vec2 ua = {0, 0}, Vec2 ub = {1, 0}, Vec2 uc = {1, 1}) {
        Vec3 n = Cross(b - a, c - a);
        if (SqrLength(n) < 1e-14f) return;  // degenerate (poles of a sphere)
        n = glm::normalize(n);
        // The direction from the interior point to the triangle's centre tells which side is
        // outside. For the first triangle of Plane, b - a is (1, 0, 0) and c - a is (1, 0, 1), so
        // n is (0, -1, 0); the centre lies 1 above the interior point, the product is -1, and the
        // triangle is turned to face up.
        if (Dot(n, (a + b + c) / 3.0f - interior_) < 0.0f) {
            std::swap(b, c);
            // Each texture coordinate moves with its corner, so turning a triangle leaves its
            // texture in place.
            std::swap(ub, uc);
            n = -n;
        }
        mesh_.vertices.push_back({a, n, ua});
        mesh_.vertices.push_back({b, n, ub});
        mesh_.vertices.push_back({c, n, uc});
    }
    /// A quad of corners in order around its edge.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        // Both triangles share the diagonal a-c with equal coordinates at its ends, so the texture
        // runs across it without a seam.
        Tri(a, b, c, {0, 0}, {1, 0}, {1, 1});
        Tri(a, c, d, {0, 0}, {1, 1}, {0, 1});
    }

private:
    PrimitiveMesh& mesh_;
    Vec3 interior_;
};

constexpr int kRound = 16;  // segments around round shapes: visibly faceted, low-poly
// Capsule halves this count for each of its end caps, so it has to stay even.
constexpr int kRings = 8;   // rings from pole to pole of a sphere

// Angle 0 points along +Z and a quarter turn along +X.
Vec3 Ring(float angle, float radius, float y) {
    return {std::sin(angle) * radius, y, std::cos(angle) * radius};
}

void Box(Builder& b) {
    const float h = 0.5f;
    const Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                       {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    b.Quad(p[0], p[1], p[2], p[3]);  // back
    b.Quad(p[5], p[4], p[7], p[6]);  // front
    b.Quad(p[4], p[0], p[3], p[7]);  // left
    b.Quad(p[1], p[5], p[6], p[2]);  // right
    b.Quad(p[3], p[2], p[6], p[7]);  // top
    b.Quad(p[4], p[5], p[1], p[0]);  // bottom
}

// Latitude bands from `fromLat` to `toLat` (radians, -pi/2 south pole .. pi/2 north pole) of a
// sphere of radius r whose centre sits at height cy.
void SphereBand(Builder& b, float r, float cy, float fromLat, float toLat, int rings) {
    for (int i = 0; i < rings; ++i) {
        const float la = fromLat + (toLat - fromLat) * i / rings;
        const float lb = fromLat + (toLat - fromLat) * (i + 1) / rings;
        for (int j = 0; j < kRound; ++j) {
            const float a0 = 2 * kPi * j / kRound, a1 = 2 * kPi * (j + 1) / kRound;
            const Vec3 p00 = Ring(a0, r * std::cos(la), cy + r * std::sin(la));
            const Vec3 p01 = Ring(a1, r * std::cos(la), cy + r * std::sin(la));
            const Vec3 p10 = Ring(a0, r * std::cos(lb), cy + r * std::sin(lb));
            const Vec3 p11 = Ring(a1, r * std::cos(lb), cy + r * std::sin(lb));
            // At a pole two corners of the cell meet and Tri drops the collapsed triangle, so a
            // full sphere of 8 x 16 cells yields 256 - 32 = 224 triangles.
            b.Tri(p00, p01, p11);
            b.Tri(p00, p11, p10);
        }
    }
}

void Sides(Builder& b, float r, float y0, float y1) {
    for (int j = 0; j < kRound; ++j) {
        const float a0 = 2 * kPi * j / kRound, a1 = 2 * kPi * (j + 1) / kRound;
        b.Quad(Ring(a0, r, y0), Ring(a1, r, y0), Ring(a1, r, y1), Ring(a0, r, y1));
    }
}

void Disc(Builder& b, float r, float y) {
    for (int j = 0; j < kRound; ++j) {
        const float a0 = 2 * kPi * j / kRound, a1 = 2 * kPi * (j + 1) / kRound;
        // The same fan serves as lid and base, as the Builder turns it away from the interior
        // point.
        b.Tri(Vec3(0, y, 0), Ring(a0, r, y), Ring(a1, r, y));
    }
}

void Wedge(Builder& b) {
    const float h = 0.5f;
    const Vec3 bl{-h, -h, -h}, br{h, -h, -h}, fl{-h, -h, h}, fr{h, -h, h};  // bottom corners
    const Vec3 tl{-h, h, -h}, tr{h, h, -h};                                 // top back edge
    b.Quad(fl, fr, br, bl);                                                 // bottom
    b.Quad(bl, br, tr, tl);                                                 // back
    b.Quad(fl, fr, tr, tl);                                                 // slope
    b.Tri(bl, fl, tl);                                                      // left side
    b.Tri(br, fr, tr);                                                      // right side
}

}  // namespace

PrimitiveMesh PrimitiveMesh::Build(PrimitiveShape shape) {
    PrimitiveMesh mesh;
    const float halfPi = kPi / 2;
    switch (shape) {
        case PrimitiveShape::Box: {
            Builder b(mesh, Vec3(0.0f));
            Box(b);
            break;
        }
        case PrimitiveShape::Sphere: {
            Builder b(mesh, Vec3(0.0f));
            SphereBand(b, 0.5f, 0.0f, -halfPi, halfPi, kRings);
            break;
        }
        case PrimitiveShape::Capsule: {
            Builder b(mesh, Vec3(0.0f));
            SphereBand(b, 0.5f, 0.5f, 0.0f, halfPi, kRings / 2);
            SphereBand(b, 0.5f, -0.5f, -halfPi, 0.0f, kRings / 2);
            Sides(b, 0.5f, -0.5f, 0.5f);
            break;
        }
        case PrimitiveShape::Cylinder: {
            Builder b(mesh, Vec3(0.0f));
            Sides(b, 0.5f, -1.0f, 1.0f);
            Disc(b, 0.5f, 1.0f);
            Disc(b, 0.5f, -1.0f);
            break;
        }
        case PrimitiveShape::Cone: {
            Builder b(mesh, Vec3(0.0f, -0.25f, 0.0f));
            for (int j = 0; j < kRound; ++j) {
                const float a0 = 2 * kPi * j / kRound, a1 = 2 * kPi * (j + 1) / kRound;
                b.Tri(Vec3(0, 0.5f, 0), Ring(a0, 0.5f, -0.5f), Ring(a1, 0.5f, -0.5f));
            }
            Disc(b, 0.5f, -0.5f);
            break;
        }
        case PrimitiveShape::Plane: {
            Builder b(mesh, Vec3(0.0f, -1.0f, 0.0f));
            b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
            break;
        }
        case PrimitiveShape::Wedge: {
            // The slope lies in the plane y + z = 0, which passes through the origin, so the
            // origin can't serve as the interior point here; this one has y + z = -0.6 and is
            // clearly below the slope.
            Builder b(mesh, Vec3(0.0f, -0.3f, -0.3f));
            Wedge(b);
            break;
        }
    }
    // The bounds start from a real vertex, not from zero, so they never take in an origin that the
    // mesh doesn't reach.
    if (!mesh.vertices.empty()) {
        mesh.boundsMin = mesh.boundsMax = mesh.vertices[0].position;
        for (const MeshVertex& v : mesh.vertices) {
            mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
            mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
        }
    }
    return mesh;
}

}  // namespace Engine
