// The Overlay2D of the renderer: it keeps the overlay textures and queues the quads of the
// frame for the graphics backend. Without a backend (headless) textures are ids only and the
// quads of the last frame stay readable until the next frame begins, so tests can inspect
// what a user interface drew.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/render/Overlay2D.h"

namespace Engine {

/// Where overlay textures really live (the GPU); absent when headless.
class OverlayTextureStore {
public:
    virtual ~OverlayTextureStore() = default;
    /// A backend texture for an RGBA8 image; 0 on failure.
    virtual uint32_t Create(int width, int height, const uint8_t* rgba) = 0;
    virtual void Update(uint32_t handle, int width, int height, const uint8_t* rgba) = 0;
    virtual void Destroy(uint32_t handle) = 0;
};

class OverlayQueue final : public Overlay2D {
public:
    /// A queued quad with the clip rectangle in force when it was submitted (w = 0: none).
    struct Quad {
        PixelRect rect;
        Color color;
        uint32_t texture;  // backend handle, 0 for plain colour
        TextureId id;      // overlay id as the caller gave it
        Vec4 uv;
        PixelRect clip;
        float rotation = 0.0f;  // degrees clockwise about the rectangle's centre
    };

    explicit OverlayQueue(OverlayTextureStore* store) : store_(store) {}
    ~OverlayQueue() override;

    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
    void UpdateTexture(TextureId texture, int width, int height, const uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;
    void DrawQuad(const PixelRect& rect, const Color& color, TextureId texture = {},
                  const Vec4& uv = Vec4(0, 0, 1, 1)) override;
    void DrawRotatedQuad(const PixelRect& rect, float degrees, const Color& color,
                         TextureId texture = {}, const Vec4& uv = Vec4(0, 0, 1, 1)) override;
    void SetClip(const PixelRect& rect) override;
    Vec2 ScreenSize() const override { return screenSize_; }
    bool Shown() const override { return shown_; }

    /// Number of live textures.
    size_t TextureCount() const { return textures_.size(); }
    /// Size of a live texture in pixels, or (0, 0) for an unknown id.
    Vec2 TextureSize(TextureId texture) const;

    // ---- used by the renderer ----
    void SetScreenSize(const Vec2& pixels) { screenSize_ = pixels; }
    /// Whether the quads are drawn anywhere (off for a renderer without a window).
    void SetShown(bool shown) { shown_ = shown; }
    /// Starts a new frame: forgets the quads of the last one and the clip.
    void BeginFrame();
    const std::vector<Quad>& Quads() const { return quads_; }

private:
    struct Texture {
        int width, height;
        uint32_t handle;
    };
    OverlayTextureStore* store_;
    std::unordered_map<uint32_t, Texture> textures_;
    uint32_t nextId_ = 1;
    std::vector<Quad> quads_;
    PixelRect clip_;
    bool shown_ = true;
    Vec2 screenSize_{1280, 720};
};

}  // namespace Engine
