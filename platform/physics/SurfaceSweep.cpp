#include "platform/physics/SurfaceSweep.h"

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

namespace {

using DVec3 = glm::dvec3;

DVec3 D(const Vec3& v) {
    return DVec3(v);
}

// RaySphere in double precision, from the offset of the ray's origin to the centre.
bool RaySphereD(const DVec3& oc, const DVec3& d, double r, double& t) {
    const double cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0.0) return false;
    const double b = glm::dot(oc, d);
    const double h = b * b - cc;
    if (h < 0.0 || b > 0.0) return false;
    // cc / (-b + sqrt h) is -b - sqrt h without the cancellation of a near start.
    t = cc / (-b + std::sqrt(h));
    return t >= 0.0;
}

}  // namespace

Vec3 ClosestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = Dot(ab, ab);
    if (len2 <= 0.0f) return a;
    const float t = Clamp01(Dot(p - a, ab) / len2);
    return a + ab * t;
}

bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t) {
    double td;
    if (!RaySphereD(D(o) - D(c), D(d), r, td)) return false;
    t = static_cast<float>(td);
    return true;
}

bool RayCapsule(const Vec3& o, const Vec3& d, const Vec3& pa, const Vec3& pb, float r, float& t) {
    const Vec3 q = ClosestOnSegment(o, pa, pb);
    if (SqrLength(o - q) <= r * r) return false;  // starts inside
    const DVec3 dd = D(d), oa = D(o) - D(pa), ba = D(pb) - D(pa);
    const double rr = r;
    double best = INFINITY, s;
    if (RaySphereD(oa, dd, rr, s)) best = std::min(best, s);
    if (RaySphereD(oa - ba, dd, rr, s)) best = std::min(best, s);
    const double baba = glm::dot(ba, ba), bard = glm::dot(ba, dd), baoa = glm::dot(ba, oa);
    const double rdoa = glm::dot(dd, oa), oaoa = glm::dot(oa, oa);
    const double a = baba - bard * bard;
    if (baba > 0.0 && a > 1e-12 * baba) {
        const double b = baba * rdoa - baoa * bard;
        const double c = baba * oaoa - baoa * baoa - rr * rr * baba;
        const double h = b * b - a * c;
        if (h >= 0.0) {
            const double tc = (-b - std::sqrt(h)) / a;
            const double y = baoa + tc * bard;
            if (tc >= 0.0 && y > 0.0 && y < baba) best = std::min(best, tc);
        }
    }
    if (best == INFINITY) return false;
    t = static_cast<float>(best);
    return true;
}

bool SweepSphereTriangle(const Vec3& o, const Vec3& d, float r, const Vec3& a, const Vec3& b,
                         const Vec3& c, float tmax, SweepHit& hit) {
    const Vec3 ab = b - a, ac = c - a, ao = o - a;
    const Vec3 nn = Cross(ab, ac);
    const float nn2 = Dot(nn, nn);
    const float scale2 = std::max(Dot(ab, ab), Dot(ac, ac));
    const bool flat = !(nn2 > 1e-12f * scale2 * scale2);  // no face: a line or a point
    Vec3 n{0.0f};
    float dist = 0.0f, dn = 0.0f;
    if (!flat) {
        n = nn / std::sqrt(nn2);
        dist = Dot(ao, n);
        if (dist < 0.0f) {
            n = -n;
            dist = -dist;
        }
        dn = Dot(d, n);
        // Never within r of the plane before tmax: nothing of the triangle is touched.
        if (dist > r && (dn >= 0.0f || dist + dn * tmax > r)) return false;
    }
    // Overlapping where it starts: passed through.
    if (flat || dist <= r) {
        const Vec3 q = ClosestOnTriangle(o, a, b, c);
        if (SqrLength(o - q) <= r * r) return false;
    }
    if (!flat && dist > r && dn < 0.0f) {
        const float t = (dist - r) / -dn;
        const Vec3 p = o + d * t - n * r;
        // Inside by the three edge tests, with a margin of a millionth of the triangle so
        // that a ray along the seam of two triangles meets one of them.
        const float margin = -1e-6f * nn2;
        const Vec3 ap = p - a;
        const float w = Dot(Cross(ab, ap), nn), v = Dot(Cross(ap, ac), nn);
        if (v >= margin && w >= margin && v + w <= nn2 - margin) {
            // The plane is met inside the triangle: nothing of it could be touched sooner.
            if (!(t < tmax)) return false;
            hit.t = t;
            hit.point = p;
            hit.normal = n;
            return true;
        }
    }
    if (r <= 0.0f) return false;  // a ray meets a triangle only through its face
    // Along an edge or at a corner: the rounded edges are capsules of radius r.
    const Vec3* corners[3] = {&a, &b, &c};
    float best = tmax;
    bool found = false;
    for (int e = 0; e < 3; ++e) {
        const Vec3& p0 = *corners[e];
        const Vec3& p1 = *corners[(e + 1) % 3];
        float te;
        if (!RayCapsule(o, d, p0, p1, r, te) || !(te < best)) continue;
        best = te;
        const Vec3 center = o + d * te;
        hit.t = te;
        hit.point = ClosestOnSegment(center, p0, p1);
        hit.normal = Normalized(center - hit.point);
        found = true;
    }
    return found;
}

namespace {

Vec3 Sample(const HeightGrid& g, int i, int j) {
    return {(static_cast<float>(i) - static_cast<float>(g.columns - 1) * 0.5f) * g.cellX,
            g.heights[static_cast<size_t>(j) * g.columns + i] * g.scaleY - g.offsetY,
            (static_cast<float>(j) - static_cast<float>(g.rows - 1) * 0.5f) * g.cellZ};
}

}  // namespace

bool SweepSphereHeightGrid(const Vec3& o, const Vec3& d, float r, float tmax, const HeightGrid& g,
                           SweepHit& hit) {
    if (!g.heights || g.columns < 2 || g.rows < 2 || !(tmax > 0.0f) || !(g.cellX > 0.0f) ||
        !(g.cellZ > 0.0f) || !(g.scaleY > 0.0f))
        return false;
    const float halfI = static_cast<float>(g.columns - 1) * 0.5f;
    const float halfJ = static_cast<float>(g.rows - 1) * 0.5f;
    const int maxI = g.columns - 2, maxJ = g.rows - 2;
    // Grid coordinates of a length along x or z; clamped before the cast to int.
    auto cell = [](float v, int hi) {
        return static_cast<int>(std::clamp(std::floor(v), 0.0f, static_cast<float>(hi)));
    };
    const float endZ = o.z + d.z * tmax;
    const float z0 = (std::min(o.z, endZ) - r) / g.cellZ + halfJ;
    const float z1 = (std::max(o.z, endZ) + r) / g.cellZ + halfJ;
    if (z1 < 0.0f || z0 > static_cast<float>(g.rows - 1)) return false;
    float best = tmax;
    bool found = false;
    for (int j = cell(z0, maxJ), jEnd = cell(z1, maxJ); j <= jEnd; ++j) {
        // The part of the cast whose sphere reaches over row j.
        const float zLo = (static_cast<float>(j) - halfJ) * g.cellZ - r;
        const float zHi = (static_cast<float>(j + 1) - halfJ) * g.cellZ + r;
        float ta = 0.0f, tb = best;
        if (std::fabs(d.z) > 1e-12f) {
            float t1 = (zLo - o.z) / d.z, t2 = (zHi - o.z) / d.z;
            if (t1 > t2) std::swap(t1, t2);
            ta = std::max(ta, t1);
            tb = std::min(tb, t2);
        } else if (o.z < zLo || o.z > zHi) {
            continue;
        }
        if (ta > tb) continue;
        const float xa = o.x + d.x * ta, xb = o.x + d.x * tb;
        const float x0 = (std::min(xa, xb) - r) / g.cellX + halfI;
        const float x1 = (std::max(xa, xb) + r) / g.cellX + halfI;
        if (x1 < 0.0f || x0 > static_cast<float>(g.columns - 1)) continue;
        // The heights the sphere spans over the row: a square wholly above or below them is
        // not reached.
        // not reached. Compared in the samples' own units, before any corner is placed.
        const float ya = o.y + d.y * ta, yb = o.y + d.y * tb;
        const float hLo = (std::min(ya, yb) - r + g.offsetY) / g.scaleY;
        const float hHi = (std::max(ya, yb) + r + g.offsetY) / g.scaleY;
        const float* near = g.heights + static_cast<size_t>(j) * g.columns;
        const float* far = near + g.columns;
        for (int i = cell(x0, maxI), iEnd = cell(x1, maxI); i <= iEnd; ++i) {
            const float top =
                std::max(std::max(near[i], near[i + 1]), std::max(far[i], far[i + 1]));
            const float bottom =
                std::min(std::min(near[i], near[i + 1]), std::min(far[i], far[i + 1]));
            if (top < hLo || bottom > hHi) continue;
            const Vec3 s00 = Sample(g, i, j), s10 = Sample(g, i + 1, j), s01 = Sample(g, i, j + 1),
                       s11 = Sample(g, i + 1, j + 1);
            SweepHit h;
            if (SweepSphereTriangle(o, d, r, s00, s01, s10, best, h)) {
                best = h.t;
                hit = h;
                found = true;
            }
            if (SweepSphereTriangle(o, d, r, s10, s01, s11, best, h)) {
                best = h.t;
                hit = h;
                found = true;
            }
        }
    }
    return found;
}

}  // namespace Engine::PhysicsDetail
