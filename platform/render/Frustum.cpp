#include "platform/render/Frustum.h"

#include <cstring>

namespace Engine {
namespace {

// Four floats side by side, one sphere per lane (the compiler's portable vector type).
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));

inline Lanes Load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Lanes Splat(float v) {
    return Lanes{v, v, v, v};
}

}  // namespace

Frustum::Frustum(const Mat4& m) {
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 raw[6] = {row3 + row0, row3 - row0, row3 + row1,
                         row3 - row1, row3 + row2, row3 - row2};
    for (int i = 0; i < 6; ++i) {
        const float len = Length(Vec3(raw[i]));
        // A degenerate plane (a broken matrix) keeps everything inside rather than nothing.
        planes_[i] = len > 0 ? raw[i] / len : Vec4(0, 0, 0, 1);
    }
}

bool Frustum::Touches(const Vec3& c, float r) const {
    for (const Vec4& p : planes_)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
}

void Frustum::TouchesEach(const float* x, const float* y, const float* z, const float* radius,
                          size_t count, uint8_t bit, uint8_t* out) const {
    // The planes' components spread over the lanes once, held apart from the output (which
    // the compiler must otherwise assume may overwrite them).
    Lanes px[6], py[6], pz[6], pw[6];
    for (int p = 0; p < 6; ++p) {
        px[p] = Splat(planes_[p].x);
        py[p] = Splat(planes_[p].y);
        pz[p] = Splat(planes_[p].z);
        pw[p] = Splat(planes_[p].w);
    }
    // The same sums in the same order as Touches, so both give one answer for every sphere.
    for (size_t i = 0; i < count; i += 4) {
        const Lanes cx = Load(x + i), cy = Load(y + i), cz = Load(z + i);
        const Lanes nr = -Load(radius + i);
        Mask outside = (px[0] * cx + py[0] * cy + pz[0] * cz + pw[0]) < nr;
        for (int p = 1; p < 6; ++p) outside |= (px[p] * cx + py[p] * cy + pz[p] * cz + pw[p]) < nr;
        for (int k = 0; k < 4; ++k) {
            const uint8_t inside = outside[k] == 0 ? bit : 0;
            out[i + k] = static_cast<uint8_t>((out[i + k] & ~bit) | inside);
        }
    }
}

}  // namespace Engine
