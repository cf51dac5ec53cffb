/*
 * Draws a timed text, at most one per world. Show sets an end time and puts this message in a slot
 * shared by the world; OnGui draws only while the slot still holds it and its time is not up.
 */
#include "missions/StepMessage.h"

#include "missions/HintText.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {
// The message shown last in a world: only it is drawn.
struct NewestMessage {
    Ref<StepMessage> message;
};
}  // namespace

SW_REFLECT(StepMessage) {
    type.Field("text", &StepMessage::text);
    type.Field("seconds", &StepMessage::seconds);
    type.Field("showWhenOn", &StepMessage::showWhenOn);
}

void StepMessage::Show() {
    // A repeated call restarts the time: with 3 seconds, calls at 10 and 12 end it at 15.
    until_ = GetWorld().GetTime().time + seconds;
    GetWorld().Local<NewestMessage>().message = this;
}

bool StepMessage::Showing() const {
    // A replaced message does not return when the newer one runs out, as the slot keeps the newer
    // one.
    return GetWorld().Local<NewestMessage>().message.Get() == this &&
           GetWorld().GetTime().time < until_;
}

void StepMessage::OnEnable() {
    if (showWhenOn) Show();
}

void StepMessage::OnGui() {
    if (Showing()) HintText::Draw(text, 0.3f, Color(1.0f, 1.0f, 1.0f, 1.0f));
}
