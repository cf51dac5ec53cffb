// Screen-space drawing for the user interface: textured and coloured quads in pixels, with
// the origin at the top-left corner of the window and y growing downward. Quads are drawn
// after the 3D scene, in the order they were submitted during the frame. Headless, textures
// are kept as ids only and nothing is drawn.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace Engine {

/// A texture of the overlay; id 0 means none (plain colour).
struct TextureId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// A rectangle in pixels: top-left corner and size.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class Overlay2D {
public:
    virtual ~Overlay2D() = default;
    /// Uploads an RGBA8 image (rows top to bottom). Linear filtering, clamped edges.
    virtual TextureId CreateTexture(int width, int height, const uint8_t* rgba) = 0;
    virtual void UpdateTexture(TextureId texture, int width, int height, const uint8_t* rgba) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;
    /// Queues a quad for this frame: colour multiplies the texture; uv is (u0, v0, u1, v1)
    /// with v0 at the top of the image.
    virtual void DrawQuad(const PixelRect& rect, const Color& color, TextureId texture = {},
                          const Vec4& uv = Vec4(0, 0, 1, 1)) = 0;
    /// Queues a quad turned by `degrees` clockwise on screen about the rectangle's centre.
    /// Overlays that cannot turn quads draw it upright.
    virtual void DrawRotatedQuad(const PixelRect& rect, float degrees, const Color& color,
                                 TextureId texture = {}, const Vec4& uv = Vec4(0, 0, 1, 1)) {
        (void)degrees;
        DrawQuad(rect, color, texture, uv);
    }
    /// Limits the following quads to a rectangle (for scrolling lists); an empty rect clears.
    virtual void SetClip(const PixelRect& rect) = 0;
    /// Size of the drawable area in pixels.
    virtual Vec2 ScreenSize() const = 0;
    /// Whether queued quads reach a screen or an image. Nothing is seen of an overlay that
    /// does not show (a run without a window), so nobody needs to draw into it.
    virtual bool Shown() const { return true; }
};

}  // namespace Engine
