// A terrain drawn with OpenGL (under Xvfb and Mesa's software driver in CI): lit by the sun,
// darker on the slopes turned away from it, and shadowed by a box standing on it.
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/terrain/Terrain.h"
#include "platform/window/Window.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;

int Luma(const Image& image, int x, int y) {
    uint8_t px[4];
    image.Pixel(x, y, px);
    return (px[0] * 299 + px[1] * 587 + px[2] * 114) / 1000;
}

TEST(TerrainGlTest, HillsAreLitAndShadowed) {
    Testing::TempDir shots;
    Testing::CheckedLog log;
    World world(1);
    SW_REQUIRE_DEVICE(Window::DisplayNamed(), "no display");
    WindowSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.resizable = false;
    settings.highDpi = false;
    settings.vsync = false;
    std::string error;
    auto w = Window::Open(settings, error);
    ASSERT_TRUE(w) << error;
    Window* window = world.AddSubsystem(std::move(w));
    world.AddSubsystem(std::make_unique<PhysicsWorld>());
    Renderer* renderer = world.AddSubsystem(std::make_unique<Renderer>(window, shots.Path()));
    ASSERT_TRUE(renderer->Drawing());

    // The sun from +X, low: the hill's +X side faces it, its -X side is turned away.
    Object* sun = world.CreateObject("Sun");
    sun->GetTransform().SetForward(Normalized(Vec3(-1.0f, -0.6f, 0.0f)));
    sun->AddComponent<Light>()->shadowDistance = 60.0f;
    Object* ground = world.CreateObject("Ground");
    ground->SetActive(false);
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = {60, 60};
    terrain->resolution = 61;
    terrain->features = {"hill 0 0 12 6"};
    terrain->pattern = SurfacePattern::None;
    ground->SetActive(true);
    ASSERT_TRUE(terrain->Built());
    Object* cam = world.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 30, -30});
    cam->GetTransform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>();

    renderer->CaptureNextFrame();
    world.RunFrames(1, 1.0f / 60.0f);
    const Image plain = renderer->Captured();
    ASSERT_EQ(plain.width, 320);
    // Project the hill's flanks to pixels.
    Camera* camera = cam->GetComponent<Camera>();
    auto Pixel = [&](Vec3 p) {
        const Vec3 s = camera->WorldToScreenPoint(p, Vec2(320, 240));
        return std::pair<int, int>(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    float lit = 0, away = 0;
    ASSERT_TRUE(terrain->SurfaceHeight({6, 0, 0}, lit));
    ASSERT_TRUE(terrain->SurfaceHeight({-6, 0, 0}, away));
    const auto [lx, ly] = Pixel({6, lit, 0});
    const auto [ax, ay] = Pixel({-6, away, 0});
    EXPECT_GT(Luma(plain, lx, ly), Luma(plain, ax, ay) + 20) << "the sunny flank is brighter";

    // A tall box on the flat ground throws a shadow away from the sun.
    Object* post = world.CreateObject("Post");
    post->GetTransform().SetPosition({20, 3, 0});
    post->GetTransform().SetLocalScale({1, 6, 1});
    post->AddComponent<MeshRenderer>();
    const auto [sx, sy] = Pixel({16.5f, 0, 0});
    renderer->CaptureNextFrame();
    world.RunFrames(1, 1.0f / 60.0f);
    const Image shadowed = renderer->Captured();
    EXPECT_LT(Luma(shadowed, sx, sy), Luma(plain, sx, sy) - 15) << "shadow on the ground";
    std::string why;
    EXPECT_TRUE(shadowed.WritePng(shots.Path() + "/terrain.png", why)) << why;
    if (const char* keep = std::getenv("SW_KEEP_PICTURES")) shadowed.WritePng(keep, why);
}

}  // namespace
