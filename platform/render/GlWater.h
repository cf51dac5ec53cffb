// The graphics side of the water surfaces: one grid mesh shared by every surface and the
// program that waves, tints and blends it. Made and used by GlBackend inside its context.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/Math.h"

namespace Engine {

struct RenderFrame;

class GlWater {
public:
    /// Takes over `program` (the linked "water" program) and builds the grid.
    explicit GlWater(uint32_t program);
    ~GlWater();
    GlWater(const GlWater&) = delete;
    GlWater& operator=(const GlWater&) = delete;

    /// Draws the frame's water surfaces over what is drawn, blended, writing depth.
    void Draw(const RenderFrame& f, const Mat4& viewProjection, int& drawCalls);

private:
    uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
    int indices_ = 0;
    int viewProjection_, model_, size_, time_, wave_, shallow_, deep_, shore_, lightDirection_,
        lightColor_, ambient_, skyColor_, cameraPosition_, fogColor_, fogDensity_;
};

}  // namespace Engine
