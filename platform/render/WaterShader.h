// The water surface's program and its waves, written once: the shader bodies (common subset of
// GLSL 330 core and GLSL ES 300, listed with the renderer's other programs) and the same wave
// sum on the CPU, so code can ask how high the drawn water stands at a point.
#pragma once

namespace Engine {

struct WaterWaves {
    /// Three crossing trains of sine waves: height above rest at (x, z), game time t.
    static float Height(float x, float z, float t, float height, float length, float speed);
};

extern const char* const kWaterVertex;
extern const char* const kWaterFragment;

}  // namespace Engine
