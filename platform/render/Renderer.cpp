/*
 * Turns the attached components into one RenderFrame per frame and has the GL backend draw it, or
 * keeps it as data when there is no backend. Each frame runs FrameBegin, then Render, then
 * Present: key presses are acted on, the scene is gathered and drawn, then the overlay goes on top
 * and the buffers are swapped. Without a backend, Render only marks the frame stale, and the first
 * reader of the stats or the frame triggers the gathering. The frame, the stats and the scratch
 * lists are members reused from one frame to the next.
 */
#include "platform/render/Renderer.h"

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/GlBackend.h"
#include "platform/render/Light.h"
#include "platform/render/MeshGather.h"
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

// Removing the first match is enough because AddOnce admits no duplicates. The erase keeps the
// order of the rest, which decides the light used and breaks ties between cameras. An item that is
// not listed is ignored.
template <class T>
void Remove(std::vector<Ref<T>>& list, T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == item) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// A second Attach of the same component changes nothing, so one Detach is enough to take it out.
// New entries go to the end, keeping the list in order of attachment.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
    for (const Ref<T>& r : list)
        if (r.Get() == item) return;
    list.emplace_back(item);
}

}  // namespace

Renderer::Renderer(Window* window, std::string screenshotDir)
    : window_(window),
      screenshotDir_(std::move(screenshotDir)),
      frame_(std::make_unique<RenderFrame>()),
      meshes_(std::make_unique<MeshGather>()) {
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
            // A held key sends repeats, which would otherwise flip the overlay back and forth
            // while F3 is down.
            if (e.type != SDL_KEYDOWN || e.key.repeat) return;
            // The handler only raises flags; FrameBegin acts on them and lowers them, so a key
            // never changes the renderer in the middle of a frame.
            if (e.key.keysym.sym == SDLK_F3) f3_ = true;
            if (e.key.keysym.sym == SDLK_F12) f12_ = true;
        });
    }
    // Created after the backend because it takes the backend's pointer, which is null when there
    // is no window or when creation failed.
    overlay_ = std::make_unique<OverlayQueue>(gl_.get());
    overlay_->SetScreenSize(ScreenSize());
    overlay_->SetShown(window_ != nullptr);  // without a window nothing is presented
}

Renderer::~Renderer() {
    // The listener captures this, so it must be gone before the renderer is.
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

// The result is positive on both axes: with no window, or one reporting a zero side, the fixed
// size stands in, so aspect ratios can still be computed.
Vec2 Renderer::ScreenSize() const {
    if (window_) {
        const Vec2 size = window_->PixelSize();
        if (size.x > 0 && size.y > 0) return size;
    }
    return {1280, 720};
}

// Both switches must change together: debugOverlay_ decides whether the frame gets lines and text,
// while debug_ holds its own enabled state.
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

// Returns the id that RemoveSurface needs, or 0 when mesh or look is null. The look is kept as a
// bare pointer and read again at each gathering, so edits to it show up by themselves, but it must
// outlive the entry. The mesh is shared. Repeated calls for one owner add separate entries, each
// with its own id.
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
    meshes_->Attach(mesh);
}
void Renderer::Detach(MeshRenderer& mesh) {
    meshes_->Detach(mesh);
}
void Renderer::Changed(MeshRenderer& mesh) {
    meshes_->Queue(mesh);
}

// The enabled camera with the greatest depth wins. The comparison is strict, so on a tie the one
// attached earlier stays: depths 0, 5, 5 give the second camera. Null when no camera is enabled.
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
    // Expiry follows unscaled time, which is also the clock behind the overlay's frame time.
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

// Only the windowless path of Render sets frameStale_, so with a backend this does nothing.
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
    // The stats are reset below, but this count comes from Present, not from gathering, and a
    // gathering on demand can run after Present. It is carried across the reset.
    const size_t overlayQuads = stats_.overlayQuads;    // counted at the last present
    std::string cameraName = std::move(stats_.camera);  // its storage is kept
    cameraName.clear();
    stats_ = {};
    stats_.overlayQuads = overlayQuads;
    stats_.camera = std::move(cameraName);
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
        stats_.camera.assign(camera->GetObject().Name());
    }

    // The first enabled light; without one a default sun from the upper left.
    Light* light = nullptr;
    // The assignment sits inside the condition, so references that no longer resolve are passed
    // over, and light ends as null if none does.
    for (const Ref<Light>& ref : lights_)
        if ((light = ref.Get())) break;
    // A fresh frame supplies the default light from the member initialisers. The reused frame
    // cannot, since Clear leaves its light fields as the last gathering set them.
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
        // The floor of 1 metre keeps the box radius and the texel width above zero; the snapping
        // below divides by the texel width.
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
        // With a shadow distance of 40 the centre lies 16 m ahead and the radius is 24 m, so along
        // the view the box reaches from 8 m behind the camera to 40 m in front.
        const Vec3 centre = f.cameraPosition + f.cameraForward * (f.shadowDistance * 0.4f);
        // An up vector nearly parallel to the light would leave the view matrix without a defined
        // sideways axis, so a steep light uses Forward instead.
        const Vec3 up = std::fabs(f.lightDirection.y) > 0.99f ? Axis::Forward : Axis::Up;
        // Looking from the origin rather than from the centre makes this matrix depend on the
        // light's direction alone. The texel grid therefore stays fixed in the world while the
        // camera moves.
        const Mat4 lightView = glm::lookAtLH(Vec3(0.0f), f.lightDirection, up);
        Vec4 c = lightView * Vec4(centre, 1.0f);
        // For a radius of 24 m this is 48 / 2048 = 0.0234375 m. A centre at x = 1.0 is 42.67
        // texels along, so it snaps down to 42 texels, 0.984375 m.
        const float texel = 2.0f * radius / kShadowMapSize;
        c.x = std::floor(c.x / texel) * texel;
        c.y = std::floor(c.y / texel) * texel;
        // The box extends this far both ways along the light, at least 150 m, so that tall or
        // distant casters between the light and the visible area still fall inside it.
        const float depthRange = std::max(150.0f, f.shadowDistance * 3.0f);
        const Mat4 proj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                          c.z - depthRange, c.z + depthRange);
        f.lightViewProjection = proj * lightView;
        f.shadowTexelMetres = texel;
        // The box is twice depthRange deep and maps to a depth of 0..1, so one metre is 1 / (2 *
        // depthRange): 1/300 for a range of 150.
        f.shadowDepthPerMetre = 0.5f / depthRange;
    }

    // Meshes: those in view for the main pass, casters in the light's box for the shadow map.
    const Frustum view(f.projection * f.view);
    const bool castShadows = f.hasCamera && f.shadows;
    // The default Frustum is a placeholder; it is not tested, because castShadows guards its uses
    // below.
    const Frustum lightBox = castShadows ? Frustum(f.lightViewProjection) : Frustum();
    meshes_->Gather(f, f.hasCamera ? &view : nullptr, castShadows ? &lightBox : nullptr);
    // Surface meshes: culled by the sphere around their bounds, like the primitive shapes.
    for (const Surface& surface : surfaces_) {
        const Component* owner = surface.owner.Get();
        // An entry whose owner no longer resolves is skipped but stays in the list until
        // RemoveSurface is called with its id.
        if (!owner || surface.mesh->indices.empty()) continue;
        const SurfaceLook& look = *surface.look;
        SurfaceInstance si;
        MeshInstance& inst = si.instance;
        inst.model = owner->GetTransform().DrawnLocalToWorld();
        const glm::mat3 linear(inst.model);
        inst.scale = Vec4(1.0f, 1.0f, 1.0f, 0.0f);  // patterns laid out in object space
        const Vec3 localCentre = (surface.mesh->boundsMin + surface.mesh->boundsMax) * 0.5f;
        const Vec3 centre = Vec3(inst.model * Vec4(localCentre, 1.0f));
        // Half the diagonal of the bounds times the largest axis scale, so the sphere encloses the
        // mesh under uneven scaling too. Bounds of 2 x 2 x 2 scaled by (1, 3, 1) give 1.732 * 3 =
        // 5.196.
        const float radius = Length(surface.mesh->boundsMax - localCentre) *
                             std::max(glm::length(linear[0]),
                                      std::max(glm::length(linear[1]), glm::length(linear[2])));
        // Without a camera every surface counts as in view. The frustum is then not consulted, as
        // its matrices may be left from an earlier frame.
        si.inView = !f.hasCamera || view.Touches(centre, radius);
        si.inShadow = castShadows && look.castShadows && lightBox.Touches(centre, radius);
        // Counts what the main pass leaves out, so a surface kept only for its shadow is counted
        // here as well.
        if (!si.inView) ++f.culled;
        if (!si.inView && !si.inShadow) continue;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scaling: a
        // scale of (2, 1, 1) multiplies a normal's x by 0.5. It is worked out only for surfaces
        // that passed culling.
        const glm::mat3 normal = glm::inverseTranspose(linear);
        inst.normal[0] = Vec4(normal[0], 0.0f);
        inst.normal[1] = Vec4(normal[1], 0.0f);
        inst.normal[2] = Vec4(normal[2], 0.0f);
        inst.color = look.color;
        inst.patternColor = look.patternColor;
        inst.params = Vec4(static_cast<float>(look.pattern), look.patternScale,
                           look.receiveShadows ? 1.0f : 0.0f, 0.0f);
        // Sharing ownership keeps the mesh alive until the frame is next cleared, even if the
        // surface is removed in the meantime.
        si.mesh = surface.mesh;
        f.surfaces.push_back(std::move(si));
    }
    stats_.meshes = f.MeshCount();
    stats_.culled = f.culled;
    stats_.casters = f.CasterCount();

    // The values fill WaterInstance by position, so their order must follow the struct's members.
    for (const Ref<WaterSurface>& ref : waters_)
        if (const WaterSurface* w = ref.Get())
            f.waters.push_back({w->GetTransform().DrawnLocalToWorld(), w->size, w->shallowColor,
                                w->deepColor, w->shoreWidth, w->waveHeight, w->waveLength,
                                w->waveSpeed, static_cast<float>(w->GetWorld().GetTime().time)});

    for (const Ref<ParticleSystem>& ref : particles_) {
        const ParticleSystem* p = ref.Get();
        if (!p) continue;
        // Additive particles are kept apart because adding light gives the same result in any
        // order; only the blended list needs the sort below.
        std::vector<ParticleInstance>& out = p->additive ? f.additiveParticles : f.particles;
        for (const ParticleSystem::Particle& particle : p->Particles())
            out.push_back({Vec4(particle.position, p->SizeOf(particle)), p->ColorOf(particle)});
    }
    stats_.particles = f.particles.size() + f.additiveParticles.size();
    // Alpha-blended billboards are drawn far to near so that nearer smoke covers farther.
    if (f.hasCamera && f.particles.size() > 1) {
        const Vec3 eye = f.cameraPosition;
        // Sorted by integer keys computed once each: the square distance's bits (which order
        // like the distance, as it is never negative) inverted so the farthest comes first,
        // then the particle's place, so that equal distances keep a fixed order.
        particleOrder_.clear();
        for (size_t i = 0; i < f.particles.size(); ++i) {
            // The square root is not needed, since squares of distances sort the same way as the
            // distances.
            const float d = SqrLength(Vec3(f.particles[i].positionSize) - eye);
            uint32_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            // Squared distances 4 and 9 have the bits 0x40800000 and 0x41100000; inverted they
            // become 0xBF7FFFFF and 0xBEEFFFFF, so the 9 sorts first. The low half holds the
            // index, which must fit 32 bits.
            particleOrder_.push_back((static_cast<uint64_t>(~bits) << 32) | i);
        }
        std::sort(particleOrder_.begin(), particleOrder_.end());
        sortedParticles_.clear();
        // Narrowing the key to 32 bits drops the distance and leaves the particle's index.
        for (uint64_t key : particleOrder_)
            sortedParticles_.push_back(f.particles[static_cast<uint32_t>(key)]);
        // Swapping instead of copying leaves both lists their storage for later frames.
        f.particles.swap(sortedParticles_);
    }

    if (debugOverlay_) {
        // The frame points at the live list instead of copying it, so it sees later changes to the
        // debug lines until Clear resets the pointer.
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
        // Read after drawing because Gather has just reset the stats; Present reads it again once
        // the overlay is drawn.
        stats_.drawCalls = gl_->DrawCalls();
    }
}

void Renderer::QueueDebugText(World& world) {
    const double ms = world.GetTime().unscaledDeltaTime * 1000.0;
    // A running average, so the figure stays readable: each frame contributes a tenth. After an
    // average of 16 ms, a single frame of 36 ms shows 14.4 + 3.6 = 18 ms. The first frame is taken
    // as it is.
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
    // The backing panel is queued ahead of the letters so that they come after it, with a margin
    // of 8 pixels at the left and top.
    overlay_->DrawQuad({x0 - 8, y0 - 8, width + 16, height + 12}, {0.05f, 0.07f, 0.1f, 0.6f});
    for (int q = 0; q < quads; ++q) {
        // Floats 8 and 9 are x and y of the third vertex, the corner opposite the first, so two
        // vertices are enough to recover the rectangle.
        const float* v = reinterpret_cast<const float*>(vertices + q * 64);
        // Each quad is four vertices of 16 bytes: x, y, z, colour.
        const float qx = v[0], qy = v[1], qx1 = v[8], qy1 = v[9];
        overlay_->DrawQuad(
            {x0 + qx * scale, y0 + qy * scale, (qx1 - qx) * scale, (qy1 - qy) * scale},
            {1, 1, 1, 0.95f});
    }
}

void Renderer::Present(World& world) {
    // A requested capture or screenshot is not lost here; it waits for the next frame that is
    // presented.
    if (skipFrames_) return;
    if (debugOverlay_) {
        // Without a backend Render has gathered nothing, and the text would otherwise show the
        // stats of an earlier frame.
        GatherIfStale();
        QueueDebugText(world);
    }
    // Counted after the debug text is queued, so its quads are included.
    stats_.overlayQuads = overlay_->Quads().size();
    if (!gl_) {
        captureNext_ = false;
        return;
    }
    // Uses the size stored at gathering, so overlay and scene agree even if the window has been
    // resized since.
    gl_->DrawOverlay(overlay_->Quads(), frame_->width, frame_->height);
    stats_.drawCalls = gl_->DrawCalls();
    if (captureNext_ || !screenshotPath_.empty()) {
        // The pixels must be read before SwapBuffers, after which the back buffer's contents are
        // undefined. One read serves both a capture and a screenshot requested for the same frame.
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
        // Cleared after a failed write too, so the error is logged once instead of on every frame.
        screenshotPath_.clear();
    }
    window_->SwapBuffers();
}

// Only stores the path; Present writes the file, so true means accepted, not written. A second
// request before then replaces the first.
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
    // The stamp resolves only to seconds, so the counter keeps apart shots taken within the same
    // one.
    RequestScreenshot(screenshotDir_ + "/screenshot-" + stamp + "-" +
                      std::to_string(++screenshotCounter_) + ".png");
}

}  // namespace Engine
