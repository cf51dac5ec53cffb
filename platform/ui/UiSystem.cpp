#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/Font.h"
#include "platform/ui/PointerDownHandler.h"
#include "platform/ui/PointerDragHandler.h"
#include "platform/ui/PointerUpHandler.h"
#include "platform/ui/TextRenderer.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFlowLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace Engine {
namespace GuiPass {
// Render sets this; Present and the destructor clear it, but only while it still names their own
// system.
extern UiSystem* current;
}

namespace {

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Null counts as unusable, so lookups can be passed in unchecked. A component waiting to be
// destroyed is out at once, though its object still holds it.
bool Usable(const Component* c) {
    return c && c->IsActiveAndEnabled() && !c->DestroyPending();
}

// A UiButton counts only while it is switched on; pointer handlers on the object count too.
// The answer depends on the component's class alone, so it is cast for once per class and
// then read from `known` (class, answer).
bool IsHandler(const Component& c, std::vector<std::pair<const std::type_info*, bool>>& known) {
    const std::type_info* type = &typeid(c);
    for (const auto& [t, handler] : known)
        if (t == type) return handler;
    const bool handler =
        &c.Type() == &UiButton::StaticType() || dynamic_cast<const PointerDownHandler*>(&c) ||
        dynamic_cast<const PointerUpHandler*>(&c) || dynamic_cast<const PointerDragHandler*>(&c);
    known.emplace_back(type, handler);
    return handler;
}

bool HasHandlers(const Object& o, std::vector<std::pair<const std::type_info*, bool>>& known) {
    for (const auto& c : o.Components())
        if (Usable(c.get()) && IsHandler(*c, known)) return true;
    return false;
}

// The UI parts of an object in one walk over its components. The UI classes are final, so
// comparing type descriptions is enough for them; only other components need a cast.
struct Parts {
    // For each kind the first component on the object is kept; null means it has none.
    UiRect* rect = nullptr;
    UiImage* image = nullptr;
    UiText* text = nullptr;
    UiButton* button = nullptr;
    bool canvas = false;
    bool handler = false;
};

Parts PartsOf(const Object& o, std::vector<std::pair<const std::type_info*, bool>>& known) {
    Parts p;
    for (const auto& ptr : o.Components()) {
        Component* c = ptr.get();
        if (c->DestroyPending()) continue;
        const TypeInfo* t = &c->Type();
        if (t == &UiRect::StaticType()) {
            if (!p.rect) p.rect = static_cast<UiRect*>(c);
        } else if (t == &UiImage::StaticType()) {
            if (!p.image) p.image = static_cast<UiImage*>(c);
        } else if (t == &UiText::StaticType()) {
            if (!p.text) p.text = static_cast<UiText*>(c);
        } else if (t == &UiCanvas::StaticType()) {
            p.canvas = true;
        } else if (t == &UiButton::StaticType()) {
            if (!p.button) p.button = static_cast<UiButton*>(c);
            p.handler = p.handler || Usable(c);
        } else if (!p.handler && Usable(c) && IsHandler(*c, known)) {
            p.handler = true;
        }
    }
    return p;
}

// A press that ends, however it ends, reaches the pointer-up handlers of the object it
// pressed: those switched off a moment ago too, so that every down is paired with an up.
void DeliverUp(Object& target, const PointerEvent& e) {
    // Index loop: a handler may add components to the object while it runs.
    for (size_t i = 0; i < target.Components().size(); ++i) {
        Component* c = target.Components()[i].get();
        if (c->DestroyPending()) continue;
        if (auto* h = dynamic_cast<PointerUpHandler*>(c)) h->OnPointerUp(e);
    }
}

template <class Handler, class Call>
void Deliver(Object& target, Call call) {
    // Index loop: a handler may add components to the object while it runs.
    for (size_t i = 0; i < target.Components().size(); ++i) {
        // Fetched anew in each round, because adding a component may move the array. Usable is
        // asked just before the call, so a component that an earlier handler disabled gets no
        // event.
        Component* c = target.Components()[i].get();
        if (!Usable(c)) continue;
        if (auto* h = dynamic_cast<Handler*>(c)) call(*h);
        if (!target.ActiveInHierarchy()) return;  // the handler hid its own object
    }
}

}  // namespace

// Both pointers are borrowed and may be null: without input no events are read, without an overlay
// no images are drawn. A font that fails to load is logged and leaves the default font empty.
UiSystem::UiSystem(InputService* input, Overlay2D* overlay, UiSettings settings)
    : input_(input),
      overlay_(overlay),
      settings_(std::move(settings)),
      text_(std::make_unique<TextRenderer>(overlay)) {
    std::string error;
    defaultFont_ = Font::Load(settings_.fontPath, error);
    if (!defaultFont_)
        Log::Error("[Ui] ", error, "; texts without a font of their own are not drawn");
}

// Textures are left to the overlay: in the app the renderer that owns it may already be gone
// when the UI system is torn down, and an overlay frees its textures when it goes.
UiSystem::~UiSystem() {
    if (GuiPass::current == this) GuiPass::current = nullptr;
}

UiSystem* UiSystem::Find(const World& world) {
    return world.GetSubsystem<UiSystem>();
}

void UiSystem::SetOverlay(Overlay2D* overlay) {
    // Setting the same overlay again keeps its textures.
    if (overlay == overlay_) return;
    // A texture can be freed only by the overlay that made it, so this must come before overlay_
    // changes. TextureOf uploads the sprites again when they are next drawn.
    if (overlay_)
        for (const SpriteTexture& s : spriteTextures_) overlay_->DestroyTexture(s.texture);
    spriteTextures_.clear();
    text_->ReleaseTextures();
    text_ = std::make_unique<TextRenderer>(overlay);
    overlay_ = overlay;
}

Vec2 UiSystem::ScreenSize() const {
    if (overlay_) {
        const Vec2 s = overlay_->ScreenSize();
        // An overlay without a usable size falls back to the size from the settings.
        if (s.x > 0 && s.y > 0) return s;
    }
    return settings_.screenSize;
}

PixelRect UiSystem::SafeRect() const {
    const Vec2 screen = ScreenSize();
    const Vec4& in = settings_.safeInsets;
    const float l = std::max(0.0f, in.x), t = std::max(0.0f, in.y);
    return {l, t, std::max(0.0f, screen.x - l - std::max(0.0f, in.z)),
            std::max(0.0f, screen.y - t - std::max(0.0f, in.w))};
}

const std::vector<UiSystem::Element>& UiSystem::LaidOut() {
    LayOutIfStale();
    return elements_;
}

// ---- canvases and layout ------------------------------------------------------------------

void UiSystem::AddCanvas(UiCanvas& canvas) {
    // A second entry would lay out and draw the canvas twice.
    for (const Ref<UiCanvas>& c : canvases_)
        if (c.Get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(UiCanvas& canvas) {
    // Entries whose canvas is already gone are dropped on the way.
    std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
}

void UiSystem::LayOut() {
    layoutStale_ = false;
    elements_.clear();
    std::erase_if(canvases_, [](const Ref<UiCanvas>& c) { return !c; });
    // Sorted only when out of order: a stable sort takes a buffer from the heap every time.
    const auto before = [](const Ref<UiCanvas>& a, const Ref<UiCanvas>& b) {
        return a->drawOrder < b->drawOrder;
    };
    if (!std::is_sorted(canvases_.begin(), canvases_.end(), before))
        std::stable_sort(canvases_.begin(), canvases_.end(), before);
    const Vec2 screen = ScreenSize();
    const PixelRect full{0, 0, screen.x, screen.y};
    for (const Ref<UiCanvas>& ref : canvases_) {
        UiCanvas* canvas = ref.Get();
        if (!canvas->GetObject().ActiveInHierarchy() || canvas->DestroyPending()) continue;
        Object& root = canvas->GetObject();
        const float scale = canvas->ScaleFor(screen);
        const Parts parts = PartsOf(root, handlerTypes_);
        if (parts.rect) {
            parts.rect->screen_ = full;
            parts.rect->scale_ = {scale, scale};
        }
        elements_.push_back(
            {parts.rect, parts.image, parts.text, parts.button, &root, parts.handler});
        LayOutChildren(root, full, {scale, scale});
    }
}

namespace {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

void UiSystem::LayOutChildren(Object& parent, const PixelRect& p, const Vec2& scale) {
    const Vec2 screen = ScreenSize();
    // A row layout places the children itself: their rectangles come from it, in order.
    // The scratch lists work as a stack, so rows inside rows keep their own entries.
    const UiFlowLayout* flow = parent.GetComponent<UiFlowLayout>();
    if (!Usable(flow)) flow = nullptr;
    const size_t flowFirst = flowSizes_.size();
    float shrink = 1.0f;
    if (flow) {
        for (Transform* t : parent.GetTransform().Children()) {
            const Object& o = t->GetObject();
            if (!o.ActiveInHierarchy() || o.DestroyPending() || o.GetComponent<UiCanvas>())
                continue;
            const UiRect* r = o.GetComponent<UiRect>();
            if (r && r->ShownOn(screen)) flowSizes_.push_back(r->size);
        }
        const size_t n = flowSizes_.size() - flowFirst;
        flowRects_.resize(flowSizes_.size());
        flow->Arrange(p, scale.y, {flowSizes_.data() + flowFirst, n},
                      {flowRects_.data() + flowFirst, n}, shrink);
    }
    size_t next = flowFirst;
    for (Transform* t : parent.GetTransform().Children()) {
        Object& o = t->GetObject();
        if (!o.ActiveInHierarchy() || o.DestroyPending()) continue;
        const Parts parts = PartsOf(o, handlerTypes_);
        // A nested canvas lays out its own tree.
        if (parts.canvas) continue;
        UiRect* r = parts.rect;
        if (r && !r->ShownOn(screen)) continue;
        PixelRect rect = p;
        Vec2 childScale = scale;
        if (r && flow) {
            rect = flowRects_[next++];
            childScale = scale * shrink;
            // The offset nudges a child from its place in the row (a shake, a bounce).
            rect.x += r->offset.x * childScale.x;
            rect.y += r->offset.y * childScale.y;
            r->screen_ = rect;
            r->scale_ = childScale;
        } else if (r) {
            const PixelRect in = r->safeArea ? Intersect(p, SafeRect()) : p;
            const Vec3 ls = o.GetTransform().LocalScale();
            const Vec2 anchorLo(in.x + in.w * r->anchorMin.x, in.y + in.h * r->anchorMin.y);
            const Vec2 anchorHi(in.x + in.w * r->anchorMax.x, in.y + in.h * r->anchorMax.y);
            const Vec2 size = (anchorHi - anchorLo) + r->size * scale;
            const Vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * r->pivot + r->offset * scale;
            const Vec2 drawn(size.x * ls.x, size.y * ls.y);
            rect = {pivotAt.x - drawn.x * r->pivot.x, pivotAt.y - drawn.y * r->pivot.y,
                    std::fabs(drawn.x), std::fabs(drawn.y)};
            if (drawn.x < 0) rect.x -= rect.w;
            if (drawn.y < 0) rect.y -= rect.h;
            childScale = {scale.x * std::fabs(ls.x), scale.y * std::fabs(ls.y)};
            r->screen_ = rect;
            r->scale_ = childScale;
        }
        elements_.push_back({r, parts.image, parts.text, parts.button, &o, parts.handler});
        LayOutChildren(o, rect, childScale);
    }
    if (flow) {
        flowSizes_.resize(flowFirst);
        flowRects_.resize(flowFirst);
    }
}

// ---- pointers -----------------------------------------------------------------------------

Object* UiSystem::EventTarget(Object& hit) const {
    for (Object* o = &hit; o;
         o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->GetObject() : nullptr) {
        if (HasHandlers(*o, handlerTypes_)) {
            const UiButton* b = o->GetComponent<UiButton>();
            // A button that is not interactable takes the pointer and does nothing with it.
            if (Usable(b) && !b->interactable) return nullptr;
            return o;
        }
        if (o->GetComponent<UiCanvas>()) break;
    }
    return nullptr;
}

Object* UiSystem::TargetAt(const Vec2& point) {
    bool hit = false;
    return HitAt(point, hit);
}

bool UiSystem::Occupied(const PixelRect& q) {
    LayOutIfStale();
    for (const Element& e : elements_) {
        // Only what is drawn counts: an invisible drag area for looking around leaves room.
        const bool drawn = (Usable(e.image) && e.image->color.a > 0) || Usable(e.text);
        if (!e.rect || !drawn || !TakesPointers(e)) continue;
        const PixelRect& r = e.rect->ScreenRect();
        if (r.x < q.x + q.w && q.x < r.x + r.w && r.y < q.y + q.h && q.y < r.y + r.h) return true;
    }
    return false;
}

bool UiSystem::TakesPointers(const Element& e) {
    return (Usable(e.image) && e.image->takesPointers) ||
           (Usable(e.text) && e.text->takesPointers) || e.handler;
}

Object* UiSystem::HitAt(const Vec2& point, bool& hit) {
    LayOutIfStale();
    hit = false;
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const Element& e = *it;
        if (!e.rect || !e.rect->Contains(point) || !TakesPointers(e)) continue;
        hit = true;
        return EventTarget(*e.object);
    }
    return nullptr;
}

bool UiSystem::Covered(const Press& press) {
    LayOutIfStale();
    const Object* target = press.target.Get();
    size_t at = elements_.size();
    for (size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].object == target) {
            at = i;
            break;
        }
    if (at == elements_.size()) return false;
    // The topmost element drawn after the pressed one that takes pointers where the press
    // went down: one of the pressed element's own parts, or something laid over it.
    for (size_t i = elements_.size() - 1; i > at; --i) {
        const Element& e = elements_[i];
        if (!e.rect || !e.rect->Contains(press.downAt) || !TakesPointers(e)) continue;
        for (const Object* o = e.object; o;
             o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->GetObject() : nullptr)
            if (o == target) return false;
        return true;
    }
    return false;
}

bool UiSystem::ScreenCovered() {
    LayOutIfStale();
    const Vec2 screen = ScreenSize();
    for (const Element& e : elements_) {
        // A panel one sees: an invisible drag area over the screen is for looking around.
        if (!e.rect || !Usable(e.image) || !e.image->takesPointers || e.image->color.a <= 0)
            continue;
        const PixelRect& r = e.rect->ScreenRect();
        if (r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= screen.x - 0.5f &&
            r.y + r.h >= screen.y - 0.5f)
            return true;
    }
    return false;
}

// Null for an unknown id, a pointer that holds nothing, or a target that has since been destroyed.
Object* UiSystem::PressedBy(int pointerId) const {
    if (pointerId < 0 || pointerId >= static_cast<int>(presses_.size())) return nullptr;
    const Press& p = presses_[pointerId];
    return p.active ? p.target.Get() : nullptr;
}

Object* UiSystem::EndPress(int pointerId, const PointerEvent* up) {
    const Press p = presses_[pointerId];
    presses_[pointerId] = {};
    if (!p.active) return nullptr;
    if (UiButton* b = p.button.Get()) b->pressCount_ = std::max(0, b->pressCount_ - 1);
    Object* target = p.target.Get();
    if (!target || target->DestroyPending()) return nullptr;  // its components hear their disable
    PointerEvent cancel;
    if (!up) {
        cancel.pointerId = pointerId;
        cancel.phase = PointerPhase::Cancel;
        cancel.position = p.at;
        cancel.pressPosition = p.downAt;
        up = &cancel;
    }
    DeliverUp(*target, *up);
    return target;
}

void UiSystem::EndAllPresses() {
    for (size_t i = 0; i < presses_.size(); ++i) EndPress(static_cast<int>(i));
}

void UiSystem::SetPointerBlock(bool on) {
    if (on == pointerBlock_) return;
    pointerBlock_ = on;
    if (!on) return;
    EndAllPresses();
    // What covers the interface takes the mouse as a pointer.
    if (input_) input_->SetCursorLock(CursorLockMode::None);
}

void UiSystem::ElementDisabled(const Object& object) {
    for (size_t i = 0; i < presses_.size(); ++i)
        if (presses_[i].active && presses_[i].target.Get() == &object)
            EndPress(static_cast<int>(i));
}

void UiSystem::Dispatch(World&, const PointerEvent& e) {
    if (e.pointerId < 0) return;
    if (e.pointerId >= static_cast<int>(presses_.size())) presses_.resize(e.pointerId + 1);
    switch (e.phase) {
        case PointerPhase::Down: {
            if (presses_[e.pointerId].active) EndPress(e.pointerId);
            bool hit = false;
            Object* target = HitAt(e.position, hit);
            // A pointer that goes down on an element (one that only blocks pointers too) is
            // the interface's until it lifts: the world's readers of the input never see it.
            if (hit && input_) input_->ClaimPointer(e.pointerId);
            if (!target) return;
            UiButton* button = target->GetComponent<UiButton>();
            if (!Usable(button)) button = nullptr;
            Press& p = presses_[e.pointerId];
            p.target = target;
            p.button = button;
            p.active = true;
            p.downAt = p.at = e.position;
            if (button) ++button->pressCount_;
            Deliver<PointerDownHandler>(*target,
                                        [&](PointerDownHandler& h) { h.OnPointerDown(e); });
            return;
        }
        case PointerPhase::Move: {
            Press& p = presses_[e.pointerId];
            if (p.active) p.at = e.position;
            Object* target = p.active ? p.target.Get() : nullptr;
            if (target && target->ActiveInHierarchy())
                Deliver<PointerDragHandler>(*target,
                                            [&](PointerDragHandler& h) { h.OnPointerDrag(e); });
            return;
        }
        case PointerPhase::Up:
        case PointerPhase::Cancel: {
            const Ref<UiButton> pressed = presses_[e.pointerId].button;
            Object* target = EndPress(e.pointerId, &e);
            if (!target) return;
            // A click needs the pointer to come up over the element it went down on.
            UiButton* button = pressed.Get();
            if (e.phase == PointerPhase::Up && Usable(button) && button->interactable &&
                target->ActiveInHierarchy() && TargetAt(e.position) == target)
                button->Click();
            return;
        }
    }
}

void UiSystem::FrameBegin(World& world) {
    if (input_) input_->BeginFrame(world.GetTime().frameCount, world.GetTime().unscaledDeltaTime);
    layoutStale_ = true;
    // Presses end, with a cancelled pointer-up, when something blocks every pointer, when
    // their element went away or stopped taking pointers, or when an element that takes
    // pointers now lies over it where the press went down (a panel opened over a held
    // control).
    for (size_t i = 0; i < presses_.size(); ++i) {
        const Press& p = presses_[i];
        if (!p.active) continue;
        const Object* t = p.target.Get();
        const UiButton* b = p.button.Get();
        if (pointerBlock_ || !t || !t->ActiveInHierarchy() ||
            (p.button.GetHandle() && (!Usable(b) || !b->interactable)) || Covered(p))
            EndPress(static_cast<int>(i));
    }
    if (!input_) return;
    // The mouse is a pointer while the interface covers the whole screen or is blocked: a
    // locked cursor could not reach the panel's buttons.
    if (input_->CursorLock() == CursorLockMode::Locked && (pointerBlock_ || ScreenCovered()))
        input_->SetCursorLock(CursorLockMode::None);
    for (const PointerEvent& e : input_->PointerEvents()) {
        if (pointerBlock_) {
            // What blocks the interface owns the pointers: the world does not see them.
            if (e.phase == PointerPhase::Down) input_->ClaimPointer(e.pointerId);
            continue;
        }
        Dispatch(world, e);
        // Handlers may show or hide elements; later events see the new layout.
        layoutStale_ = true;
    }
}

void UiSystem::FrameEnd(World&) {
    // The layout points at this frame's objects, some of which the end of the frame has just
    // freed: it is dropped, and made anew when asked for before the next frame.
    elements_.clear();
    layoutStale_ = true;
}

void UiSystem::SceneUnloading(World&) {
    EndAllPresses();
}

// ---- drawing ------------------------------------------------------------------------------

void UiSystem::Render(World& world) {
    // The frame's steps may have changed the interface. Without an overlay that shows, it is
    // laid out only if something asks for it.
    layoutStale_ = true;
    if (Drawing()) {
        LayOut();
        Draw(world);
        DrawCursorHint();
    }
    GuiPass::current = this;
}

bool UiSystem::CursorHintShown() const {
    return input_ && !settings_.cursorLockHint.empty() && input_->MouseUsed() &&
           input_->CursorLock() == CursorLockMode::Locked;
}

void UiSystem::DrawCursorHint() {
    if (!overlay_ || !defaultFont_ || !CursorHintShown()) return;
    const Vec2 screen = ScreenSize();
    const int px = std::max(12, static_cast<int>(std::lround(screen.y * 0.022f)));
    const Vec2 size = text_->Measure(*defaultFont_, settings_.cursorLockHint, px);
    const float pad = px * 0.6f;
    const float w = std::min(screen.x, size.x + 2 * pad), h = size.y + pad;
    const PixelRect box{(screen.x - w) * 0.5f, screen.y - h - px * 0.8f, w, h};
    overlay_->DrawQuad(box, {0.02f, 0.03f, 0.05f, 0.7f});
    text_->Draw(defaultFont_, box, settings_.cursorLockHint, px, TextAlignment::MiddleCenter,
                {1, 1, 1, 0.95f}, false);
}

void UiSystem::Present(World&) {
    if (GuiPass::current == this) GuiPass::current = nullptr;
    // Free the textures of sprites and fonts nobody holds any more.
    std::erase_if(spriteTextures_, [&](const SpriteTexture& s) {
        if (!s.sprite.expired()) return false;
        if (overlay_) overlay_->DestroyTexture(s.texture);
        return true;
    });
    text_->Sweep();
}

TextureId UiSystem::TextureOf(const std::shared_ptr<Sprite>& sprite) {
    // The address alone isn't enough: a new sprite may be given the address of a freed one whose
    // entry Present hasn't removed yet.
    for (const SpriteTexture& s : spriteTextures_)
        if (s.key == sprite.get() && !s.sprite.expired()) return s.texture;
    // A sprite with no area or too few bytes gets an empty id, and DrawImage then draws nothing.
    if (sprite->width <= 0 || sprite->height <= 0 ||
        sprite->rgba.size() < static_cast<size_t>(sprite->width) * sprite->height * 4)
        return {};
    const TextureId t = overlay_->CreateTexture(sprite->width, sprite->height, sprite->rgba.data());
    // The entry only watches the sprite and doesn't keep it alive. Pixels are uploaded once, so
    // later changes to them don't show.
    spriteTextures_.push_back({sprite, sprite.get(), t});
    return t;
}

// Works in three passes, because a button's image may come before or after the button in the list:
// all looks must be set before the first image is drawn.
void UiSystem::Draw(World&) {
    if (!overlay_) return;
    for (const Element& e : elements_)
        if (e.image) {
            // Without this reset, an image would keep its pressed or disabled look after its
            // button went away.
            e.image->stateTint_ = {1, 1, 1, 1};
            e.image->stateSprite_.reset();
        }
    for (const Element& e : elements_) {
        if (!Usable(e.button)) continue;
        UiImage* g = e.button->Graphic();
        if (!g) continue;
        switch (e.button->CurrentState()) {
            case UiButton::State::Normal:
                g->stateTint_ = e.button->normalColor;
                break;
            case UiButton::State::Pressed:
                g->stateTint_ = e.button->pressedColor;
                g->stateSprite_ = e.button->pressedSprite;
                break;
            case UiButton::State::Disabled:
                g->stateTint_ = e.button->disabledColor;
                g->stateSprite_ = e.button->disabledSprite;
                break;
        }
    }
    for (const Element& e : elements_) {
        if (!e.rect) continue;
        // The image comes first, so text on the same object lies over it.
        if (Usable(e.image)) DrawImage(e);
        if (Usable(e.text)) {
            const UiText& t = *e.text;
            const std::shared_ptr<Font>& font = t.font ? t.font : defaultFont_;
            // Font sizes are canvas units and follow the vertical scale: 32 at scale 1.5 is drawn
            // at 48 pixels.
            const int px = static_cast<int>(std::lround(t.fontSize * e.rect->ScreenScale().y));
            text_->Draw(font, e.rect->ScreenRect(), t.text, px, t.alignment, t.color, t.wrap);
        }
    }
}

void UiSystem::DrawImage(const Element& e) {
    const UiImage& img = *e.image;
    const Color color = Multiply(img.color, img.stateTint_);
    if (color.a <= 0) return;
    // The sprite for the pressed or disabled state replaces the image's own; without either, the
    // rectangle is filled with plain colour.
    const Asset<Sprite>& sprite = img.stateSprite_ ? img.stateSprite_ : img.sprite;
    const PixelRect& r = e.rect->ScreenRect();
    if (!sprite) {
        if (img.rotation != 0.0f)
            overlay_->DrawRotatedQuad(r, img.rotation, color);
        else
            overlay_->DrawQuad(r, color);
        return;
    }
    const TextureId tex = TextureOf(sprite);
    if (!tex) return;
    if (!sprite->Sliced()) {
        PixelRect q = r;
        if (img.keepAspect && sprite->width > 0 && sprite->height > 0) {
            const float aspect = static_cast<float>(sprite->width) / sprite->height;
            // A sprite of aspect 2 in a 300 by 100 rectangle is too narrow for it (3 > 2): it
            // becomes 200 wide and moves right by 50. In 100 by 100 it becomes 50 high and moves
            // down by 25. The max keeps a zero height from being a divisor.
            if (q.w / std::max(q.h, 1e-6f) > aspect) {
                const float w = q.h * aspect;
                q.x += (q.w - w) * 0.5f;
                q.w = w;
            } else {
                const float h = q.w / aspect;
                q.y += (q.h - h) * 0.5f;
                q.h = h;
            }
        }
        if (img.rotation != 0.0f)
            overlay_->DrawRotatedQuad(q, img.rotation, color, tex);
        else
            overlay_->DrawQuad(q, color, tex);
        return;
    }
    // Nine slices: corners keep their size (in canvas units), edges stretch one way, the
    // centre both ways. Borders shrink together when the rectangle is smaller than they are.
    const Vec2 s = e.rect->ScreenScale();
    // Border pixels of the sprite count as canvas units: 32 at scale 1.5 covers 48 screen pixels.
    float bl = sprite->border.x * s.x, bt = sprite->border.y * s.y;
    float br = sprite->border.z * s.x, bb = sprite->border.w * s.y;
    if (bl + br > r.w && bl + br > 0) {
        // Borders of 30 and 30 in a width of 40 are both scaled by 2/3 to 20, which leaves the
        // middle column empty.
        const float k = r.w / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bt + bb > r.h && bt + bb > 0) {
        const float k = r.h / (bt + bb);
        bt *= k;
        bb *= k;
    }
    const float xs[4] = {r.x, r.x + bl, r.x + r.w - br, r.x + r.w};
    const float ys[4] = {r.y, r.y + bt, r.y + r.h - bb, r.y + r.h};
    // Both are above zero here, since TextureOf gives no texture to a sprite without area.
    const float W = static_cast<float>(sprite->width), H = static_cast<float>(sprite->height);
    // These use the full borders even when the screen borders shrank, so a corner is squeezed
    // rather than cropped. A border of 30 in a 96 wide sprite gives cuts at 0.3125 and 0.6875.
    const float us[4] = {0, sprite->border.x / W, 1 - sprite->border.z / W, 1};
    const float vs[4] = {0, sprite->border.y / H, 1 - sprite->border.w / H, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const PixelRect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // Skips columns and rows without extent, such as a zero border or a middle squeezed
            // away.
            if (q.w <= 0 || q.h <= 0) continue;
            overlay_->DrawQuad(q, color, tex, Vec4(us[i], vs[j], us[i + 1], vs[j + 1]));
        }
}

void UiSystem::DrawLabel(const PixelRect& rect, std::string_view text, const TextStyle& style) {
    if (!Drawing()) return;
    text_->Draw(defaultFont_, rect, text, style.fontSize, style.alignment, style.color,
                style.wordWrap);
}

void UiSystem::DrawBox(const PixelRect& rect, const Color& color) {
    if (Drawing()) overlay_->DrawQuad(rect, color);
}

}  // namespace Engine
