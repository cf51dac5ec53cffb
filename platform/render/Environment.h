// The look of the scene around the objects: sky gradient, fog and the clear colours. One per
// renderer, changed by scenes through Renderer::GetEnvironment().
#pragma once

#include "platform/math/Math.h"

namespace Engine {

struct Environment {
    Color skyTop{0.36f, 0.56f, 0.84f, 1.0f};      // colour straight up
    Color skyHorizon{0.80f, 0.87f, 0.93f, 1.0f};  // colour at the horizon
    Color skyGround{0.62f, 0.60f, 0.56f, 1.0f};   // colour below the horizon
    Color fogColor{0.80f, 0.86f, 0.92f, 1.0f};    // colour distant surfaces fade into
    float fogDensity = 0.010f;                    // per metre; 0 switches fog off
    float sunGlow = 1.0f;  // brightness of the sun disc and its halo in the sky
};

}  // namespace Engine
