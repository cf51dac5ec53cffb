/*
 * Tests the subject's distance anew on each GUI pass and draws the text while it is near.
 */
#include "missions/GoalPrompt.h"

#include "missions/HintText.h"
#include "platform/core/Object.h"

using namespace Engine;

SW_REFLECT(GoalPrompt) {
    type.Field("text", &GoalPrompt::text);
    type.Field("subject", &GoalPrompt::subject, true);
    type.Field("radius", &GoalPrompt::radius);
}

bool GoalPrompt::Showing() const {
    const Object* who = subject.Get();
    if (!who || !who->ActiveInHierarchy()) return false;
    const Vec3 d = who->GetTransform().Position() - GetTransform().Position();
    // Compares squares, ignoring height: offsets 3 and 4 give 25, within 49 for radius 7.
    return d.x * d.x + d.z * d.z <= radius * radius;
}

void GoalPrompt::OnGui() {
    if (Showing()) HintText::Draw(text, 0.55f, Color(1.0f, 0.9f, 0.3f, 1.0f));
}
