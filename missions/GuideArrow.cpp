#include "missions/GuideArrow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiSystem.h"

using namespace Engine;

SW_REFLECT(GuideArrow) {
    type.Field("target", &GuideArrow::target, true);
    type.Field("route", &GuideArrow::route);
    type.Field("height", &GuideArrow::height);
    type.Field("bobHeight", &GuideArrow::bobHeight);
    type.Field("bobSpeed", &GuideArrow::bobSpeed);
    type.Field("turnSpeed", &GuideArrow::turnSpeed);
    type.Field("length", &GuideArrow::length);
    type.Field("topBand", &GuideArrow::topBand);
}

namespace {
// How far in from the screen's edges the edge pointer sits, as a share of the shorter side.
constexpr float kPointerInset = 0.1f;
}  // namespace

void GuideArrow::OnStart() {
    for (MeshRenderer* m : GetObject().GetComponents<MeshRenderer>()) meshes_.emplace_back(m);
}

void GuideArrow::OnLateFrame() {
    Object* marked = target.Get();
    const bool shown = marked && marked->ActiveInHierarchy();
    if (shown != shown_) {
        shown_ = shown;
        for (const Ref<MeshRenderer>& m : meshes_)
            if (MeshRenderer* mesh = m.Get()) mesh->SetEnabled(shown);
    }
    pointing_ = false;
    if (!shown) return;
    const double t = GetWorld().GetTime().time;
    const float bob = bobHeight * static_cast<float>(std::sin(t * bobSpeed));
    const Vec3 base = marked->GetTransform().Position();
    float lift = height + bob;

    // Only a drawn screen needs the arrow kept in view (headless, nothing is drawn).
    const UiSystem* ui = UiSystem::Find(GetWorld());
    const Camera* camera = ui && ui->Drawing() ? Camera::Current(GetWorld()) : nullptr;
    if (camera) {
        const Vec2 screen = ui->ScreenSize();
        const float band = topBand * screen.y;
        const Vec3 tip = camera->WorldToScreenPoint(base, screen);
        const auto topAt = [&](float h) {
            return camera->WorldToScreenPoint(base + Vec3(0, h + length, 0), screen);
        };
        // The target lies in front of the camera, within the screen's width.
        const bool ahead = tip.z > 0.0f && tip.x >= 0.0f && tip.x <= screen.x;
        const Vec3 top = ahead ? topAt(lift) : Vec3(0);
        if (ahead && top.y < band && top.z > 0.0f) {
            // Float lower until the top clears the banners (the screen's y grows downward,
            // and a lower arrow stands lower on the screen).
            float lo = 0.0f, hi = lift;
            for (int i = 0; i < 12; ++i) {
                const float mid = 0.5f * (lo + hi);
                (topAt(mid).y < band ? hi : lo) = mid;
            }
            lift = lo;
        }
        // Off the screen, or hidden behind the banners: point the way from the edge.
        const bool onScreen = ahead && tip.y >= band && tip.y <= screen.y;
        if (!onScreen) {
            Vec2 d(tip.x - screen.x / 2, tip.y - screen.y / 2);
            if (tip.z <= 0.0f) d = -d;  // behind the camera the projection is mirrored
            if (glm::length(d) > 1e-3f) {
                pointing_ = true;
                pointer_ = glm::normalize(d);
            }
        }
    }
    const float yaw = static_cast<float>(std::fmod(t * turnSpeed, 360.0));
    GetTransform().SetPositionAndRotation(base + Vec3(0, lift, 0), Euler(0, yaw, 0));
}

void GuideArrow::OnGui() {
    if (!pointing_ || !Gui::Shown()) return;  // placing it costs hit tests: only when seen
    const float w = static_cast<float>(Gui::ScreenWidth());
    const float h = static_cast<float>(Gui::ScreenHeight());
    const float unit = std::min(w, h);
    // The pointer sits where the line from the middle toward the target meets a frame inset
    // from the edges (below the banners at the top).
    const float inset = unit * kPointerInset;
    const float left = inset, right = w - inset, top = std::max(inset, topBand * h + inset * 0.5f),
                bottom = h - inset;
    const Vec2 centre(w / 2, h / 2);
    float s = 1e9f;
    if (pointer_.x > 1e-4f) s = std::min(s, (right - centre.x) / pointer_.x);
    if (pointer_.x < -1e-4f) s = std::min(s, (left - centre.x) / pointer_.x);
    if (pointer_.y > 1e-4f) s = std::min(s, (bottom - centre.y) / pointer_.y);
    if (pointer_.y < -1e-4f) s = std::min(s, (top - centre.y) / pointer_.y);
    // Slid toward the middle until it keeps clear of the controls and panels.
    const float size = unit * 0.11f;
    UiSystem* ui = UiSystem::Find(GetWorld());
    const auto boxAt = [&](float along) {
        const Vec2 c = centre + pointer_ * along;
        return PixelRect{c.x - size / 2, c.y - size / 2, size, size};
    };
    while (ui && s > size && ui->Occupied(boxAt(s))) s -= size * 0.25f;
    if (s <= size) return;  // no free place on the way: the 3D arrow is enough
    const Vec2 at = centre + pointer_ * s;
    // One of eight arrows, by the direction (screen y grows downward).
    static const char* const kArrows[8] = {"\u2192", "\u2198", "\u2193", "\u2199",
                                           "\u2190", "\u2196", "\u2191", "\u2197"};
    const float angle = std::atan2(pointer_.y, pointer_.x);
    const int octant = (static_cast<int>(std::lround(angle / (kPi / 4))) + 8) % 8;
    Gui::Box({at.x - size / 2, at.y - size / 2, size, size}, Color(0.05f, 0.06f, 0.08f, 0.6f));
    TextStyle style;
    style.fontSize = static_cast<int>(size * 0.8f);
    style.alignment = TextAlignment::MiddleCenter;
    style.color = Color(0.15f, 0.85f, 0.25f, 1.0f);
    Gui::Label({at.x - size / 2, at.y - size / 2, size, size}, kArrows[octant], style);
}
