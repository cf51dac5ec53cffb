/*
 * Finds closest points by reducing each surface to triangles and keeping the smallest squared
 * distance. ClosestOnTriangle does the geometry; ClosestOnMesh runs it over every triangle, while
 * ClosestOnHeightGrid first answers for points in the ground, then uses the nearest square to
 * limit which others it must test. The functions keep no state, and p must be in the same scaled
 * local frame as the surface.
 */
#include "platform/physics/SurfaceClosestPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::PhysicsDetail {

Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Regions of the triangle's Voronoi diagram, tested vertex, edge, then face.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vec3 bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Since d1 - d3 equals the squared length of ab, the quotient is the fraction along that edge.
    // With a at the origin, b = (4, 0, 0), c = (0, 4, 0) and p = (1, -1, 0), d1 is 4 and d3 is
    // -12, so 4 / 16 gives (1, 0, 0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float sum = va + vb + vc;
    if (!(sum > 0.0f)) return a;  // degenerate: all three corners on a line or a point
    // The projection falls inside the face; v and w are the barycentric weights of b and c, and a
    // takes the rest.
    const float v = vb / sum, w = vc / sum;
    return a + ab * v + ac * w;
}

Vec3 ClosestOnMesh(const Vec3& p, const std::vector<Vec3>& vertices,
                   const std::vector<uint32_t>& indices, const Vec3& scale) {
    Vec3 best = p;
    float bestSq = std::numeric_limits<float>::infinity();
    // Indices left over after the last full triple are ignored, and on a tie the earlier
    // triangle's point stays.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3 q =
            ClosestOnTriangle(p, vertices[indices[t]] * scale, vertices[indices[t + 1]] * scale,
                              vertices[indices[t + 2]] * scale);
        const float d = SqrLength(q - p);
        if (d < bestSq) {
            bestSq = d;
            best = q;
        }
    }
    return best;
}

namespace {

Vec3 Sample(const HeightGrid& g, int i, int j) {
    return {(static_cast<float>(i) - static_cast<float>(g.columns - 1) * 0.5f) * g.cellX,
            g.heights[static_cast<size_t>(j) * g.columns + i] * g.scaleY - g.offsetY,
            (static_cast<float>(j) - static_cast<float>(g.rows - 1) * 0.5f) * g.cellZ};
}

// Tests both triangles of square (i, j); keeps the nearer point.
void TestSquare(const HeightGrid& g, int i, int j, const Vec3& p, Vec3& best, float& bestSq) {
    const Vec3 s00 = Sample(g, i, j), s10 = Sample(g, i + 1, j), s01 = Sample(g, i, j + 1),
               s11 = Sample(g, i + 1, j + 1);
    // The shared edge s01-s10 must match the diagonal used by the height test in
    // ClosestOnHeightGrid, or the two would describe different surfaces on uneven squares.
    const Vec3 q[2] = {ClosestOnTriangle(p, s00, s01, s10), ClosestOnTriangle(p, s10, s01, s11)};
    for (const Vec3& c : q) {
        const float d = SqrLength(c - p);
        if (d < bestSq) {
            bestSq = d;
            best = c;
        }
    }
}

}  // namespace

Vec3 ClosestOnHeightGrid(const Vec3& p, const HeightGrid& g) {
    // A grid without a full square gives p back, the same answer as for a point inside the ground.
    if (!g.heights || g.columns < 2 || g.rows < 2) return p;
    // Position in units of squares from the first sample: with 5 columns, cellX 2 and p.x = 3, fu
    // is 1.5 + 2 = 3.5, halfway across square 3.
    const float fu = p.x / g.cellX + static_cast<float>(g.columns - 1) * 0.5f;
    const float fv = p.z / g.cellZ + static_cast<float>(g.rows - 1) * 0.5f;
    const int maxI = g.columns - 2, maxJ = g.rows - 2;
    // The clamp keeps sample ci + 1 in the grid: on the far edge of 5 columns fu is 4, which
    // becomes square 3 with a = 1.
    const int ci = std::clamp(static_cast<int>(std::floor(fu)), 0, maxI);
    const int cj = std::clamp(static_cast<int>(std::floor(fv)), 0, maxJ);
    const bool over = fu >= 0.0f && fv >= 0.0f && fu <= static_cast<float>(g.columns - 1) &&
                      fv <= static_cast<float>(g.rows - 1);
    if (over) {
        // Below the surface of the square it is over: inside the ground.
        const Vec3 s00 = Sample(g, ci, cj), s10 = Sample(g, ci + 1, cj),
                   s01 = Sample(g, ci, cj + 1), s11 = Sample(g, ci + 1, cj + 1);
        const float a = fu - static_cast<float>(ci), b = fv - static_cast<float>(cj);
        // The sum a + b tells which side of the diagonal the point is on. For a = 0.25, b = 0.5
        // and heights s00 = 1, s10 = 3, s01 = 2, the surface is at 1 + 0.5 + 0.5 = 2.
        const float y = a + b <= 1.0f
                            ? s00.y + (s10.y - s00.y) * a + (s01.y - s00.y) * b
                            : s11.y + (s01.y - s11.y) * (1.0f - a) + (s10.y - s11.y) * (1.0f - b);
        if (p.y <= y) return p;
    }
    Vec3 best = p;
    float bestSq = std::numeric_limits<float>::infinity();
    TestSquare(g, ci, cj, p, best, bestSq);
    // Only squares whose footprint comes within the first distance can hold a nearer point.
    const float r = std::sqrt(bestSq);
    // The window adds one square of margin on each side: fu = 3.5, r = 3 and cellX = 2 reach from
    // 2 to 5, widened to 1 to 6 before the clamp.
    const int i0 = std::clamp(static_cast<int>(std::floor(fu - r / g.cellX)) - 1, 0, maxI);
    const int i1 = std::clamp(static_cast<int>(std::floor(fu + r / g.cellX)) + 1, 0, maxI);
    const int j0 = std::clamp(static_cast<int>(std::floor(fv - r / g.cellZ)) - 1, 0, maxJ);
    const int j1 = std::clamp(static_cast<int>(std::floor(fv + r / g.cellZ)) + 1, 0, maxJ);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) TestSquare(g, i, j, p, best, bestSq);
    return best;
}

}  // namespace Engine::PhysicsDetail
