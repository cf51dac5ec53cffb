/*
 * Draws a prepared RenderFrame with OpenGL, or WebGL 2 in the browser, and lays the overlay's
 * quads over it. Create compiles the programs and builds the buffers and the shadow map once, all
 * held in one State that the backend owns. DrawScene then streams the frame's instance lists and
 * runs its passes in a fixed order, each relying on depth, culling and blend settings left by the
 * one before. DrawOverlay follows on the same framebuffer and adds to the same draw call count.
 * Calls need the GL context to be current, destruction included.
 */
#include "platform/render/GlBackend.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/render/GlWater.h"
#include "platform/render/RenderFrame.h"

namespace Engine {
namespace {

constexpr int kShadowSize = kShadowMapSize;
// How far receivers look the shadow map up off their surface (in texels, along the normal,
// scaled by how far the surface slants from the light) and the depth margin, in metres.
constexpr float kShadowNormalOffsetTexels = 1.5f;
constexpr float kShadowBiasMetres = 0.01f;

// The lit mesh program with its uniform locations, which hold no usable values until Create has
// looked them up.
struct MeshProgram {
    GLuint id = 0;
    GLint viewProjection, lightViewProjection, lightDirection, lightColor, ambientSky,
        ambientGround, cameraPosition, fogColor, fogDensity, shadowStrength, shadowTexel, shadows,
        shadowMap, shadowNormalOffset, shadowBias;
};

// Returns a shader the caller must delete, or 0 with the program's name, the stage and the
// driver's log in error.
GLuint CompileStage(GLenum stage, const std::string& text, const char* name, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled and read one byte short, so the log ends in a null even when the driver cuts
        // it off.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        error = std::string("the ") + name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them. On failure it returns 0 with error set, having deleted
// whatever it had created up to then.
GLuint Link(const ShaderProgramSource& p, ShaderDialect dialect, std::string& error) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, ShaderText(p.vertex, dialect), p.name, error);
    if (!vs) return 0;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, ShaderText(p.fragment, dialect), p.name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // A shader attached to a program is only marked here; the driver frees it when the program
    // goes. The program therefore becomes the one thing to delete later.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(prog, sizeof(log) - 1, nullptr, log);
        error = std::string("the ") + p.name + " shader does not link: " + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

// Sends the colour without its alpha. Like the other setters it acts on the program in use, so
// glUseProgram must come first.
void SetColor(GLint loc, const Color& c, float factor = 1.0f) {
    glUniform3f(loc, c.r * factor, c.g * factor, c.b * factor);
}

void SetVec3(GLint loc, const Vec3& v) {
    glUniform3f(loc, v.x, v.y, v.z);
}

// No transpose is asked for because glm already stores matrices column by column, as OpenGL reads
// them.
void SetMat4(GLint loc, const Mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
}

// Uploads a whole array into a stream buffer, orphaning the old storage so the driver never
// waits for the previous frame.
template <class T>
void Stream(GLuint buffer, const std::vector<T>& data) {
    // Vertex arrays remember the buffer's name, not its storage, so the attribute pointers set up
    // in Create stay valid after this reallocation.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_STREAM_DRAW);
}

// One overlay corner in pixels, 32 bytes long. Create names the offsets by number (position 0, uv
// 8, colour 16), so a change of order or type here must be made there too.
struct OverlayVertex {
    float x, y, u, v, r, g, b, a;
};

struct LineVertex {
    Vec3 position;
    Color color;
};

// The buffers of one surface mesh, kept while the mesh lives.
struct SurfaceBuffers {
    // Weak, so that the cache does not keep a mesh alive and can tell when it has gone.
    std::weak_ptr<const SurfaceMesh> mesh;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indices = 0;
    bool used = false;
};

void DeleteBuffers(SurfaceBuffers& b) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ebo);
}

// Sets the per-instance attributes (locations 3..13) as constants for a draw without an
// instance buffer.
void SetInstanceConstants(const MeshInstance& inst) {
    // Reads on from the model matrix through the whole instance, 11 vec4 or 44 floats, so the
    // struct must stay tightly packed. The constants take effect because the surfaces' vertex
    // arrays leave locations 3..13 disabled.
    const float* v = &inst.model[0][0];
    for (int a = 0; a < 11; ++a) glVertexAttrib4fv(3 + a, v + a * 4);
}

}  // namespace

// The GL objects the backend draws with. Object names start at 0, which the glDelete calls ignore,
// so a Create that fails halfway can simply drop its State and have the finished part freed.
struct GlBackend::State {
    MeshProgram mesh;
    GLuint shadowProgram = 0, skyProgram = 0, particleProgram = 0, lineProgram = 0,
           overlayProgram = 0, waterProgram = 0;
    std::unique_ptr<GlWater> water;  // owns waterProgram once made
    GLint shadowLvp = -1;
    GLint skyInverse, skyCamera, skyLight, skyTop, skyHorizon, skyGround, skySun, skyGlow;
    GLint particleVp, particleRight, particleUp, particleCamera, particleFogColor,
        particleFogDensity, particleAdditive;
    GLint lineVp = -1;
    GLint overlayScreen = -1, overlayTexture = -1;

    // Per shape: the mesh's vertices, and a vertex array with its instance buffer for the
    // main pass (index 0) and for the shadow pass (index 1).
    GLuint meshVbo[kPrimitiveShapeCount] = {};
    GLuint meshVao[2][kPrimitiveShapeCount] = {}, instanceVbo[2][kPrimitiveShapeCount] = {};
    GLsizei meshVertices[kPrimitiveShapeCount] = {};
    GLuint shadowFbo = 0, shadowTexture = 0;
    // Bound for the sky, which reads no attributes: a core profile refuses to draw without a
    // vertex array.
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleCornerVbo = 0, particleVbo = 0;
    GLuint lineVao = 0, lineVbo = 0;
    // The white texture is one pixel, bound for quads whose texture handle is 0.
    GLuint overlayVao = 0, overlayVbo = 0, whiteTexture = 0;
    // Both vertex lists are members so that clearing them each frame keeps their memory for the
    // next.
    std::vector<LineVertex> lineVertices;
    std::vector<OverlayVertex> overlayVertices;
    // Keyed by address, which a later mesh may reuse once the first is freed; BuffersOf checks for
    // that.
    std::unordered_map<const SurfaceMesh*, SurfaceBuffers> surfaces;

    /// The buffers of a surface mesh, uploaded the first time it is drawn.
    SurfaceBuffers& BuffersOf(const std::shared_ptr<const SurfaceMesh>& mesh) {
        auto it = surfaces.find(mesh.get());
        // The address alone is not proof of identity. If the old mesh died and a new one was
        // allocated in its place, lock() gives null, the comparison fails and the stale buffers
        // are replaced below.
        if (it != surfaces.end() && it->second.mesh.lock() == mesh) return it->second;
        if (it != surfaces.end()) {
            DeleteBuffers(it->second);
            surfaces.erase(it);
        }
        SurfaceBuffers b;
        b.mesh = mesh;
        b.indices = static_cast<GLsizei>(mesh->indices.size());
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ebo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        // The contents are uploaded once for the mesh's lifetime, so vertices edited in place
        // afterwards would not reach the screen; a changed shape needs a new SurfaceMesh.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                     mesh->vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // The index buffer binding is stored in the vertex array, so it has to be made while b.vao
        // is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        // The map takes a copy of the names. SurfaceBuffers has no destructor, so the local going
        // out of scope frees nothing, and the returned reference survives later insertions into
        // the unordered_map.
        return surfaces.emplace(mesh.get(), b).first->second;
    }

    /// Frees the buffers of meshes that are gone.
    void DropDeadSurfaces() {
        // erase returns the next entry, so the iterator moves on by itself only when nothing was
        // removed.
        for (auto it = surfaces.begin(); it != surfaces.end();) {
            if (it->second.mesh.expired()) {
                DeleteBuffers(it->second);
                it = surfaces.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Draws each surface with its own call, using whichever program and state the caller has set.
    void DrawSurfaces(const RenderFrame& f, bool shadowPass, int& drawCalls) {
        for (const SurfaceInstance& si : f.surfaces) {
            // The two flags are independent: a surface outside the view can still have inShadow
            // set, and then it is drawn into the shadow map only.
            if (shadowPass ? !si.inShadow : !si.inView) continue;
            SurfaceBuffers& b = BuffersOf(si.mesh);
            glBindVertexArray(b.vao);
            SetInstanceConstants(si.instance);
            glDrawElements(GL_TRIANGLES, b.indices, GL_UNSIGNED_INT, nullptr);
            ++drawCalls;
        }
    }

    ~State() {
        for (auto& [mesh, b] : surfaces) DeleteBuffers(b);
        GLuint programs[] = {mesh.id,         shadowProgram, skyProgram,
                             particleProgram, lineProgram,   overlayProgram};
        for (GLuint p : programs)
            if (p) glDeleteProgram(p);
        // Once GlWater exists the program is its to delete; doing it here as well would free it
        // twice.
        if (!water && waterProgram) glDeleteProgram(waterProgram);
        // The two rows of the array lie one after the other in memory, so a single call covers
        // both passes.
        glDeleteVertexArrays(2 * kPrimitiveShapeCount, &meshVao[0][0]);
        glDeleteBuffers(kPrimitiveShapeCount, meshVbo);
        glDeleteBuffers(2 * kPrimitiveShapeCount, &instanceVbo[0][0]);
        GLuint vaos[] = {emptyVao, particleVao, lineVao, overlayVao};
        glDeleteVertexArrays(4, vaos);
        GLuint buffers[] = {particleCornerVbo, particleVbo, lineVbo, overlayVbo};
        glDeleteBuffers(4, buffers);
        GLuint textures[] = {shadowTexture, whiteTexture};
        glDeleteTextures(2, textures);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    }
};

GlBackend::GlBackend(std::unique_ptr<State> state) : s_(std::move(state)) {}

// Defined here because the unique_ptr can only delete State where that type is complete.
GlBackend::~GlBackend() = default;

// Links each program in the given dialect and throws it away again. It stops at the first failure,
// whose message is left in error.
bool GlBackend::CheckShaders(ShaderDialect dialect, std::string& error) {
    int count = 0;
    const ShaderProgramSource* programs = ShaderPrograms(count);
    for (int i = 0; i < count; ++i) {
        GLuint p = Link(programs[i], dialect, error);
        if (!p) return false;
        glDeleteProgram(p);
    }
    return true;
}

// Returns null with error set if a shader, the shadow framebuffer or the driver fails; what was
// built by then is released with the State.
std::unique_ptr<GlBackend> GlBackend::Create(std::string& error) {
    auto s = std::make_unique<State>();
    int count = 0;
    const ShaderProgramSource* programs = ShaderPrograms(count);
    // Slot i receives program i, so this order must match the table that ShaderPrograms returns.
    GLuint* slots[] = {&s->mesh.id,     &s->shadowProgram,  &s->skyProgram,  &s->particleProgram,
                       &s->lineProgram, &s->overlayProgram, &s->waterProgram};
    static_assert(sizeof(slots) / sizeof(slots[0]) == 7, "one slot per program");
#ifdef __EMSCRIPTEN__
    const ShaderDialect dialect = ShaderDialect::Mobile;  // WebGL 2 takes GLSL ES 3.00
#else
    const ShaderDialect dialect = ShaderDialect::Desktop;
#endif
    for (int i = 0; i < count; ++i) {
        *slots[i] = Link(programs[i], dialect, error);
        // Leaving here destroys the State, which deletes the programs linked so far.
        if (!*slots[i]) return nullptr;
    }
    MeshProgram& m = s->mesh;
    // A name the linker does not know or has optimised away gives -1, and glUniform calls silently
    // ignore that location.
    auto U = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    m.viewProjection = U(m.id, "uViewProjection");
    m.lightViewProjection = U(m.id, "uLightViewProjection");
    m.lightDirection = U(m.id, "uLightDirection");
    m.lightColor = U(m.id, "uLightColor");
    m.ambientSky = U(m.id, "uAmbientSky");
    m.ambientGround = U(m.id, "uAmbientGround");
    m.cameraPosition = U(m.id, "uCameraPosition");
    m.fogColor = U(m.id, "uFogColor");
    m.fogDensity = U(m.id, "uFogDensity");
    m.shadowStrength = U(m.id, "uShadowStrength");
    m.shadowTexel = U(m.id, "uShadowTexel");
    m.shadows = U(m.id, "uShadows");
    m.shadowMap = U(m.id, "uShadowMap");
    m.shadowNormalOffset = U(m.id, "uShadowNormalOffset");
    m.shadowBias = U(m.id, "uShadowBias");
    s->shadowLvp = U(s->shadowProgram, "uLightViewProjection");
    s->skyInverse = U(s->skyProgram, "uInverseViewProjection");
    s->skyCamera = U(s->skyProgram, "uCameraPosition");
    s->skyLight = U(s->skyProgram, "uLightDirection");
    s->skyTop = U(s->skyProgram, "uSkyTop");
    s->skyHorizon = U(s->skyProgram, "uSkyHorizon");
    s->skyGround = U(s->skyProgram, "uSkyGround");
    s->skySun = U(s->skyProgram, "uSunColor");
    s->skyGlow = U(s->skyProgram, "uSunGlow");
    s->particleVp = U(s->particleProgram, "uViewProjection");
    s->particleRight = U(s->particleProgram, "uCameraRight");
    s->particleUp = U(s->particleProgram, "uCameraUp");
    s->particleCamera = U(s->particleProgram, "uCameraPosition");
    s->particleFogColor = U(s->particleProgram, "uFogColor");
    s->particleFogDensity = U(s->particleProgram, "uFogDensity");
    s->particleAdditive = U(s->particleProgram, "uAdditive");
    s->lineVp = U(s->lineProgram, "uViewProjection");
    s->overlayScreen = U(s->overlayProgram, "uScreen");
    s->overlayTexture = U(s->overlayProgram, "uTexture");
    // From here on the water object owns its program.
    s->water = std::make_unique<GlWater>(s->waterProgram);

    // Meshes: per-vertex data in one buffer, per-instance data in a stream buffer.
    glGenVertexArrays(2 * kPrimitiveShapeCount, &s->meshVao[0][0]);
    glGenBuffers(kPrimitiveShapeCount, s->meshVbo);
    glGenBuffers(2 * kPrimitiveShapeCount, &s->instanceVbo[0][0]);
    for (int i = 0; i < kPrimitiveShapeCount; ++i) {
        const PrimitiveMesh mesh = PrimitiveMesh::Build(static_cast<PrimitiveShape>(i));
        s->meshVertices[i] = static_cast<GLsizei>(mesh.vertices.size());
        glBindBuffer(GL_ARRAY_BUFFER, s->meshVbo[i]);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        // The two vertex arrays of a shape share its vertices but read different instance buffers,
        // because the main list and the caster list differ in length and layout.
        for (int pass = 0; pass < 2; ++pass) {
            glBindVertexArray(s->meshVao[pass][i]);
            // glVertexAttribPointer records the buffer bound at that moment. The previous pass
            // left its instance buffer bound, so the mesh buffer must be bound again.
            glBindBuffer(GL_ARRAY_BUFFER, s->meshVbo[i]);
            const GLsizei stride = sizeof(MeshVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            glBindBuffer(GL_ARRAY_BUFFER, s->instanceVbo[pass][i]);
            // Main pass: 11 vec4 per instance: model (4), normal matrix (3), colour, pattern
            // colour, params, scale, at locations 3..13. Shadow pass: the model only.
            static_assert(sizeof(MeshInstance) == 11 * 16, "instance layout");
            // The stride is 176 bytes in the main pass and 64 in the shadow pass, where the list
            // holds bare matrices.
            const int vectors = pass == 0 ? 11 : 4;
            const GLsizei instanceStride = pass == 0 ? sizeof(MeshInstance) : sizeof(Mat4);
            for (int a = 0; a < vectors; ++a) {
                glEnableVertexAttribArray(3 + a);
                // Vector a lies a * 16 bytes into the instance: location 7 (a = 4) starts at byte
                // 64, just after the model matrix, and location 13 at byte 160.
                glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, instanceStride,
                                      reinterpret_cast<void*>(static_cast<size_t>(a) * 16));
                // Steps once per instance instead of once per vertex.
                glVertexAttribDivisor(3 + a, 1);
            }
        }
    }

    // Shadow map: a depth texture compared in the shader (hardware filtered PCF).
    glGenTextures(1, &s->shadowTexture);
    glBindTexture(GL_TEXTURE_2D, s->shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup passes when its depth is not beyond the stored one: against a stored 0.40, a
    // receiver at 0.39 is lit and one at 0.45 is in shadow.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s->shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s->shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s->shadowTexture, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are switched off; otherwise
    // desktop drivers may call the framebuffer incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum fbStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Back to the window's framebuffer before the check can return, so that later drawing does not
    // land in the shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (fbStatus != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map framebuffer is incomplete";
        return nullptr;
    }

    glGenVertexArrays(1, &s->emptyVao);

    // Particles: a unit quad of two triangles, and per-particle position, size and colour.
    glGenVertexArrays(1, &s->particleVao);
    glBindVertexArray(s->particleVao);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glGenBuffers(1, &s->particleCornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s->particleCornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The corners have no divisor, so all six are walked through for each particle, while
    // attributes 1 and 2 below advance once per particle.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glGenBuffers(1, &s->particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s->particleVbo);
    glEnableVertexAttribArray(1);
    // Takes the first 16 bytes of the instance, the position with the size as its fourth
    // component.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &s->lineVao);
    glBindVertexArray(s->lineVao);
    glGenBuffers(1, &s->lineVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s->lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));

    glGenVertexArrays(1, &s->overlayVao);
    glBindVertexArray(s->overlayVao);
    glGenBuffers(1, &s->overlayVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s->overlayVbo);
    const GLsizei ostride = sizeof(OverlayVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ostride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(16));
    glBindVertexArray(0);

    auto backend = std::unique_ptr<GlBackend>(new GlBackend(std::move(s)));
    const uint8_t white[4] = {255, 255, 255, 255};
    // This overload is a member function, so the white texture has to wait until the backend
    // object exists.
    backend->s_->whiteTexture = backend->Create(1, 1, white);
    // OpenGL holds an error until it is asked for, so one query at the end covers the whole setup.
    // An error left unread from before Create would be reported here too.
    if (glGetError() != GL_NO_ERROR) {
        error = "the graphics driver reported an error while setting up";
        return nullptr;
    }
    return backend;
}

// glGetString gives null when it fails, for instance without a context; a question mark then takes
// the place of the missing part.
std::string GlBackend::DriverName() const {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string("OpenGL ") + (version ? version : "?") + " (" + (renderer ? renderer : "?") +
           ")";
}

// Draws one frame from the back to the front of the pass order and starts the draw call count
// afresh. The vertex data must be streamed before the passes, since the shadow pass already reads
// the casters.
void GlBackend::DrawScene(const RenderFrame& f) {
    State& s = *s_;
    drawCalls_ = 0;
    s.DropDeadSurfaces();
    for (int i = 0; i < kPrimitiveShapeCount; ++i) {
        // An empty list is not uploaded, which leaves old data in its buffer; the draw loops skip
        // the same empty lists, so that data is never shown.
        if (!f.meshes[i].empty()) Stream(s.instanceVbo[0][i], f.meshes[i]);
        if (!f.casters[i].empty()) Stream(s.instanceVbo[1][i], f.casters[i]);
    }

    // 1. Shadow map from the light's view, casters only.
    const bool shadows = f.hasCamera && f.shadows && f.CasterCount() > 0;
    // Without casters or a camera the map keeps its former contents, and the uShadows switch set
    // in step 3 tells the mesh shader so.
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        // glClear obeys the depth mask: with writing off, the old depths would stay.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Both sides of a caster are drawn, so an open shape such as a plane casts a shadow
        // whichever side faces the light.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths away from the light, more so on slanted faces, to help keep a
        // lit surface from shadowing itself.
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(s.shadowProgram);
        SetMat4(s.shadowLvp, f.lightViewProjection);
        for (int i = 0; i < kPrimitiveShapeCount; ++i) {
            if (f.casters[i].empty()) continue;
            glBindVertexArray(s.meshVao[1][i]);
            glDrawArraysInstanced(GL_TRIANGLES, 0, s.meshVertices[i],
                                  static_cast<GLsizei>(f.casters[i].size()));
            ++drawCalls_;
        }
        s.DrawSurfaces(f, true, drawCalls_);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // 2. Sky behind everything.
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    const Color& fog = f.environment.fogColor;
    glClearColor(fog.r, fog.g, fog.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With no camera the frame is just the fog colour.
    if (!f.hasCamera) return;
    const Mat4 viewProjection = f.projection * f.view;
    const Environment& env = f.environment;
    // Switching the depth test off also stops depth writes, so the sky leaves the cleared depth
    // alone and whatever is drawn later can cover it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(s.skyProgram);
    SetMat4(s.skyInverse, glm::inverse(viewProjection));
    SetVec3(s.skyCamera, f.cameraPosition);
    SetVec3(s.skyLight, f.lightDirection);
    SetColor(s.skyTop, env.skyTop);
    SetColor(s.skyHorizon, env.skyHorizon);
    SetColor(s.skyGround, env.skyGround);
    SetColor(s.skySun, f.lightColor, f.lightIntensity);
    glUniform1f(s.skyGlow, env.sunGlow);
    glBindVertexArray(s.emptyVao);
    // No buffer feeds these three vertices; the vertex shader has only their number to place them
    // by.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;

    // 3. Lit meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise seen from outside in a left-handed world, which shows on
    // screen as clockwise.
    glFrontFace(GL_CW);
    const MeshProgram& m = s.mesh;
    glUseProgram(m.id);
    SetMat4(m.viewProjection, viewProjection);
    SetMat4(m.lightViewProjection, f.lightViewProjection);
    SetVec3(m.lightDirection, f.lightDirection);
    SetColor(m.lightColor, f.lightColor, f.lightIntensity);
    SetColor(m.ambientSky, f.ambientColor, f.ambientIntensity);
    // Light bounced off the ground is warmer and weaker than the sky's.
    const Color bounce{f.ambientColor.r * 0.55f + 0.08f, f.ambientColor.g * 0.5f + 0.06f,
                       f.ambientColor.b * 0.42f + 0.04f, 1.0f};
    // White ambient light (1, 1, 1) gives a bounce of (0.63, 0.56, 0.46). The intensity scales the
    // added constants too, so at 0 no ambient light remains.
    SetColor(m.ambientGround, bounce, f.ambientIntensity);
    SetVec3(m.cameraPosition, f.cameraPosition);
    SetColor(m.fogColor, env.fogColor);
    glUniform1f(m.fogDensity, env.fogDensity);
    glUniform1f(m.shadowStrength, f.shadowStrength);
    glUniform1f(m.shadowTexel, 1.0f / kShadowSize);
    glUniform1i(m.shadows, shadows ? 1 : 0);
    // Receivers look the map up a little off their surface, along its normal and the more
    // the more it slants away from the light, plus a depth margin of a centimetre: enough
    // that a lit surface does not shadow itself, little enough that a shadow starts where
    // its caster meets the ground.
    glUniform1f(m.shadowNormalOffset, f.shadowTexelMetres * kShadowNormalOffsetTexels);
    // The margin is converted from metres into the map's depth units: at 0.02 units per metre, one
    // centimetre becomes 0.0002.
    glUniform1f(m.shadowBias, f.shadowDepthPerMetre * kShadowBiasMetres);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
    // A sampler takes the number of the texture unit, not the texture's name.
    glUniform1i(m.shadowMap, 0);
    for (int i = 0; i < kPrimitiveShapeCount; ++i) {
        if (f.meshes[i].empty()) continue;
        // Planes are seen from both sides.
        if (i == static_cast<int>(PrimitiveShape::Plane)) glDisable(GL_CULL_FACE);
        glBindVertexArray(s.meshVao[0][i]);
        glDrawArraysInstanced(GL_TRIANGLES, 0, s.meshVertices[i],
                              static_cast<GLsizei>(f.meshes[i].size()));
        ++drawCalls_;
        if (i == static_cast<int>(PrimitiveShape::Plane)) glEnable(GL_CULL_FACE);
    }
    // Surfaces reuse the mesh program, its uniforms and the culling set above, so they must be
    // drawn before the water and before culling is switched off.
    s.DrawSurfaces(f, false, drawCalls_);
    glDisable(GL_CULL_FACE);
    // Drawn once the opaque meshes have filled in colour and depth, and ahead of the particles.
    s.water->Draw(f, viewProjection, drawCalls_);

    // 4. Particles: tested against the scene's depth, not writing it.
    if (!f.particles.empty() || !f.additiveParticles.empty()) {
        glUseProgram(s.particleProgram);
        SetMat4(s.particleVp, viewProjection);
        SetVec3(s.particleRight, f.cameraRight);
        SetVec3(s.particleUp, f.cameraUp);
        SetVec3(s.particleCamera, f.cameraPosition);
        SetColor(s.particleFogColor, env.fogColor);
        glUniform1f(s.particleFogDensity, env.fogDensity);
        // Without depth writes, a particle cannot hide another one drawn after it. The depth test
        // itself is not set here but carried over from the steps before.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBindVertexArray(s.particleVao);
        const std::vector<ParticleInstance>* lists[2] = {&f.particles, &f.additiveParticles};
        // Pass 0 blends by alpha, where the result depends on order, so the list is drawn exactly
        // as given. Pass 1 adds colours up, which comes out the same in any order.
        for (int k = 0; k < 2; ++k) {
            if (lists[k]->empty()) continue;
            glUniform1i(s.particleAdditive, k);
            if (k == 0)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_ONE, GL_ONE);
            // Both lists share one buffer. The upload gives it fresh storage, so the first list's
            // draw is not disturbed by the second.
            Stream(s.particleVbo, *lists[k]);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(lists[k]->size()));
            ++drawCalls_;
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // 5. Debug lines, only with the overlay on.
    if (f.lines && !f.lines->empty()) {
        s.lineVertices.clear();
        for (const DebugLines::Line& l : *f.lines) {
            // GL_LINES takes vertices in pairs, one pair per segment.
            s.lineVertices.push_back({l.from, l.color});
            s.lineVertices.push_back({l.to, l.color});
        }
        glUseProgram(s.lineProgram);
        SetMat4(s.lineVp, viewProjection);
        glBindVertexArray(s.lineVao);
        Stream(s.lineVbo, s.lineVertices);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(s.lineVertices.size()));
        ++drawCalls_;
    }
    glBindVertexArray(0);
}

// Expands the quads into triangles in pixel coordinates, uploads them together and draws them over
// whatever the framebuffer holds. With no quads it returns without touching any GL state.
void GlBackend::DrawOverlay(const std::vector<OverlayQueue::Quad>& quads, int width, int height) {
    if (quads.empty()) return;
    State& s = *s_;
    s.overlayVertices.clear();
    for (const OverlayQueue::Quad& q : quads) {
        const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.w,
                    y1 = q.rect.y + q.rect.h;
        const Color& c = q.color;
        // The uv rectangle holds its left and top edges in x and y, its right and bottom edges in
        // z and w.
        OverlayVertex tl{x0, y0, q.uv.x, q.uv.y, c.r, c.g, c.b, c.a};
        OverlayVertex tr{x1, y0, q.uv.z, q.uv.y, c.r, c.g, c.b, c.a};
        OverlayVertex br{x1, y1, q.uv.z, q.uv.w, c.r, c.g, c.b, c.a};
        OverlayVertex bl{x0, y1, q.uv.x, q.uv.w, c.r, c.g, c.b, c.a};
        if (q.rotation != 0.0f) {
            // Clockwise on a screen whose y grows downward.
            const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
            // At 90 degrees cs is 0 and sn is 1, so a corner 10 pixels right of the centre moves
            // to 10 pixels below it.
            const float a = q.rotation * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
            for (OverlayVertex* v : {&tl, &tr, &br, &bl}) {
                const float dx = v->x - cx, dy = v->y - cy;
                v->x = cx + dx * cs - dy * sn;
                v->y = cy + dx * sn + dy * cs;
            }
        }
        // Six vertices for each quad, in order, so quad i begins at vertex i * 6; the draw calls
        // below count on that.
        s.overlayVertices.insert(s.overlayVertices.end(), {tl, tr, br, tl, br, bl});
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that an opaque target stays opaque: a quad of alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.overlayProgram);
    glUniform2f(s.overlayScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(s.overlayTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(s.overlayVao);
    Stream(s.overlayVbo, s.overlayVertices);
    // One draw per run of quads sharing a texture and a clip rectangle, in submission order.
    size_t start = 0;
    while (start < quads.size()) {
        size_t end = start + 1;
        const OverlayQueue::Quad& q = quads[start];
        auto sameClip = [&](const PixelRect& a) {
            return a.x == q.clip.x && a.y == q.clip.y && a.w == q.clip.w && a.h == q.clip.h;
        };
        // Only neighbours are joined, since reordering would change which quad lies on top.
        // Textures A, A, B, A make three draws, the second starting at vertex 12 with 6 vertices.
        while (end < quads.size() && quads[end].texture == q.texture && sameClip(quads[end].clip))
            ++end;
        // A clip rectangle without width or height means that the run is not clipped.
        if (q.clip.w > 0 && q.clip.h > 0) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes are measured from the bottom of the window: at height 600, a clip with
            // y 50 and h 100 starts at 450. Fractions of a pixel are cut off.
            glScissor(static_cast<GLint>(q.clip.x),
                      static_cast<GLint>(static_cast<float>(height) - q.clip.y - q.clip.h),
                      static_cast<GLsizei>(q.clip.w), static_cast<GLsizei>(q.clip.h));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, q.texture ? q.texture : s.whiteTexture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6),
                     static_cast<GLsizei>((end - start) * 6));
        ++drawCalls_;
        start = end;
    }
    // A scissor box left on would also limit the next frame's glClear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Copies the back buffer into an image. Call it after drawing and before the buffers are swapped,
// since a swap leaves the back buffer undefined, and with the window's framebuffer bound.
void GlBackend::ReadPixels(int width, int height, Image& out) {
    out.width = width;
    out.height = height;
    // The cast comes first so that the product is computed in size_t: 30000 by 30000 pixels need
    // 3.6 billion bytes, too many for an int.
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // OpenGL's rows run bottom to top; images run top to bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends inward. With a height of 5 it swaps 0 with 4 and 1 with 3, and the
    // middle row stays put.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &out.rgba[y * row];
        uint8_t* b = &out.rgba[(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending can leave alpha below 1 in the framebuffer, which would make the saved image partly
    // transparent.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
}

// Makes a texture from tightly packed RGBA rows and returns its handle. The caller must pass it to
// Destroy, as the State frees only its own white texture.
uint32_t GlBackend::Create(int width, int height, const uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The default minifying filter expects mipmaps. None are made here, so without this setting
    // the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Replaces the whole image, so the size may differ from before; the filter and wrap settings
// belong to the texture and are kept.
void GlBackend::Update(uint32_t handle, int width, int height, const uint8_t* rgba) {
    glBindTexture(GL_TEXTURE_2D, handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// OpenGL ignores a handle of 0.
void GlBackend::Destroy(uint32_t handle) {
    GLuint t = handle;
    glDeleteTextures(1, &t);
}

}  // namespace Engine
