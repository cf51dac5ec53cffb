#include "platform/render/Renderer.h"

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlBackend.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OverlayQueue.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/SurfaceMesh.h"
#include "platform/render/WaterSurface.h"
#include "platform/window/Window.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace Engine {
namespace {

template <class T>
void Remove(std::vector<Ref<T>>& list, T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == item) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
    for (const Ref<T>& r : list)
        if (r.Get() == item) return;
    list.emplace_back(item);
}

bool IsIdentity(const Vec3& v, float value) {
    return v.x == value && v.y == value && v.z == value;
}

// Radius of the sphere around each unit shape (see PrimitiveShape), for culling.
constexpr float kShapeRadius[kPrimitiveShapeCount] = {
    0.8661f,  // box: half the diagonal of the unit cube
    0.5f,     // sphere
    1.0f,     // capsule: height 2
    1.1181f,  // cylinder: radius 0.5, half height 1
    0.7072f,  // cone: base rim and tip from the centre
    0.7072f,  // plane
    0.8661f,  // wedge
};

// The six planes of a view volume from its view-projection matrix (OpenGL clip space),
// each normalised so that distances are in metres.
// Four floats side by side, one plane per lane (the compiler's portable vector type).
typedef float Lanes __attribute__((vector_size(16)));

struct Frustum {
    Vec4 planes[6];
    // The planes by component, four to a group; the two lanes past the sixth plane hold a
    // plane that every point is far inside.
    Lanes x[2], y[2], z[2], w[2];
    void Set(const Mat4& m) {
        const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        const Vec4 raw[6] = {row3 + row0, row3 - row0, row3 + row1,
                             row3 - row1, row3 + row2, row3 - row2};
        for (int i = 0; i < 6; ++i) {
            const float len = glm::length(Vec3(raw[i]));
            planes[i] = len > 0 ? raw[i] / len : Vec4(0, 0, 0, 1);
        }
        for (int i = 0; i < 8; ++i) {
            const Vec4 p = i < 6 ? planes[i] : Vec4(0, 0, 0, std::numeric_limits<float>::max());
            x[i / 4][i % 4] = p.x;
            y[i / 4][i % 4] = p.y;
            z[i / 4][i % 4] = p.z;
            w[i / 4][i % 4] = p.w;
        }
    }
    /// True unless the sphere lies wholly outside one plane: the six signed distances
    /// (x c.x + y c.y + z c.z + w, in that order) are found four at a time.
    bool Touches(const Vec3& c, float r) const {
        const Lanes cx = {c.x, c.x, c.x, c.x}, cy = {c.y, c.y, c.y, c.y};
        const Lanes cz = {c.z, c.z, c.z, c.z}, nr = {-r, -r, -r, -r};
        const Lanes d0 = x[0] * cx + y[0] * cy + z[0] * cz + w[0];
        const Lanes d1 = x[1] * cx + y[1] * cy + z[1] * cz + w[1];
        const auto out = (d0 < nr) | (d1 < nr);
        return (out[0] | out[1] | out[2] | out[3]) == 0;
    }
};

}  // namespace

// Asks for the cache lines of a renderer's drawn fields and its moved flag.
static inline void PrefetchLook(const MeshRenderer& m) {
    const unsigned char* p = m.LookBytes();
    __builtin_prefetch(p);
    __builtin_prefetch(p + MeshRenderer::kLookBytes);
}

// True when the drawn bytes equal the copy kept: eight bytes at a time, the last word
// overlapping, without a call (the gather asks this of every mesh every frame).
static inline bool SameLook(const unsigned char* kept, const unsigned char* now) {
    constexpr size_t n = MeshRenderer::kLookBytes;
    static_assert(n >= 8);
    uint64_t diff = 0;
    for (size_t k = 0; k + 8 <= n; k += 8) {
        uint64_t a, b;
        std::memcpy(&a, kept + k, 8);
        std::memcpy(&b, now + k, 8);
        diff |= a ^ b;
    }
    uint64_t a, b;
    std::memcpy(&a, kept + n - 8, 8);
    std::memcpy(&b, now + n - 8, 8);
    return (diff | (a ^ b)) == 0;
}

struct Renderer::CachedMesh {
    unsigned char look[MeshRenderer::kLookBytes];  // the drawn fields it was built from
    MeshInstance instance;                         // mesh space to world, normals and material
    uint32_t viewIndex = 0, shadowIndex = 0;       // its entries in the frame's lists
};

// Flags of MeshCull::drawn.
inline constexpr uint8_t kInView = 1, kInShadow = 2;

// What the gather reads of every mesh, drawn or not: 32 bytes, two to a cache line.
struct Renderer::MeshCull {
    Vec3 centre{0.0f};  // bounding sphere in world space
    float radius = 0.0f;
    MeshRenderer* renderer = nullptr;  // attached renderers detach before they go
    uint8_t shape = 0;
    bool valid = false;
    bool castShadows = true;
    bool corrected = false;  // drawn with a correction from a transform above
    uint8_t drawn = 0;       // kInView / kInShadow in the last frame gathered
};

Renderer::Renderer(Window* window, std::string screenshotDir)
    : window_(window),
      screenshotDir_(std::move(screenshotDir)),
      frame_(std::make_unique<RenderFrame>()) {
    if (window_) {
        std::string error;
        gl_ = GlBackend::Create(error);
        if (gl_) {
            driver_ = gl_->DriverName();
            Log::Info("[Renderer] drawing with ", driver_);
        } else {
            Log::Error("[Renderer] cannot draw, running without pictures: ", error);
        }
        // Function keys of the renderer: F3 debug overlay, F12 screenshot.
        listener_ = window_->AddEventListener([this](const void* event) {
            const SDL_Event& e = *static_cast<const SDL_Event*>(event);
            if (e.type != SDL_KEYDOWN || e.key.repeat) return;
            if (e.key.keysym.sym == SDLK_F3) f3_ = true;
            if (e.key.keysym.sym == SDLK_F12) f12_ = true;
        });
    }
    overlay_ = std::make_unique<OverlayQueue>(gl_.get());
    overlay_->SetScreenSize(ScreenSize());
    overlay_->SetShown(window_ != nullptr);  // without a window nothing is presented
}

Renderer::~Renderer() {
    if (window_ && listener_) window_->RemoveEventListener(listener_);
    // The overlay's textures live in the backend: release them while it exists.
    overlay_.reset();
    gl_.reset();
}

bool Renderer::Drawing() const {
    return gl_ != nullptr;
}

Overlay2D& Renderer::Overlay() {
    return *overlay_;
}

Vec2 Renderer::ScreenSize() const {
    if (window_) {
        const Vec2 size = window_->PixelSize();
        if (size.x > 0 && size.y > 0) return size;
    }
    return {1280, 720};
}

void Renderer::SetDebugOverlay(bool on) {
    debugOverlay_ = on;
    debug_.SetEnabled(on);
}

// ---- registration -------------------------------------------------------------------------

void Renderer::Attach(Camera& camera) {
    AddOnce(cameras_, &camera);
}
void Renderer::Detach(Camera& camera) {
    Remove(cameras_, &camera);
}
void Renderer::Attach(Light& light) {
    AddOnce(lights_, &light);
}
void Renderer::Detach(Light& light) {
    Remove(lights_, &light);
}
void Renderer::Attach(ParticleSystem& p) {
    AddOnce(particles_, &p);
}
void Renderer::Detach(ParticleSystem& p) {
    Remove(particles_, &p);
}
void Renderer::Attach(WaterSurface& w) {
    AddOnce(waters_, &w);
}
void Renderer::Detach(WaterSurface& w) {
    Remove(waters_, &w);
}

int Renderer::AddSurface(Component& owner, std::shared_ptr<const SurfaceMesh> mesh,
                         const SurfaceLook* look) {
    if (!mesh || !look) return 0;
    Surface s;
    s.id = nextSurfaceId_++;
    s.owner = Ref<Component>(&owner);
    s.mesh = std::move(mesh);
    s.look = look;
    surfaces_.push_back(std::move(s));
    return surfaces_.back().id;
}

void Renderer::RemoveSurface(int id) {
    for (size_t i = 0; i < surfaces_.size(); ++i)
        if (surfaces_[i].id == id) {
            surfaces_.erase(surfaces_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void Renderer::Attach(MeshRenderer& mesh) {
    if (mesh.drawSlot_ >= 0) return;
    mesh.drawSlot_ = static_cast<int>(meshes_.size());
    meshes_.emplace_back();
    MeshCull cull;
    cull.renderer = &mesh;
    meshCull_.push_back(cull);
    meshListsKept_ = false;
}

void Renderer::Detach(MeshRenderer& mesh) {
    const int slot = mesh.drawSlot_;
    if (slot < 0 || slot >= static_cast<int>(meshes_.size()) || meshCull_[slot].renderer != &mesh)
        return;
    // Swap-remove keeps detaching cheap with thousands of renderers.
    meshes_[slot] = meshes_.back();
    meshes_.pop_back();
    meshCull_[slot] = meshCull_.back();
    meshCull_.pop_back();
    meshListsKept_ = false;
    if (slot < static_cast<int>(meshes_.size())) meshCull_[slot].renderer->drawSlot_ = slot;
    mesh.drawSlot_ = -1;
}

void Renderer::Rebuild(size_t slot) {
    CachedMesh& e = meshes_[slot];
    MeshCull& c = meshCull_[slot];
    MeshRenderer& m = *c.renderer;
    std::memcpy(e.look, m.LookBytes(), MeshRenderer::kLookBytes);
    c.castShadows = m.castShadows;
    // Reading the placement re-arms the transform's report of the next move.
    m.moved_ = false;
    // Bodies between physics steps are drawn at their interpolated pose: a mesh below a
    // transform with a draw correction is built again every frame, as its correction moves
    // without its transform.
    const Transform& t = m.GetTransform();
    c.corrected = false;
    for (const Transform* up = &t; up && !c.corrected; up = up->Parent())
        c.corrected = up->GetDrawCorrection() != nullptr;
    const Mat4 objectToWorld = t.DrawnLocalToWorld();
    MeshInstance& inst = e.instance;
    if (IsIdentity(m.offset, 0.0f) && IsIdentity(m.rotation, 0.0f)) {
        inst.model = glm::scale(objectToWorld, m.size);
    } else {
        inst.model = objectToWorld * TRS(m.offset, Euler(m.rotation), m.size);
    }
    const glm::mat3 linear(inst.model);
    inst.scale = Vec4(glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2]), 0);
    const int s = static_cast<int>(m.shape);
    const bool known = s >= 0 && s < kPrimitiveShapeCount;
    // A bounding sphere of the unit shape, grown by the largest axis scale.
    c.shape = static_cast<uint8_t>(known ? s : 0);
    c.centre = Vec3(inst.model[3]);
    c.radius = (known ? kShapeRadius[s] : 0.0f) *
               std::max(inst.scale.x, std::max(inst.scale.y, inst.scale.z));
    const glm::mat3 normal = glm::inverseTranspose(linear);
    inst.normal[0] = Vec4(normal[0], 0.0f);
    inst.normal[1] = Vec4(normal[1], 0.0f);
    inst.normal[2] = Vec4(normal[2], 0.0f);
    inst.color = m.color;
    inst.patternColor = m.patternColor;
    inst.params = Vec4(static_cast<float>(m.pattern), m.patternScale,
                       m.receiveShadows ? 1.0f : 0.0f, m.unlit ? 1.0f : 0.0f);
    c.valid = known;
}

Camera* Renderer::CurrentCamera() const {
    Camera* best = nullptr;
    for (const Ref<Camera>& ref : cameras_)
        if (Camera* c = ref.Get())
            if (c->IsActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Camera* Renderer::LastCamera() const {
    return lastCamera_.Get();
}

// ---- frame --------------------------------------------------------------------------------

void Renderer::FrameBegin(World& world) {
    overlay_->BeginFrame();
    overlay_->SetScreenSize(ScreenSize());
    debug_.Expire(world.GetTime().unscaledTime);
    if (f3_) SetDebugOverlay(!debugOverlay_);
    if (f12_) SaveF12Screenshot();
    f3_ = f12_ = false;
}

const RenderStats& Renderer::Stats() const {
    GatherIfStale();
    return stats_;
}

const RenderFrame& Renderer::LastFrame() const {
    GatherIfStale();
    return *frame_;
}

void Renderer::GatherIfStale() const {
    // Headless frames are gathered on demand; the cache and frame are the renderer's own
    // state, filled as a window frame would fill them.
    if (frameStale_) const_cast<Renderer*>(this)->Gather();
}

void Renderer::Gather() {
    const auto started = std::chrono::steady_clock::now();
    frameStale_ = false;
    RenderFrame& f = *frame_;
    // The mesh lists are kept through the clearing; the first pass below decides whether
    // they still hold.
    std::array<std::vector<MeshInstance>, kPrimitiveShapeCount> keptMeshes = std::move(f.meshes);
    std::array<std::vector<Mat4>, kPrimitiveShapeCount> keptCasters = std::move(f.casters);
    f.Clear();
    f.meshes = std::move(keptMeshes);
    f.casters = std::move(keptCasters);
    const Vec2 size = ScreenSize();
    f.width = static_cast<int>(size.x);
    f.height = static_cast<int>(size.y);
    f.environment = environment_;

    Camera* camera = CurrentCamera();
    lastCamera_ = camera;
    const size_t overlayQuads = stats_.overlayQuads;  // counted at the last present
    stats_ = {};
    stats_.overlayQuads = overlayQuads;
    if (camera) {
        const Transform& t = camera->GetTransform();
        f.hasCamera = true;
        f.view = camera->ViewMatrix();
        f.projection = camera->ProjectionMatrix(size.x / std::max(size.y, 1.0f));
        const Quat drawnTurn = t.DrawnRotation();
        f.cameraPosition = t.DrawnPosition();
        f.cameraForward = drawnTurn * Axis::Forward;
        f.cameraRight = drawnTurn * Axis::Right;
        f.cameraUp = drawnTurn * Axis::Up;
        f.farPlane = camera->farPlane;
        stats_.camera = camera->GetObject().Name();
    }

    // The first enabled light; without one a default sun from the upper left.
    Light* light = nullptr;
    for (const Ref<Light>& ref : lights_)
        if ((light = ref.Get())) break;
    const RenderFrame defaults;
    if (light) {
        f.lightDirection = Normalized(light->GetTransform().Forward());
        if (IsZero(f.lightDirection)) f.lightDirection = defaults.lightDirection;
        f.lightColor = light->color;
        f.lightIntensity = light->intensity;
        f.ambientColor = light->ambientColor;
        f.ambientIntensity = light->ambientIntensity;
        f.shadows = light->shadows;
        f.shadowStrength = Clamp01(light->shadowStrength);
        f.shadowDistance = std::max(1.0f, light->shadowDistance);
    } else {
        f.lightDirection = defaults.lightDirection;
        f.lightColor = defaults.lightColor;
        f.lightIntensity = defaults.lightIntensity;
        f.ambientColor = defaults.ambientColor;
        f.ambientIntensity = defaults.ambientIntensity;
        f.shadows = defaults.shadows;
        f.shadowStrength = defaults.shadowStrength;
        f.shadowDistance = defaults.shadowDistance;
    }
    if (f.hasCamera && f.shadows) {
        // An orthographic box along the light around the part of the view near the camera,
        // its centre snapped to whole texels so that shadow edges stay still as the camera
        // moves.
        const float radius = f.shadowDistance * 0.6f;
        const Vec3 centre = f.cameraPosition + f.cameraForward * (f.shadowDistance * 0.4f);
        const Vec3 up = std::fabs(f.lightDirection.y) > 0.99f ? Axis::Forward : Axis::Up;
        const Mat4 lightView = glm::lookAtLH(Vec3(0.0f), f.lightDirection, up);
        Vec4 c = lightView * Vec4(centre, 1.0f);
        const float texel = 2.0f * radius / kShadowMapSize;
        c.x = std::floor(c.x / texel) * texel;
        c.y = std::floor(c.y / texel) * texel;
        const float depthRange = std::max(150.0f, f.shadowDistance * 3.0f);
        const Mat4 proj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                          c.z - depthRange, c.z + depthRange);
        f.lightViewProjection = proj * lightView;
        f.shadowTexelMetres = texel;
        f.shadowDepthPerMetre = 0.5f / depthRange;
    }

    // Meshes: those in view for the main pass, casters in the light's box for the shadow map.
    const Mat4 viewProjection = f.projection * f.view;
    Frustum view, lightBox;
    view.Set(viewProjection);
    const bool castShadows = f.hasCamera && f.shadows;
    if (castShadows) lightBox.Set(f.lightViewProjection);
    const size_t meshCount = meshes_.size();
    // The renderers lie scattered on the heap: their drawn bytes are asked for a few slots
    // ahead, so that the reads of many renderers overlap instead of waiting one by one.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < std::min(kAhead, meshCount); ++i) PrefetchLook(*meshCull_[i].renderer);
    // First pass: change detection, culling and the drawn flags of every mesh. The lists of
    // the last frame are kept when every mesh is drawn where it was (same lists, same order):
    // then only the entries of rebuilt meshes are written again, in place.
    bool sameLists = meshListsKept_;
    rebuilt_.clear();
    for (size_t i = 0; i < meshCount; ++i) {
        if (i + kAhead < meshCount) PrefetchLook(*meshCull_[i + kAhead].renderer);
        MeshCull& c = meshCull_[i];
        const MeshRenderer& m = *c.renderer;
        // Only a moved mesh, or one whose fields were written, is built again.
        if (!c.valid || m.moved_ || c.corrected || !SameLook(meshes_[i].look, m.LookBytes())) {
            const uint8_t shape = c.shape;
            Rebuild(i);
            if (c.shape != shape) sameLists = false;
            rebuilt_.push_back(static_cast<uint32_t>(i));
        }
        uint8_t drawn = 0;
        if (c.valid) {
            const bool inView = !f.hasCamera || view.Touches(c.centre, c.radius);
            const bool inShadow =
                castShadows && c.castShadows && lightBox.Touches(c.centre, c.radius);
            if (!inView) ++f.culled;
            drawn = static_cast<uint8_t>((inView ? kInView : 0) | (inShadow ? kInShadow : 0));
        }
        if (drawn != c.drawn) sameLists = false;
        c.drawn = drawn;
    }
    if (sameLists) {
        for (uint32_t i : rebuilt_) {
            const MeshCull& c = meshCull_[i];
            const CachedMesh& e = meshes_[i];
            if (c.drawn & kInView) f.meshes[c.shape][e.viewIndex] = e.instance;
            if (c.drawn & kInShadow) f.casters[c.shape][e.shadowIndex] = e.instance.model;
        }
    } else {
        for (auto& list : f.meshes) list.clear();
        for (auto& list : f.casters) list.clear();
        for (size_t i = 0; i < meshCount; ++i) {
            const MeshCull& c = meshCull_[i];
            if (!c.drawn) continue;
            CachedMesh& e = meshes_[i];
            if (c.drawn & kInView) {
                e.viewIndex = static_cast<uint32_t>(f.meshes[c.shape].size());
                f.meshes[c.shape].push_back(e.instance);
            }
            if (c.drawn & kInShadow) {
                e.shadowIndex = static_cast<uint32_t>(f.casters[c.shape].size());
                f.casters[c.shape].push_back(e.instance.model);
            }
        }
    }
    meshListsKept_ = true;
    // Surface meshes: culled by the sphere around their bounds, like the primitive shapes.
    for (const Surface& surface : surfaces_) {
        const Component* owner = surface.owner.Get();
        if (!owner || surface.mesh->indices.empty()) continue;
        const SurfaceLook& look = *surface.look;
        SurfaceInstance si;
        MeshInstance& inst = si.instance;
        inst.model = owner->GetTransform().DrawnLocalToWorld();
        const glm::mat3 linear(inst.model);
        inst.scale = Vec4(1.0f, 1.0f, 1.0f, 0.0f);  // patterns laid out in object space
        const Vec3 localCentre = (surface.mesh->boundsMin + surface.mesh->boundsMax) * 0.5f;
        const Vec3 centre = Vec3(inst.model * Vec4(localCentre, 1.0f));
        const float radius = Length(surface.mesh->boundsMax - localCentre) *
                             std::max(glm::length(linear[0]),
                                      std::max(glm::length(linear[1]), glm::length(linear[2])));
        si.inView = !f.hasCamera || view.Touches(centre, radius);
        si.inShadow = castShadows && look.castShadows && lightBox.Touches(centre, radius);
        if (!si.inView) ++f.culled;
        if (!si.inView && !si.inShadow) continue;
        const glm::mat3 normal = glm::inverseTranspose(linear);
        inst.normal[0] = Vec4(normal[0], 0.0f);
        inst.normal[1] = Vec4(normal[1], 0.0f);
        inst.normal[2] = Vec4(normal[2], 0.0f);
        inst.color = look.color;
        inst.patternColor = look.patternColor;
        inst.params = Vec4(static_cast<float>(look.pattern), look.patternScale,
                           look.receiveShadows ? 1.0f : 0.0f, 0.0f);
        si.mesh = surface.mesh;
        f.surfaces.push_back(std::move(si));
    }
    stats_.meshes = f.MeshCount();
    stats_.culled = f.culled;
    stats_.casters = f.CasterCount();

    for (const Ref<WaterSurface>& ref : waters_)
        if (const WaterSurface* w = ref.Get())
            f.waters.push_back({w->GetTransform().DrawnLocalToWorld(), w->size, w->shallowColor,
                                w->deepColor, w->shoreWidth, w->waveHeight, w->waveLength,
                                w->waveSpeed, static_cast<float>(w->GetWorld().GetTime().time)});

    for (const Ref<ParticleSystem>& ref : particles_) {
        const ParticleSystem* p = ref.Get();
        if (!p) continue;
        std::vector<ParticleInstance>& out = p->additive ? f.additiveParticles : f.particles;
        for (const ParticleSystem::Particle& particle : p->Particles())
            out.push_back({Vec4(particle.position, p->SizeOf(particle)), p->ColorOf(particle)});
    }
    stats_.particles = f.particles.size() + f.additiveParticles.size();
    // Alpha-blended billboards are drawn far to near so that nearer smoke covers farther.
    if (f.hasCamera && f.particles.size() > 1) {
        const Vec3 eye = f.cameraPosition;
        std::sort(f.particles.begin(), f.particles.end(),
                  [&](const ParticleInstance& a, const ParticleInstance& b) {
                      return SqrLength(Vec3(a.positionSize) - eye) >
                             SqrLength(Vec3(b.positionSize) - eye);
                  });
    }

    if (debugOverlay_) {
        f.lines = &debug_.Lines();
        stats_.lines = debug_.Lines().size();
    }
    stats_.gatherMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
            .count();
}

void Renderer::Render(World& world) {
    (void)world;
    if (skipFrames_) return;
    if (!gl_) {
        // Nothing is drawn: the camera of the frame is noted, the rest waits until asked.
        lastCamera_ = CurrentCamera();
        frameStale_ = true;
        return;
    }
    Gather();
    {
        gl_->DrawScene(*frame_);
        stats_.drawCalls = gl_->DrawCalls();
    }
}

void Renderer::QueueDebugText(World& world) {
    const double ms = world.GetTime().unscaledDeltaTime * 1000.0;
    frameMs_ = frameMs_ <= 0 ? ms : frameMs_ * 0.9 + ms * 0.1;
    char text[512];
    std::snprintf(text, sizeof(text),
                  "%s\nframe %.2f ms   game time %.2f s\ncamera: %s\nmeshes %zu  particles %zu  "
                  "lines %zu  draw calls %d\nscene \"%s\"   F3 overlay  F11 fullscreen  F12 "
                  "screenshot",
                  driver_.c_str(), frameMs_, world.GetTime().time,
                  stats_.camera.empty() ? "(none)" : stats_.camera.c_str(), stats_.meshes,
                  stats_.particles, stats_.lines, stats_.drawCalls, world.SceneName().c_str());
    // Text as little quads from the built-in vector font, drawn twice the font's size.
    textBuffer_.resize(64 * 1024);
    char* vertices = textBuffer_.data();
    unsigned char white[4] = {255, 255, 255, 255};
    const int quads =
        stb_easy_font_print(0, 0, text, white, vertices, static_cast<int>(textBuffer_.size()));
    const float scale = 2.0f, x0 = 12.0f, y0 = 12.0f;
    const float width = static_cast<float>(stb_easy_font_width(text)) * scale;
    const float height = static_cast<float>(stb_easy_font_height(text)) * scale;
    overlay_->DrawQuad({x0 - 8, y0 - 8, width + 16, height + 12}, {0.05f, 0.07f, 0.1f, 0.6f});
    for (int q = 0; q < quads; ++q) {
        const float* v = reinterpret_cast<const float*>(vertices + q * 64);
        // Each quad is four vertices of 16 bytes: x, y, z, colour.
        const float qx = v[0], qy = v[1], qx1 = v[8], qy1 = v[9];
        overlay_->DrawQuad(
            {x0 + qx * scale, y0 + qy * scale, (qx1 - qx) * scale, (qy1 - qy) * scale},
            {1, 1, 1, 0.95f});
    }
}

void Renderer::Present(World& world) {
    if (skipFrames_) return;
    if (debugOverlay_) {
        GatherIfStale();
        QueueDebugText(world);
    }
    stats_.overlayQuads = overlay_->Quads().size();
    if (!gl_) {
        captureNext_ = false;
        return;
    }
    gl_->DrawOverlay(overlay_->Quads(), frame_->width, frame_->height);
    stats_.drawCalls = gl_->DrawCalls();
    if (captureNext_ || !screenshotPath_.empty()) {
        gl_->ReadPixels(frame_->width, frame_->height, captured_);
        captureNext_ = false;
    }
    if (!screenshotPath_.empty()) {
        std::string error;
        if (captured_.WritePng(screenshotPath_, error)) {
            lastScreenshot_ = screenshotPath_;
            Log::Info("[Renderer] screenshot written to ", screenshotPath_);
        } else {
            Log::Error("[Renderer] ", error);
        }
        screenshotPath_.clear();
    }
    window_->SwapBuffers();
}

bool Renderer::RequestScreenshot(std::string path) {
    if (!gl_) {
        Log::Error("[Renderer] cannot take a screenshot: nothing is drawn without a window");
        return false;
    }
    screenshotPath_ = std::move(path);
    return true;
}

void Renderer::SaveF12Screenshot() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    RequestScreenshot(screenshotDir_ + "/screenshot-" + stamp + "-" +
                      std::to_string(++screenshotCounter_) + ".png");
}

}  // namespace Engine
