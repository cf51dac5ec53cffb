// An Overlay2D for tests: keeps the textures it was given and records every quad, so that
// tests can check what the user interface drew and where.
#pragma once

#include <map>
#include <vector>

#include "platform/render/Overlay2D.h"

namespace Testing {

class RecordingOverlay final : public Engine::Overlay2D {
public:
    struct Quad {
        Engine::PixelRect rect;
        Engine::Color color;
        Engine::TextureId texture;
        Engine::Vec4 uv;
        float rotation = 0.0f;  // degrees clockwise
    };
    struct Texture {
        int width = 0, height = 0;
        int updates = 0;
    };

    Engine::TextureId CreateTexture(int width, int height, const uint8_t*) override {
        const Engine::TextureId id{next++};
        textures[id.id] = {width, height, 0};
        return id;
    }
    void UpdateTexture(Engine::TextureId t, int, int, const uint8_t*) override {
        ++textures.at(t.id).updates;
    }
    void DestroyTexture(Engine::TextureId t) override { textures.erase(t.id); }
    void DrawQuad(const Engine::PixelRect& rect, const Engine::Color& color,
                  Engine::TextureId texture, const Engine::Vec4& uv) override {
        quads.push_back({rect, color, texture, uv});
    }
    void DrawRotatedQuad(const Engine::PixelRect& rect, float degrees, const Engine::Color& color,
                         Engine::TextureId texture, const Engine::Vec4& uv) override {
        quads.push_back({rect, color, texture, uv, degrees});
    }
    void SetClip(const Engine::PixelRect&) override {}
    Engine::Vec2 ScreenSize() const override { return screen; }
    bool Shown() const override { return shown; }

    Engine::Vec2 screen{1920, 1080};
    bool shown = true;  // false: an overlay nobody sees, as without a window
    std::vector<Quad> quads;
    std::map<uint32_t, Texture> textures;
    // Ids start at 1 and are not reused after a destroy.
    uint32_t next = 1;
};

}  // namespace Testing
