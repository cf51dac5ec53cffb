#include "app/Facilities.h"

#include <memory>

#include "app/GameModules.h"
#include "platform/ads/MobileAds.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/assets/AppSettings.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/input/BrowserTilt.h"
#include "platform/input/InputService.h"
#include "platform/input/SdlInput.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RegisterPhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/store/Store.h"
#include "platform/terrain/TerrainTypes.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/window/Window.h"

using namespace Engine;

namespace {

// Feeds the physics debug draw (every collider's outline) into the renderer's debug lines
// while the debug overlay is on. It runs in the animation hook, after the physics steps and
// before drawing.
class PhysicsDebugDraw final : public Subsystem {
public:
    void Animate(World& world) override {
        Renderer* renderer = world.GetSubsystem<Renderer>();
        const PhysicsWorld* physics = PhysicsWorld::Of(world);
        if (!renderer || !physics || !renderer->DebugOverlay()) return;
        DebugLines& lines = renderer->Debug();
        physics->DrawDebugLines(
            [&](const Vec3& from, const Vec3& to, const Color& c) { lines.Add(from, to, c); });
    }
};

}  // namespace

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterTerrainTypes();
    RegisterNavigationTypes();
    RegisterAnimationTypes();
    RegisterAnimationLoaders();  // clips and controllers from JSON
    RegisterGameModules();  // the game's sounds, component types, settings keys, scenes and bots
}

// Subsystems run their frame hooks in the order they are added and are torn down in
// reverse: the window comes first (its events reach every later facility in the same frame)
// and the renderer last (it draws what the others moved).
bool InstallFacilities(World& world, const AppOptions& options, const std::string& dataDir,
                       Facilities& out, std::string& error) {
    out = Facilities{};
    // ---- window (first: it pumps the events of the frame) ----
    Window* window = nullptr;
    if (!options.headless) {
        std::string why;
        WindowSettings settings;
        if (options.windowWidth > 0 && options.windowHeight > 0) {
            // A chosen size is in pixels: the drawable (and a screenshot) is exactly that big.
            settings.width = options.windowWidth;
            settings.height = options.windowHeight;
            settings.highDpi = false;
        }
        if (auto opened = Window::Open(settings, why)) {
            window = world.AddSubsystem(std::move(opened));
            out.window = window;
            const Vec2 size = window->PixelSize();
            if (options.windowWidth > 0 && (size.x != static_cast<float>(settings.width) ||
                                            size.y != static_cast<float>(settings.height)))
                Log::Warning("[App] the window opened at ", size.x, "x", size.y, " pixels, not ",
                             settings.width, "x", settings.height, " (the display's limit)");
        } else {
            Log::Info("[App] no window (", why, "): running the headless simulation");
        }
    }

    // ---- input and user interface ----
    out.input = world.AddSubsystem(std::make_unique<InputService>());
    if (window) world.AddSubsystem(std::make_unique<SdlInput>(*out.input, *window));
#ifdef __EMSCRIPTEN__
    world.AddSubsystem(std::make_unique<BrowserTilt>(*out.input));  // the phone's motion sensor
#endif
    UiSystem* ui = world.AddSubsystem(std::make_unique<UiSystem>(out.input, nullptr));
    out.ui = ui;

    // ---- physics ----
    // The game's layer names and collision matrix, before the world that starts from them.
    if (!PhysicsLayers::LoadProject(AssetRegistry::FileFor("project.json"), error)) return false;
    world.AddSubsystem(std::make_unique<PhysicsWorld>());

    // ---- assets and store ----
    Settings settings;
    if (!Settings::Load(options.settingsFile, settings, error)) return false;
    world.AddSubsystem(std::make_unique<AppSettings>(std::move(settings)));
    world.AddSubsystem(Store::Open(Store::FileIn(dataDir)));
    // Scenes from assets/scenes/NAME.json, templates and data assets; layers by name.
    Resources::Install(world).SetLayerNames(&PhysicsLayers::NameToLayer);

    // ---- navigation: meshes built (or read baked, next to the scene files) when a scene
    // loads; agents move after the frame steps, before animation ----
    world.AddSubsystem(std::make_unique<NavigationSystem>(AssetRegistry::FileFor("scenes")));

    // ---- audio ----
    // A device only with a window; headless runs keep the same playback state silently.
    world.AddSubsystem(std::make_unique<AudioSystem>(window ? AudioSystem::Output::Device
                                                            : AudioSystem::Output::Silent));

    // ---- animation ----
    world.AddSubsystem(std::make_unique<AnimationSystem>());

    // ---- the offline ads SDK: its events before the frame steps, its creatives drawn over
    // the interface, before the renderer presents ----
    world.AddSubsystem(std::make_unique<MobileAds>());
    // ---- rendering (last: it draws what the others moved) ----
    out.renderer = world.AddSubsystem(std::make_unique<Renderer>(window, dataDir));
    ui->SetOverlay(&out.renderer->Overlay());  // the UI draws into the renderer's overlay
    world.AddSubsystem(std::make_unique<PhysicsDebugDraw>());
    return true;
}
