// The renderer subsystem. Each frame its Render hook gathers the scene (the current camera,
// the light, the visible mesh renderers, the particles and, with the debug overlay on, the
// debug lines) and draws it; its Present hook draws the Overlay2D quads queued by the GUI
// pass, writes a requested screenshot and swaps the window. Headless (no window) it gathers
// the same frame without drawing, so cameras, visibility and particles can be checked.
//
// Components attach themselves while enabled, so install the renderer before creating
// objects. F3 switches the debug overlay, F12 saves a screenshot into the data folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Environment.h"
#include "platform/render/Image.h"
#include "platform/render/Overlay2D.h"

namespace Engine {

class Camera;
class Component;
class Light;
class MeshGather;
class MeshRenderer;
class ParticleSystem;
class WaterSurface;
class Window;
class OverlayQueue;
class GlBackend;
struct ParticleInstance;
struct RenderFrame;
struct SurfaceLook;
struct SurfaceMesh;

/// Counts of the last frame gathered.
struct RenderStats {
    size_t meshes = 0;     // mesh renderers drawn (in the camera's view)
    size_t culled = 0;     // enabled mesh renderers outside the view
    size_t casters = 0;    // mesh renderers drawn into the shadow map
    size_t particles = 0;  // particle billboards drawn
    size_t lines = 0;      // debug lines drawn
    size_t overlayQuads = 0;
    int drawCalls = 0;              // 0 when headless
    std::string camera;             // name of the camera's object, empty without a camera
    double gatherMicroseconds = 0;  // time the gathering took (not the drawing)
};

class Renderer : public Subsystem {
public:
    /// Draws into `window` (which must outlive the renderer), or headless when it is null.
    /// `screenshotDir` is where F12 saves pictures. When the window's graphics cannot be set
    /// up the renderer logs why and runs headless.
    explicit Renderer(Window* window, std::string screenshotDir = ".");
    ~Renderer() override;

    void FrameBegin(World& world) override;
    void Render(World& world) override;
    void Present(World& world) override;

    /// True when frames are really drawn (a window with a working OpenGL context).
    bool Drawing() const;
    /// While on, frames are stepped but not drawn or shown: a screenshot run skips ahead to
    /// the moment it wants at the speed of a headless run.
    void SetSkipFrames(bool on) { skipFrames_ = on; }
    Window* GetWindow() const { return window_; }
    /// Version and renderer strings of the OpenGL driver, or "headless".
    const std::string& DriverName() const { return driver_; }

    /// The user-interface drawing surface; quads queued by the GUI pass show this frame.
    Overlay2D& Overlay();
    DebugLines& Debug() { return debug_; }
    Environment& GetEnvironment() { return environment_; }

    bool DebugOverlay() const { return debugOverlay_; }
    /// Switches the debug overlay (lines, frame statistics) on or off.
    void SetDebugOverlay(bool on);

    /// The camera that draws now: highest depth among the enabled cameras on active objects,
    /// the first enabled on equal depth; null when there is none.
    Camera* CurrentCamera() const;
    /// The camera that drew the last frame, or null.
    Camera* LastCamera() const;
    /// Headless nothing is drawn, so a frame is gathered only when these are asked for
    /// (from the scene as it is then); with a window every frame is gathered as it is drawn.
    const RenderStats& Stats() const;
    /// The frame gathered last (for tests and tools).
    const RenderFrame& LastFrame() const;
    /// Size of the drawable in pixels (1280 x 720 headless).
    Vec2 ScreenSize() const;

    /// Keeps the pixels of the next presented frame (see Captured); needs Drawing().
    void CaptureNextFrame() { captureNext_ = true; }
    /// The last captured frame (empty before any capture).
    const Image& Captured() const { return captured_; }
    /// Writes the next presented frame to a PNG file. Returns false at once when nothing is
    /// drawn; a failure to write is logged.
    bool RequestScreenshot(std::string path);
    /// Path of the screenshot written last, empty before the first.
    const std::string& LastScreenshot() const { return lastScreenshot_; }

    // ---- called by the components as they are enabled and disabled ----
    void Attach(Camera& camera);
    void Detach(Camera& camera);
    void Attach(MeshRenderer& mesh);
    void Detach(MeshRenderer& mesh);
    /// The mesh moved or its drawn fields were written: built again in the next gather.
    void Changed(MeshRenderer& mesh);
    void Attach(Light& light);
    void Detach(Light& light);
    void Attach(ParticleSystem& particles);
    void Detach(ParticleSystem& particles);
    void Attach(WaterSurface& water);
    void Detach(WaterSurface& water);
    /// Draws `mesh` at `owner`'s object with `look` (which must stay valid until
    /// RemoveSurface) while the owner is registered; returns the id RemoveSurface takes.
    int AddSurface(Component& owner, std::shared_ptr<const SurfaceMesh> mesh,
                   const SurfaceLook* look);
    void RemoveSurface(int id);

private:
    void Gather();
    void GatherIfStale() const;
    void QueueDebugText(World& world);
    void SaveF12Screenshot();

    Window* window_;
    std::string screenshotDir_;
    std::string driver_ = "headless";
    std::unique_ptr<GlBackend> gl_;
    std::unique_ptr<OverlayQueue> overlay_;
    std::unique_ptr<RenderFrame> frame_;
    DebugLines debug_;
    Environment environment_;
    bool skipFrames_ = false;
    bool debugOverlay_ = false;
    int listener_ = 0;
    bool f3_ = false, f12_ = false;

    std::vector<Ref<Camera>> cameras_;  // in the order they were enabled
    std::unique_ptr<MeshGather> meshes_;
    bool frameStale_ = false;  // headless: a frame went by without being gathered
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<ParticleSystem>> particles_;
    std::vector<uint64_t> particleOrder_;            // sort keys of the blended particles
    std::vector<ParticleInstance> sortedParticles_;  // swapped with the frame's list
    std::vector<Ref<WaterSurface>> waters_;
    struct Surface {
        int id = 0;
        Ref<Component> owner;
        std::shared_ptr<const SurfaceMesh> mesh;
        const SurfaceLook* look = nullptr;
    };
    std::vector<Surface> surfaces_;
    int nextSurfaceId_ = 1;
    Ref<Camera> lastCamera_;
    RenderStats stats_;

    bool captureNext_ = false;
    Image captured_;
    std::string screenshotPath_;
    std::string lastScreenshot_;
    int screenshotCounter_ = 0;
    double frameMs_ = 0;            // smoothed real frame time for the overlay
    std::vector<char> textBuffer_;  // vertices of the overlay's text
};

}  // namespace Engine
