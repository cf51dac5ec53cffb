// Frames drawn with OpenGL (under Xvfb and Mesa's software driver in CI) and checked by their
// pixels: lighting, shadows, overlay quads, camera hand-over, hiding, screenshots, water, and the
// shaders in both GLSL dialects.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/GlBackend.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "platform/render/WaterSurface.h"
#include "platform/window/Window.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

// Draws one overlay quad in the GUI pass.
class QuadDrawer : public Behaviour {
    SW_COMPONENT(QuadDrawer, Behaviour)
public:
    PixelRect rect{10, 10, 40, 30};
    Color color{1, 0, 1, 1};
    float rotation = 0.0f;  // degrees clockwise
    void OnGui() override {
        Renderer* r = GetWorld().GetSubsystem<Renderer>();
        if (!r) return;
        // Zero goes to the plain quad call, so the lighting test covers DrawQuad and the rotation
        // test covers DrawRotatedQuad.
        if (rotation != 0.0f)
            r->Overlay().DrawRotatedQuad(rect, rotation, color);
        else
            r->Overlay().DrawQuad(rect, color);
    }
};
SW_REFLECT(QuadDrawer) {}

namespace {

struct Rgb {
    int r, g, b;
    // The weights add up to 1000, so grey keeps its value and the result stays within 0 to 255.
    // Pure green gives 255 * 587 / 1000 = 149 and pure blue 29, rounded down.
    int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

// Each test gets its own window and renderer as subsystems of the base fixture's world. Tests
// build a scene with the Make helpers, run frames, then compare pixels by rough brightness or
// dominant channel where shading is involved, and exactly for overlay quads.
class GlRenderTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        SW_REQUIRE_DEVICE(Window::DisplayNamed(), "no display");
        WindowSettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.resizable = false;
        // Tests read fixed pixels such as (160, 120) as the centre, so the drawable has to be 320
        // by 240 pixels and not a multiple of the window's size in points.
        settings.highDpi = false;
        settings.vsync = false;
        std::string error;
        auto w = Window::Open(settings, error);
        ASSERT_TRUE(w) << error;
        // The world takes ownership and the fixture keeps a plain pointer. The window goes in
        // first because the renderer is built on it.
        window = world->AddSubsystem(std::move(w));
        renderer = world->AddSubsystem(std::make_unique<Renderer>(window, shots.Path()));
        ASSERT_TRUE(renderer->Drawing());
    }

    Camera* MakeCamera(const std::string& name, Vec3 position, Vec3 lookAt, float depth = 0) {
        Object* o = Make(name);
        o->GetTransform().SetPosition(position);
        o->GetTransform().LookAt(lookAt);
        auto* c = o->AddComponent<Camera>();
        // Of several enabled cameras, the one with the greater depth provides the picture seen in
        // the capture.
        c->depth = depth;
        return c;
    }

    MeshRenderer* MakeShape(const std::string& name, PrimitiveShape shape, Vec3 position, Vec3 size,
                            Color color) {
        Object* o = Make(name);
        o->GetTransform().SetPosition(position);
        // The shapes are scaled from unit size: a box of size 1 at y = 0.5 has its top at y = 1
        // and its near side at z = -0.5.
        o->GetTransform().SetLocalScale(size);
        auto* m = o->AddComponent<MeshRenderer>();
        m->shape = shape;
        m->color = color;
        return m;
    }

    // The capture has to be requested before the frame that fills it. The result is a reference to
    // an image kept by the renderer, so read the pixels you need before calling Draw again.
    const Image& Draw() {
        renderer->CaptureNextFrame();
        Frames(1);
        return renderer->Captured();
    }

    // Row 0 is the top of the screen, as for overlay rectangles. Fractions are cut off and alpha
    // is dropped.
    static Rgb At(const Image& img, Vec2 p) {
        uint8_t px[4];
        img.Pixel(static_cast<int>(p.x), static_cast<int>(p.y), px);
        return {px[0], px[1], px[2]};
    }

    // Reads whatever was drawn at the projected point, so the point must be on screen,
    // unobstructed, and cam must be the camera that drew the frame.
    Rgb AtWorld(const Image& img, const Camera& cam, Vec3 world) {
        const Vec3 s = cam.WorldToScreenPoint(world, renderer->ScreenSize());
        return At(img, {s.x, s.y});
    }

    static void PushKey(SDL_Keycode key) {
        // Zeroed so that the fields left unset, such as the repeat flag, read as a fresh key
        // press. SDL copies the event into its queue, where it waits for the next frame.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    Testing::TempDir shots;  // the data folder F12 writes into
    Window* window = nullptr;
    Renderer* renderer = nullptr;
};

TEST_F(GlRenderTest, LitBoxOnAPlaneWithShadowAndAnOverlayQuad) {
    MakeShape("Ground", PrimitiveShape::Plane, {0, 0, 0}, {20, 1, 20}, {0.7f, 0.7f, 0.7f, 1});
    MakeShape("Box", PrimitiveShape::Box, {0, 0.5f, 0}, {1, 1, 1}, {0.8f, 0.35f, 0.2f, 1});
    Object* sun = Make("Sun");
    sun->GetTransform().SetLocalEulerAngles({55, 100, 0});  // shadow falls toward +X
    sun->AddComponent<Light>();
    Camera* cam = MakeCamera("Cam", {0, 4, -5}, {0, 0.3f, 0});
    Make("Gui")->AddComponent<QuadDrawer>();

    const Image& img = Draw();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);
    // The quad shows its colour where it stands.
    const Rgb quad = At(img, {30, 25});
    // The default rectangle starts at (10, 10) and measures 40 by 30, so its centre is (30, 25).
    // Exact values can be expected because the scene's lighting does not touch the overlay.
    EXPECT_EQ(quad.r, 255);
    EXPECT_EQ(quad.g, 0);
    EXPECT_EQ(quad.b, 255);

    // The top face, facing the sun, is brighter than the side facing the camera.
    const Rgb top = AtWorld(img, *cam, {0, 1, 0});
    // With the sun at yaw 100 its light travels slightly toward -Z, so this side is turned just
    // away from it, while the top is hit at 55 degrees.
    const Rgb side = AtWorld(img, *cam, {0, 0.5f, -0.5f});
    EXPECT_GT(top.Luma(), side.Luma() + 30) << "top " << top.Luma() << " side " << side.Luma();
    EXPECT_GT(top.r, top.b);  // and both show the box's colour
    EXPECT_GT(side.r, side.b);

    // The box's shadow darkens the plane beside it; the other side is in the sun.
    const Rgb shadow = AtWorld(img, *cam, {1.0f, 0, -0.1f});
    const Rgb sunlit = AtWorld(img, *cam, {-1.5f, 0, -0.1f});
    // Whole-number form of "below 80 percent": with a sunlit value of 150 the shadow may be 119 at
    // most.
    EXPECT_LT(shadow.Luma() * 10, sunlit.Luma() * 8)
        << "shadow " << shadow.Luma() << " sunlit " << sunlit.Luma();
    // The sky above the horizon is blue-ish.
    const Rgb sky = At(img, {160, 2});
    EXPECT_GT(sky.b, sky.r);
    // The scene has two meshes and one quad, so more than three calls means that further passes
    // ran.
    EXPECT_GT(renderer->Stats().drawCalls, 3);
}

// A thin post's shadow starts at its foot: the ground a few centimetres from its base, along
// the light, is in shadow, while the ground as near on the sunny side is lit and the sunlit
// faces show no speckles of their own shadow.
TEST_F(GlRenderTest, ShadowsMeetTheirCasters) {
    MakeShape("Ground", PrimitiveShape::Plane, {0, 0, 0}, {20, 1, 20}, {0.7f, 0.7f, 0.7f, 1});
    MakeShape("Post", PrimitiveShape::Box, {0, 0.9f, 0}, {0.1f, 1.8f, 0.1f}, {0.3f, 0.3f, 0.8f, 1});
    MakeShape("Block", PrimitiveShape::Box, {-0.8f, 0.25f, 0.4f}, {0.5f, 0.5f, 0.5f},
              {0.8f, 0.8f, 0.8f, 1});
    Object* sun = Make("Sun");
    sun->GetTransform().SetLocalEulerAngles({55, 90, 0});  // shadows fall toward +X
    sun->AddComponent<Light>();
    Camera* cam = MakeCamera("Cam", {0.3f, 1.2f, -1.6f}, {0.1f, 0.1f, 0});
    const Image& img = Draw();
    const Rgb sunlit = AtWorld(img, *cam, {-0.12f, 0, 0});
    for (const float x : {0.09f, 0.12f, 0.3f, 0.6f}) {
        const Rgb shade = AtWorld(img, *cam, {x, 0, 0});
        EXPECT_LT(shade.Luma() * 10, sunlit.Luma() * 8)
            << "at " << x << " m: shadow " << shade.Luma() << " sunlit " << sunlit.Luma();
    }
    // The block's top, facing the sun, is evenly lit.
    int lo = 255, hi = 0;
    for (float x = -0.95f; x <= -0.65f; x += 0.05f)
        for (float z = 0.25f; z <= 0.55f; z += 0.05f) {
            const int l = AtWorld(img, *cam, {x, 0.5f, z}).Luma();
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    EXPECT_LE(hi - lo, 6) << "darkest " << lo << " brightest " << hi;
}

TEST_F(GlRenderTest, RotatedOverlayQuadTurnsAboutItsCentre) {
    MakeCamera("Cam", {0, 2, -5}, {0, 0, 0});
    // A bar 120 × 12 px across the middle of the screen, turned a quarter, then an eighth,
    // clockwise (y grows down the screen).
    auto* bar = Make("Gui")->AddComponent<QuadDrawer>();
    bar->rect = {100, 114, 120, 12};
    bar->color = {0, 1, 0, 1};
    bar->rotation = 90.0f;
    const Image& upright = Draw();
    // The bar's centre is (100 + 60, 114 + 6) = (160, 120). Upright it spans y 60 to 180 and x 154
    // to 166, which holds both points and leaves out (210, 120).
    EXPECT_EQ(At(upright, {160, 170}).g, 255);  // the bar now runs down the screen
    EXPECT_EQ(At(upright, {160, 70}).g, 255);
    EXPECT_NE(At(upright, {210, 120}).g, 255);  // and no longer across it
    bar->rotation = 45.0f;
    const Image& diagonal = Draw();
    // A quarter turn looks the same in either direction; this angle tells them apart. The points
    // lie 49.5 px from the centre, inside the half length of 60, and a counter-clockwise turn
    // would colour the other diagonal.
    EXPECT_EQ(At(diagonal, {160 - 35, 120 - 35}).g, 255);  // top-left to bottom-right
    EXPECT_EQ(At(diagonal, {160 + 35, 120 + 35}).g, 255);
    EXPECT_NE(At(diagonal, {160 + 35, 120 - 35}).g, 255);
}

TEST_F(GlRenderTest, SwitchingACameraOffHandsDrawingToTheNextAndHidingRemovesAnObject) {
    MeshRenderer* red = MakeShape("Red", PrimitiveShape::Box, {-20, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    MeshRenderer* green =
        MakeShape("Green", PrimitiveShape::Box, {20, 0, 0}, {2, 2, 2}, {0, 1, 0, 1});
    // The scene has no light, so the boxes show their own colour and the thresholds can be tight.
    red->unlit = green->unlit = true;
    Camera* onRed = MakeCamera("On Red", {-20, 0, -6}, {-20, 0, 0}, 2);
    MakeCamera("On Green", {20, 0, -6}, {20, 0, 0}, 1);
    const Vec2 centre(160, 120);

    Rgb c = At(Draw(), centre);
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.g, 60);

    onRed->SetEnabled(false);
    c = At(Draw(), centre);
    EXPECT_GT(c.g, 200);
    EXPECT_LT(c.r, 60);

    onRed->SetEnabled(true);
    red->GetObject().SetActive(false);
    c = At(Draw(), centre);
    EXPECT_LT(c.r, 240);  // now the sky behind it
    EXPECT_GT(c.b, c.r);

    // Switched back on first, so that only the component's switch can explain the box being gone
    // in the next frame.
    red->GetObject().SetActive(true);
    red->SetEnabled(false);  // the renderer's own switch hides it too
    c = At(Draw(), centre);
    EXPECT_GT(c.b, c.r);
}

TEST_F(GlRenderTest, ScreenshotIsWrittenAsPng) {
    MakeShape("Box", PrimitiveShape::Sphere, {0, 0, 0}, {1, 1, 1}, {0.2f, 0.5f, 0.9f, 1});
    MakeCamera("Cam", {0, 1, -4}, {0, 0, 0});
    Testing::TempDir dir;
    const std::string path = dir.Path() + "/frame.png";
    ASSERT_TRUE(renderer->RequestScreenshot(path));
    Frames(1);
    EXPECT_EQ(renderer->LastScreenshot(), path);
    // Also fails if the file is missing, since this overload of file_size throws.
    EXPECT_GT(std::filesystem::file_size(path), 100u);

    renderer->RequestScreenshot(dir.Path() + "/no/such/folder/frame.png");
    Frames(1);
    EXPECT_TRUE(log.ContainsError("no/such/folder/frame.png"));
}

TEST_F(GlRenderTest, EventsReachListenersAndFunctionKeysWork) {
    MakeCamera("Cam", {0, 1, -4}, {0, 0, 0});
    int keys = 0;
    // The lambda holds a reference to the local counter, so it is removed before the test ends;
    // the window outlives the test body.
    const int id = window->AddEventListener([&](const void* event) {
        if (static_cast<const SDL_Event*>(event)->type == SDL_KEYDOWN) ++keys;
    });
    PushKey(SDLK_F3);
    Frames(1);
    EXPECT_TRUE(renderer->DebugOverlay());
    // No component here draws in the GUI pass, so these quads come from the renderer itself.
    EXPECT_GT(renderer->Stats().overlayQuads, 10u);  // the statistics text
    PushKey(SDLK_F12);
    Frames(1);
    ASSERT_FALSE(renderer->LastScreenshot().empty());
    EXPECT_EQ(std::filesystem::path(renderer->LastScreenshot()).parent_path(), shots.Path());
    EXPECT_TRUE(std::filesystem::exists(renderer->LastScreenshot()));
    window->RemoveEventListener(id);
    PushKey(SDLK_F3);
    Frames(1);
    EXPECT_FALSE(renderer->DebugOverlay());
    // F3 and F12 were counted. The last F3 came after the listener was removed, yet still switched
    // the overlay off, so the renderer does not rely on this listener.
    EXPECT_EQ(keys, 2);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frames(1);
    EXPECT_TRUE(world->QuitRequested());
}

TEST_F(GlRenderTest, PointerSummaryAndResizedDrawable) {
    MakeCamera("Cam", {0, 1, -4}, {0, 0, 0});
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 7;
    move.motion.yrel = -3;
    SDL_PushEvent(&move);
    Frames(1);
    const float scale = window->DrawableScale();
    EXPECT_TRUE(window->Pointer().left);
    EXPECT_EQ(window->Pointer().delta, Vec2(7, -3) * scale);
    Frames(1);  // movement is per pump
    EXPECT_EQ(window->Pointer().delta, Vec2(0, 0));

    // The drawable follows the window's size; the overlay and captures use it.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 200);
    Frames(2);
    const Image& img = Draw();
    // Compared with the size the window reports, not with 400 by 200, so the test also holds where
    // the window system grants another size.
    EXPECT_EQ(img.width, static_cast<int>(window->PixelSize().x));
    EXPECT_EQ(img.height, static_cast<int>(window->PixelSize().y));
    EXPECT_EQ(renderer->Overlay().ScreenSize(), window->PixelSize());
    EXPECT_EQ(window->PixelSize(), window->PointSize() * scale);
}

TEST_F(GlRenderTest, ShadersCompileAsDesktopGlsl) {
    std::string error;
    EXPECT_TRUE(GlBackend::CheckShaders(ShaderDialect::Desktop, error)) << error;
}

// The phone dialect needs an OpenGL ES 3.0 context, made here on a hidden window of its own.
TEST(GlslEsTest, ShadersCompileAsGlslEs300) {
    SW_REQUIRE_DEVICE(Window::DisplayNamed(), "no display");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL keeps these attributes for the whole process and applies them to windows created later,
    // so values left by earlier tests are cleared before the ES ones are set.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* w = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    // Cleans up before the macro, which leaves the test: ctx is null here, so its condition cannot
    // hold.
    if (!ctx) {
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SW_REQUIRE_DEVICE(ctx, "no OpenGL ES 3.0 context here: " << SDL_GetError());
    }
    std::string error;
    // EXPECT rather than ASSERT, so a failed compile still reaches the clean-up, which runs in
    // reverse order of creation.
    EXPECT_TRUE(GlBackend::CheckShaders(ShaderDialect::Mobile, error)) << error;
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

namespace {

// A water surface over a light floor: deep water in the middle is dark and blue, the shallow
// rim lets the floor show through, and the waves move the picture from one moment to the next.
TEST_F(GlRenderTest, WaterIsTintedByDepthAndItsWavesMove) {
    MakeShape("Floor", PrimitiveShape::Plane, {0, -1, 0}, {30, 1, 30}, {0.8f, 0.8f, 0.75f, 1});
    Object* pond = Make("Pond");
    auto* water = pond->AddComponent<WaterSurface>();
    water->size = Vec2(8, 8);
    water->shoreWidth = 2.5f;
    water->waveHeight = 0.08f;
    Object* sun = Make("Sun");
    sun->GetTransform().SetLocalEulerAngles({60, 30, 0});
    sun->AddComponent<Light>();
    Camera* cam = MakeCamera("Cam", {0, 9, -6}, {0, 0, 0.5f});

    const Image& first = Draw();
    const Rgb deep = AtWorld(first, *cam, {0, 0, 0.5f});
    const Rgb shallow = AtWorld(first, *cam, {3.85f, 0, 0.5f});
    const Rgb dry = AtWorld(first, *cam, {5.5f, -1, 0.5f});
    EXPECT_GT(deep.b, deep.r + 20) << "deep " << deep.r << " " << deep.g << " " << deep.b;
    EXPECT_GT(shallow.Luma(), deep.Luma() + 25) << "shallow " << shallow.Luma();
    EXPECT_LT(shallow.Luma(), dry.Luma()) << "dry " << dry.Luma();

    // Half a second later the waves have moved: a row across the water reads differently.
    std::vector<Rgb> before;
    for (int x = 100; x < 220; x += 4) before.push_back(At(first, {float(x), 150.0f}));
    Frames(30);
    const Image& later = Draw();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const Rgb now = At(later, {float(100 + 4 * i), 150.0f});
        changed += std::abs(now.Luma() - before[i].Luma()) > 2 ? 1 : 0;
    }
    EXPECT_GT(changed, 3);

    // Switched off, it draws nothing: the floor shows as it is.
    water->SetEnabled(false);
    const Image& off = Draw();
    EXPECT_GT(AtWorld(off, *cam, {0, -1, 0.5f}).Luma(), deep.Luma() + 40);
}

}  // namespace

// A window draws only what its camera sees: meshes behind the camera or off to the side stay
// out of the lists (and far from the light's box out of the shadow map), and as the camera
// turns the lists follow it.
TEST_F(GlRenderTest, DrawnFramesLeaveOutWhatTheCameraDoesNotSee) {
    MeshRenderer* ahead =
        MakeShape("Ahead", PrimitiveShape::Box, {0, 0, 10}, {2, 2, 2}, {1, 0, 0, 1});
    MeshRenderer* behind =
        MakeShape("Behind", PrimitiveShape::Box, {0, 0, -300}, {2, 2, 2}, {0, 1, 0, 1});
    MakeShape("Aside", PrimitiveShape::Sphere, {300, 0, 10}, {2, 2, 2}, {0, 0, 1, 1});
    ahead->unlit = behind->unlit = true;
    Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 10});
    cam->farPlane = 400;
    const Vec2 centre(160, 120);
    auto drawnBoxes = [&] {
        std::vector<float> z;
        for (const MeshInstance& m : renderer->LastFrame().meshes[0]) z.push_back(m.model[3].z);
        return z;
    };

    Rgb c = At(Draw(), centre);
    EXPECT_GT(c.r, 200);
    EXPECT_EQ(renderer->Stats().meshes, 1u);
    EXPECT_EQ(renderer->Stats().culled, 2u);
    EXPECT_EQ(drawnBoxes(), std::vector<float>{10});
    EXPECT_EQ(renderer->LastFrame().CasterCount(), 1u);

    cam->GetTransform().LookAt({0, 0, -300});
    c = At(Draw(), centre);
    EXPECT_GT(c.g, 200);
    EXPECT_LT(c.r, 60);
    EXPECT_EQ(renderer->Stats().meshes, 1u);
    EXPECT_EQ(renderer->Stats().culled, 2u);
    EXPECT_EQ(drawnBoxes(), std::vector<float>{-300});
}
