// The OpenGL 3.3 core drawing of a gathered frame: shadow map, sky, lit instanced meshes,
// particles, debug lines and the overlay quads. Needs the window's context to be current;
// no GL header leaks out of GlBackend.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/OverlayQueue.h"
#include "platform/render/ShaderSource.h"

namespace Engine {

struct RenderFrame;

class GlBackend final : public OverlayTextureStore {
public:
    /// Sets up shaders, meshes and the shadow map in the current context; null with `error`
    /// set when something fails.
    static std::unique_ptr<GlBackend> Create(std::string& error);
    ~GlBackend() override;

    /// "OpenGL <version> (<renderer>)".
    std::string DriverName() const;
    void DrawScene(const RenderFrame& frame);
    void DrawOverlay(const std::vector<OverlayQueue::Quad>& quads, int width, int height);
    /// Reads the back buffer (call before the swap).
    void ReadPixels(int width, int height, Image& out);
    /// Draw calls issued since the last DrawScene began.
    int DrawCalls() const { return drawCalls_; }

    /// Compiles and links every program in the given dialect in the current context; false
    /// with the compiler's message when one fails.
    static bool CheckShaders(ShaderDialect dialect, std::string& error);

    uint32_t Create(int width, int height, const uint8_t* rgba) override;
    void Update(uint32_t handle, int width, int height, const uint8_t* rgba) override;
    void Destroy(uint32_t handle) override;

private:
    struct State;
    explicit GlBackend(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
    int drawCalls_ = 0;
};

}  // namespace Engine
