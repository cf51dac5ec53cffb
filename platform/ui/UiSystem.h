// The user-interface subsystem. At the start of each frame it lays out every canvas and
// hands the frame's pointer events to the elements under them: each pointer goes to the
// topmost element that takes pointers, a pointer-up goes to the element that had its
// pointer-down, and a press ends without a pointer-up when its element is switched off. After
// the scene is drawn it draws the canvases through the overlay and opens the immediate-mode
// GUI pass for the components' OnGui hooks. A pointer that goes down on an element is claimed
// from the input service (InputService::ClaimPointer) until it lifts, so that world-side
// readers (camera drags, pointer-button queries) never see it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/Overlay2D.h"
#include "platform/ui/TextStyle.h"

namespace Engine {

class Font;
class InputService;
class Object;
class TextRenderer;
class UiButton;
class UiCanvas;
class UiImage;
class UiRect;
class UiText;
struct Sprite;

/// Settings of the UI system; defaults in place.
struct UiSettings {
    /// The font of texts that name none and of GUI labels.
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Screen size in pixels when there is no overlay to ask.
    Vec2 screenSize{1920, 1080};
    /// Shown at the bottom of the screen while a mouse's cursor is locked (empty: never), so
    /// that a desktop player knows why the buttons do not take clicks.
    std::string cursorLockHint = "The mouse turns the view. Esc frees it for the buttons";
    /// Pixels at the left, top, right and bottom edges that a notch, rounded corners or a
    /// system bar cover: elements with `UiRect::safeArea` keep out of them.
    Vec4 safeInsets{0, 0, 0, 0};
};

class UiSystem final : public Subsystem {
public:
    /// Reads pointers from `input` and draws through `overlay`; either may be null (no
    /// pointers, no drawing). Both must outlive the system's frames; the textures it makes
    /// stay with the overlay. A font that cannot be read is an error in the log, and text
    /// then draws nothing.
    UiSystem(InputService* input, Overlay2D* overlay, UiSettings settings = {});
    ~UiSystem() override;

    /// The system installed in a world, or null.
    static UiSystem* Find(const World& world);

    /// Switches drawing to another overlay (null: none); for wiring a renderer in later.
    void SetOverlay(Overlay2D* overlay);
    Overlay2D* GetOverlay() const { return overlay_; }
    const UiSettings& Settings() const { return settings_; }
    const std::shared_ptr<Font>& DefaultFont() const { return defaultFont_; }
    /// Screen size in pixels.
    Vec2 ScreenSize() const;
    /// Sets the screen size used when there is no overlay to ask (headless layouts).
    void SetScreenSize(const Vec2& pixels) { settings_.screenSize = pixels; }
    /// The covered edges of the screen (left, top, right, bottom pixels), from the device.
    void SetSafeInsets(const Vec4& insets) { settings_.safeInsets = insets; }
    /// The part of the screen no notch, corner or bar covers, in pixels.
    PixelRect SafeRect() const;

    /// One laid-out element of the last layout.
    struct Element {
        UiRect* rect;
        UiImage* image;
        UiText* text;
        UiButton* button;
        Object* object;
        bool handler;  // has pointer handlers or a button
    };
    /// Every element laid out now, in drawing order (later ones on top), for tools and tests
    /// that look at the layout; laid out anew if anything may have changed since.
    const std::vector<Element>& LaidOut();
    /// Lays the interface out if it may have changed since the last layout. The layout is
    /// made only when something needs it (a pointer landing, a hit test, a rectangle asked
    /// for, or drawing into an overlay that shows), never for its own sake.
    void LayOutIfStale() {
        if (layoutStale_) LayOut();
    }
    /// Whether drawing reaches anything: an overlay is set and it shows.
    bool Drawing() const { return overlay_ && overlay_->Shown(); }

    /// The object whose handlers receive a pointer at a screen point (null: none or blocked).
    Object* TargetAt(const Vec2& screenPoint);
    /// The object a pointer is pressing, or null.
    Object* PressedBy(int pointerId) const;
    /// Some drawn element that takes pointers (a control or a panel) lies partly inside `rect`: for
    /// screen-space hints that must keep clear of the interface.
    bool Occupied(const PixelRect& rect);

    /// The cursor-lock hint is on screen (a mouse is in use and the cursor is locked).
    bool CursorHintShown() const;

    /// Draws a label now (the GUI pass uses it).
    void DrawLabel(const PixelRect& rect, std::string_view text, const TextStyle& style);
    void DrawBox(const PixelRect& rect, const Color& color);

    void FrameBegin(World& world) override;
    void Render(World& world) override;
    void Present(World& world) override;
    void FrameEnd(World& world) override;
    void SceneUnloading(World& world) override;

    // ---- used by the UI components ----
    void AddCanvas(UiCanvas& canvas);
    void RemoveCanvas(UiCanvas& canvas);
    /// While on, pointers reach no element (they are claimed from the world's readers too),
    /// the cursor is free, and presses under way end at once with a cancelled pointer-up:
    /// for something drawn over the whole interface outside it, such as a full-screen ad.
    void SetPointerBlock(bool on);
    bool PointerBlock() const { return pointerBlock_; }
    /// An element was switched off: presses on it end with a cancelled pointer-up.
    void ElementDisabled(const Object& object);
    /// Ends every press under way with a cancelled pointer-up (no click).
    void EndAllPresses();

private:
    struct Press {
        Ref<Object> target;
        Ref<UiButton> button;
        Vec2 downAt{0, 0};  // where the pointer went down, screen pixels
        Vec2 at{0, 0};      // where it is now
        bool active = false;
    };

    void LayOut();
    void LayOutChildren(Object& parent, const PixelRect& parentRect, const Vec2& scale);
    Object* EventTarget(Object& hit) const;
    // TargetAt, also telling whether any element that takes pointers lies under the point.
    Object* HitAt(const Vec2& point, bool& hit);
    static bool TakesPointers(const Element& e);
    // An element that takes pointers, drawn after the press's element and not part of it,
    // lies over the point where the press went down.
    bool Covered(const Press& press);
    // A visible image that takes pointers covers the whole screen (a modal panel).
    bool ScreenCovered();
    void Dispatch(World& world, const PointerEvent& event);
    // Ends the press of this pointer; its handlers hear `up`, or without one a cancelled
    // pointer-up. Returns the object that heard it (null: no press, or its object is gone).
    Object* EndPress(int pointerId, const PointerEvent* up = nullptr);
    void Draw(World& world);
    void DrawCursorHint();
    void DrawImage(const Element& e);
    void DrawSprite(const PixelRect& rect, const Sprite& sprite, const Color& color,
                    bool keepAspect);
    TextureId TextureOf(const std::shared_ptr<Sprite>& sprite);

    InputService* input_;
    Overlay2D* overlay_;
    UiSettings settings_;
    std::shared_ptr<Font> defaultFont_;
    std::unique_ptr<TextRenderer> text_;
    std::vector<Ref<UiCanvas>> canvases_;
    std::vector<Element> elements_;  // this frame's layout, in drawing order
    std::vector<Vec2> flowSizes_;    // scratch of the row layouts, kept to reuse
    std::vector<PixelRect> flowRects_;
    bool layoutStale_ = true;     // something may have changed: lay out before use
    std::vector<Press> presses_;  // by pointer id
    struct SpriteTexture {
        std::weak_ptr<Sprite> sprite;
        const Sprite* key;
        TextureId texture;
    };
    std::vector<SpriteTexture> spriteTextures_;
    // Whether a component class handles pointers, by class: found by casting once per class.
    mutable std::vector<std::pair<const std::type_info*, bool>> handlerTypes_;
    uint64_t laidOutFrame_ = UINT64_MAX;
    bool pointerBlock_ = false;
};

}  // namespace Engine
