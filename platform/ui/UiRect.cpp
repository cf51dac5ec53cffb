/*
 * Keeps an element's layout settings and answers point and aspect queries; the UI system, looked
 * up through the world on each use, computes the screen rectangle.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace Engine {

SW_REFLECT(UiRect) {
    type.Field("anchorMin", &UiRect::anchorMin);
    type.Field("anchorMax", &UiRect::anchorMax);
    type.Field("pivot", &UiRect::pivot);
    type.Field("offset", &UiRect::offset);
    type.Field("size", &UiRect::size);
    type.Field("safeArea", &UiRect::safeArea);
    type.Field("minAspect", &UiRect::minAspect);
    type.Field("maxAspect", &UiRect::maxAspect);
}

void UiRect::Set(const Vec2& anchorMinValue, const Vec2& anchorMaxValue, const Vec2& pivotValue,
                 const Vec2& offsetValue, const Vec2& sizeValue) {
    anchorMin = anchorMinValue;
    anchorMax = anchorMaxValue;
    pivot = pivotValue;
    offset = offsetValue;
    size = sizeValue;
}

void UiRect::Stretch(float margin) {
    // Size adds to the anchored span, so margin 10 in a 200-unit parent gives 200 - 20 = 180,
    // centred by the pivot.
    Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * margin, -2 * margin});
}

void UiRect::Fresh() const {
    if (UiSystem* ui = UiSystem::Find(GetWorld())) ui->LayOutIfStale();
}

bool UiRect::Contains(const Vec2& p) const {
    Fresh();
    // Right and bottom edges are excluded, so touching elements never share a border point and an
    // empty rectangle contains none.
    return p.x >= screen_.x && p.y >= screen_.y && p.x < screen_.x + screen_.w &&
           p.y < screen_.y + screen_.h;
}

bool UiRect::ShownOn(const Vec2& screen) const {
    // Avoids dividing by zero; the limits are then ignored.
    if (screen.y <= 0) return true;
    const float aspect = screen.x / screen.y;
    // Limits are inclusive: 1920x1080 gives about 1.78, failing a minAspect of 2.
    return (minAspect <= 0 || aspect >= minAspect) && (maxAspect <= 0 || aspect <= maxAspect);
}

void UiRect::OnDisable() {
    if (UiSystem* ui = UiSystem::Find(GetWorld())) ui->ElementDisabled(GetObject());
}

}  // namespace Engine
