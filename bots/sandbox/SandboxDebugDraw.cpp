/*
 * Draws the world axes and crate outlines once per frame while the renderer's debug overlay is on;
 * the addition at the end creates the component and fills its list from the crates already built.
 */
#include "bots/sandbox/SandboxDebugDraw.h"

#include "bots/sandbox/Sandbox.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

using namespace Engine;

SW_REFLECT(SandboxDebugDraw) {
    type.Field("outlined", &SandboxDebugDraw::outlined);
}

void SandboxDebugDraw::OnLateFrame() {
    Renderer* renderer = GetWorld().GetSubsystem<Renderer>();
    if (!renderer || !renderer->DebugOverlay()) return;
    DebugLines& lines = renderer->Debug();
    const Vec3 o(0.0f, 0.02f, 0.0f);
    lines.Add(o, o + Axis::Right * 2.0f, {1, 0.2f, 0.2f, 1});
    lines.Add(o, o + Axis::Up * 2.0f, {0.2f, 1, 0.2f, 1});
    lines.Add(o, o + Axis::Forward * 2.0f, {0.3f, 0.5f, 1, 1});
    for (const Ref<Object>& ref : outlined)
        if (Object* obj = ref.Get(); obj && obj->ActiveInHierarchy()) {
            const Transform& t = obj->GetTransform();
            // Scale doubles as size for the sandbox's unit boxes, so half of it gives the half
            // extents: a 1 m crate yields 0.5 on each axis. Position and rotation are read anew
            // each frame, so the outline follows a falling crate.
            lines.AddBox(t.Position(), t.LossyScale() * 0.5f, t.Rotation(), {0.2f, 0.95f, 1, 1});
        }
}

void AddSandboxDebugLines(World& world, SandboxObjects& objects) {
    Object* o = world.CreateObject("Debug Lines");
    auto* draw = o->AddComponent<SandboxDebugDraw>();
    for (Object* crate : objects.crates) draw->outlined.emplace_back(crate);
}
