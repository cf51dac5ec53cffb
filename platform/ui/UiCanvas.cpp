#include "platform/ui/UiCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace Engine {

SW_REFLECT(UiCanvas) {
    type.Field("referenceSize", &UiCanvas::referenceSize);
    type.Field("heightWeight", &UiCanvas::heightWeight);
    type.Field("shorterSide", &UiCanvas::shorterSide);
    type.Field("drawOrder", &UiCanvas::drawOrder);
}

float UiCanvas::ScaleFor(const Vec2& screen) const {
    if (referenceSize.x <= 0 || referenceSize.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    if (shorterSide)
        return std::min(screen.x, screen.y) / std::min(referenceSize.x, referenceSize.y);
    // Blending in log space keeps the scale symmetric: a screen twice as wide and half as
    // tall as the reference gives 1 at the midpoint, not 1.25.
    const float m = Clamp01(heightWeight);
    const float w = std::log2(screen.x / referenceSize.x);
    const float h = std::log2(screen.y / referenceSize.y);
    return std::exp2(w + (h - w) * m);
}

void UiCanvas::OnEnable() {
    if (UiSystem* ui = UiSystem::Find(GetWorld())) ui->AddCanvas(*this);
}

void UiCanvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Find(GetWorld())) ui->RemoveCanvas(*this);
}

}  // namespace Engine
