/*
 * Collects world-space triangles, gap links and solid outlines as flat arrays, and hashes them
 * together with the build sizes. Vertices are never shared, so each triangle adds nine floats and
 * three indices. AddSolid reads the vertex array through to its end, so it has to follow directly
 * after the triangles of its shape.
 */
#include "platform/navigation/NavMeshInput.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Fnv1a.h"

namespace Engine {

void NavMeshInput::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const int base = static_cast<int>(vertices.size() / 3);
    for (const Vec3& v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    triangles.push_back(base);
    triangles.push_back(base + 1);
    triangles.push_back(base + 2);
}

void NavMeshInput::AddSolid(size_t firstVertex) {
    std::vector<Vec2> pts;
    Solid solid{{}, 1e30f, -1e30f};
    for (size_t i = firstVertex * 3; i + 2 < vertices.size(); i += 3) {
        pts.emplace_back(vertices[i], vertices[i + 2]);
        solid.minY = std::min(solid.minY, vertices[i + 1]);
        solid.maxY = std::max(solid.maxY, vertices[i + 1]);
    }
    if (pts.size() < 3) return;
    // The convex outline, counter-clockwise (monotone chain).
    std::sort(pts.begin(), pts.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vec2>& hull = solid.outline;
    hull.resize(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The return pass starts at the second-last point, since the last one already ends the lower
    // chain. `lower` keeps it from popping that chain.
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The return pass ends on the starting point again, so the last entry is dropped. Points all
    // on one line leave two corners, and no solid is added.
    hull.resize(k > 1 ? k - 1 : k);
    if (hull.size() >= 3) solids.push_back(std::move(solid));
}

uint64_t NavMeshInput::Hash() const {
    Fnv1a f;
    f.Value(kRecipeVersion);
    for (float v : {agentRadius, agentHeight, agentClimb, maxSlope, cellSize, cellHeight})
        f.Value(v);
    f.Value(vertices.size());
    f.Bytes(vertices.data(), vertices.size() * sizeof(float));
    f.Value(triangles.size());
    f.Bytes(triangles.data(), triangles.size() * sizeof(int));
    f.Value(links.size());
    // Links go in field by field, which keeps the padding bytes after the bool out of the hash.
    for (const Link& l : links) {
        f.Value(l.start);
        f.Value(l.end);
        f.Value(l.radius);
        const uint8_t both = l.bidirectional ? 1 : 0;
        f.Value(both);
    }
    f.Value(solids.size());
    for (const Solid& s : solids) {
        f.Value(s.outline.size());
        f.Bytes(s.outline.data(), s.outline.size() * sizeof(Vec2));
        f.Value(s.minY);
        f.Value(s.maxY);
    }
    return f.Result();
}

}  // namespace Engine
