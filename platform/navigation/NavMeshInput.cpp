#include "platform/navigation/NavMeshInput.h"

#include <cstring>

namespace Engine {

namespace {

// Version of the build recipe; bumping it makes every baked mesh stale.
constexpr uint64_t kRecipeVersion = 1;

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

}  // namespace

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

uint64_t NavMeshInput::Hash() const {
    Fnv f;
    f.Value(kRecipeVersion);
    for (float v : {agentRadius, agentHeight, agentClimb, maxSlope, cellSize, cellHeight})
        f.Value(v);
    f.Value(vertices.size());
    f.Bytes(vertices.data(), vertices.size() * sizeof(float));
    f.Value(triangles.size());
    f.Bytes(triangles.data(), triangles.size() * sizeof(int));
    f.Value(links.size());
    for (const Link& l : links) {
        f.Value(l.start);
        f.Value(l.end);
        f.Value(l.radius);
        const uint8_t both = l.bidirectional ? 1 : 0;
        f.Value(both);
    }
    return f.h;
}

}  // namespace Engine
