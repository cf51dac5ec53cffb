/*
 * Builds one flat grid on the GPU and draws it once for each water surface of a frame, blended
 * over the scene. The constructor looks up the uniform locations and uploads the grid, which never
 * changes afterwards. Draw first sets the light, fog and camera values shared by the whole frame,
 * then the values of each surface before its draw call. Construction, drawing and destruction all
 * issue GL calls, so the same context must be current for each.
 */
#include "platform/render/GlWater.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
// Must come before the header, which otherwise declares only the function pointer types and not
// the functions called below.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

#include <vector>

#include "platform/render/RenderFrame.h"

namespace Engine {

namespace {
// Cells along each side of the grid; waves a few metres long stay smooth on a pond of 30 m.
constexpr int kCells = 96;
}  // namespace

GlWater::GlWater(uint32_t program) : program_(program) {
    // A name that is not an active uniform gives -1, and the glUniform calls silently ignore that
    // location.
    auto U = [&](const char* name) { return glGetUniformLocation(program_, name); };
    viewProjection_ = U("uViewProjection");
    model_ = U("uModel");
    size_ = U("uSize");
    time_ = U("uTime");
    wave_ = U("uWave");
    shallow_ = U("uShallow");
    deep_ = U("uDeep");
    shore_ = U("uShore");
    lightDirection_ = U("uLightDirection");
    lightColor_ = U("uLightColor");
    ambient_ = U("uAmbient");
    skyColor_ = U("uSkyColor");
    cameraPosition_ = U("uCameraPosition");
    fogColor_ = U("uFogColor");
    fogDensity_ = U("uFogDensity");

    // A unit grid from −0.5 to 0.5 on both axes, scaled to each surface's size in the shader.
    std::vector<float> grid;
    // 96 cells need 97 points along a side, so 9409 vertices of two floats each.
    grid.reserve((kCells + 1) * (kCells + 1) * 2);
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            grid.push_back(static_cast<float>(i) / kCells - 0.5f);
            grid.push_back(static_cast<float>(j) / kCells - 0.5f);
        }
    std::vector<uint32_t> index;
    index.reserve(kCells * kCells * 6);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            // Vertices run row by row, 97 to a row. For i = 0, j = 0 the corners are a = 0, b = 1,
            // c = 97, d = 98, giving triangles 0, 97, 1 and 1, 97, 98 that share the edge b–c.
            const uint32_t a = static_cast<uint32_t>(j * (kCells + 1) + i);
            const uint32_t b = a + 1, c = a + kCells + 1, d = c + 1;
            index.insert(index.end(), {a, c, b, b, c, d});
        }
    indices_ = static_cast<int>(index.size());
    GLuint vao = 0, buffers[2] = {};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers);
    vao_ = vao;
    vbo_ = buffers[0];
    ebo_ = buffers[1];
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    // The vertex array records this binding, so it must be made while vao is bound; Draw then
    // binds only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * sizeof(uint32_t)),
                 index.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

GlWater::~GlWater() {
    GLuint vao = vao_, buffers[2] = {vbo_, ebo_};
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, buffers);
    // The program was handed over at construction, so it is deleted here and nowhere else may do
    // so.
    if (program_) glDeleteProgram(program_);
}

// Adds one to drawCalls per surface. The depth test and depth mask are not set here, so they apply
// as the caller left them.
void GlWater::Draw(const RenderFrame& f, const Mat4& viewProjection, int& drawCalls) {
    if (f.waters.empty()) return;
    const Environment& env = f.environment;
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3f(lightDirection_, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    const float li = f.lightIntensity, ai = f.ambientIntensity;
    glUniform3f(lightColor_, f.lightColor.r * li, f.lightColor.g * li, f.lightColor.b * li);
    glUniform3f(ambient_, f.ambientColor.r * ai, f.ambientColor.g * ai, f.ambientColor.b * ai);
    glUniform3f(skyColor_, env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
    glUniform3f(cameraPosition_, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    glUniform3f(fogColor_, env.fogColor.r, env.fogColor.g, env.fogColor.b);
    glUniform1f(fogDensity_, env.fogDensity);

    // Seen from above and below, blended over the scene; writing depth keeps what lies under
    // the surface (splash drops that fell back in) out of the later passes.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    for (const WaterInstance& w : f.waters) {
        glUniformMatrix4fv(model_, 1, GL_FALSE, &w.model[0][0]);
        glUniform2f(size_, w.size.x, w.size.y);
        glUniform1f(time_, w.time);
        glUniform3f(wave_, w.waveHeight, w.waveLength, w.waveSpeed);
        glUniform4f(shallow_, w.shallow.r, w.shallow.g, w.shallow.b, w.shallow.a);
        glUniform4f(deep_, w.deep.r, w.deep.g, w.deep.b, w.deep.a);
        glUniform1f(shore_, w.shoreWidth);
        glDrawElements(GL_TRIANGLES, indices_, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }
    // Blending ends here, but culling stays disabled and the program stays current for whatever is
    // drawn next.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace Engine
