/*
 * Hands out overlay texture ids and collects the quads of a frame for a graphics backend. Each id
 * maps to a size and a backend handle, which stays 0 without a store. A quad takes its handle and
 * the current clip when it is submitted, so later clip changes do not affect it. BeginFrame drops
 * the quads and the clip but keeps the textures.
 */
#include "platform/render/OverlayQueue.h"

#include "platform/core/Log.h"

namespace Engine {

// Textures still alive are released through the store, so the store must outlive the queue.
OverlayQueue::~OverlayQueue() {
    if (store_)
        for (auto& [id, t] : textures_)
            if (t.handle) store_->Destroy(t.handle);
}

TextureId OverlayQueue::CreateTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !rgba) {
        Log::Error("[Overlay2D] cannot create a texture of ", width, " x ", height,
                   rgba ? " pixels" : " pixels without image data");
        return {};
    }
    const uint32_t handle = store_ ? store_->Create(width, height, rgba) : 0;
    if (store_ && !handle) {
        Log::Error("[Overlay2D] the graphics driver refused a texture of ", width, " x ", height);
        return {};
    }
    // Ids start at 1 and are used up only on success, which leaves 0 free to mean no texture.
    // Destroying a texture does not give its id back.
    const uint32_t id = nextId_++;
    textures_[id] = {width, height, handle};
    return TextureId{id};
}

void OverlayQueue::UpdateTexture(TextureId texture, int width, int height, const uint8_t* rgba) {
    auto it = textures_.find(texture.id);
    if (it == textures_.end()) {
        Log::Error("[Overlay2D] cannot update texture ", texture.id, ": no such texture");
        return;
    }
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !rgba) {
        Log::Error("[Overlay2D] cannot update texture ", texture.id, " to ", width, " x ", height);
        return;
    }
    // Recorded with or without a store, so TextureSize is right when headless too.
    it->second.width = width;
    it->second.height = height;
    if (store_) store_->Update(it->second.handle, width, height, rgba);
}

void OverlayQueue::DestroyTexture(TextureId texture) {
    auto it = textures_.find(texture.id);
    if (it == textures_.end()) return;
    if (store_ && it->second.handle) store_->Destroy(it->second.handle);
    textures_.erase(it);
}

void OverlayQueue::DrawQuad(const PixelRect& rect, const Color& color, TextureId texture,
                            const Vec4& uv) {
    if (rect.w <= 0 || rect.h <= 0) return;
    uint32_t handle = 0;
    if (texture) {
        auto it = textures_.find(texture.id);
        // A quad with a destroyed texture would sample garbage; it is skipped instead.
        if (it == textures_.end()) return;
        handle = it->second.handle;
    }
    quads_.push_back({rect, color, handle, texture, uv, clip_});
}

void OverlayQueue::DrawRotatedQuad(const PixelRect& rect, float degrees, const Color& color,
                                   TextureId texture, const Vec4& uv) {
    // DrawQuad may drop the quad. Comparing sizes keeps the angle from landing on the previous
    // quad, or on the back of an empty queue.
    const size_t before = quads_.size();
    DrawQuad(rect, color, texture, uv);
    if (quads_.size() > before) quads_.back().rotation = degrees;
}

void OverlayQueue::SetClip(const PixelRect& rect) {
    clip_ = rect;
}

Vec2 OverlayQueue::TextureSize(TextureId texture) const {
    auto it = textures_.find(texture.id);
    if (it == textures_.end()) return {0, 0};
    return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
}

void OverlayQueue::BeginFrame() {
    quads_.clear();
    clip_ = {};
}

}  // namespace Engine
