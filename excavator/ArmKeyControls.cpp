/*
 * Turns keys, pad shoulders and stick directions into the pressed flags that move the excavator's
 * arm. One table pairs each flag with its inputs and its help wording, and the help text is built
 * from that same table. Each frame every row is reduced to held or not held and compared with its
 * state from the frame before, and the shared flag is written only on a change. Switching the
 * component off releases whatever it still holds.
 */
#include "excavator/ArmKeyControls.h"

#include <string>

#include "excavator/ButtonsInfo.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"

using namespace Engine;

SW_REFLECT(ArmKeyControls) {
    type.Field("helpPanel", &ArmKeyControls::helpPanel);
    type.Field("helpHint", &ArmKeyControls::helpHint);
    type.Field("helpText", &ArmKeyControls::helpText);
    type.Field("helpKey", &ArmKeyControls::helpKey);
    type.Field("stickThreshold", &ArmKeyControls::stickThreshold);
}

// The flag names do not match the joints they move: the rig turns the bucket on arm2up and
// arm2down, and the second arm on bucketup and bucketdown. The wording in `does` follows the
// joint, so keep it that way when editing a row.
const std::array<ArmKeyControls::Binding, kButtonTypeCount>& ArmKeyControls::Bindings() {
    // The pad follows the usual two-stick excavator pattern: left stick swing and second arm,
    // right stick first arm and bucket; the shoulders swing too. The input service reports
    // the left and right shoulders as the keys T and E. Sticks read +y downward, so pushing a
    // stick forward is the negative side.
    static const std::array<Binding, kButtonTypeCount> bindings = {{
        {ButtonType::baseLeft,
         {KeyCode::Q, KeyCode::T},
         GamepadAxis::LeftX,
         -1,
         "left stick left, left shoulder",
         "swing the arm left on screen"},
        {ButtonType::baseRight,
         {KeyCode::E, KeyCode::None},
         GamepadAxis::LeftX,
         +1,
         "left stick right, right shoulder",
         "swing the arm right on screen"},
        {ButtonType::arm1up,
         {KeyCode::I, KeyCode::None},
         GamepadAxis::RightY,
         +1,
         "right stick back",
         "raise the first arm"},
        {ButtonType::arm1down,
         {KeyCode::K, KeyCode::None},
         GamepadAxis::RightY,
         -1,
         "right stick forward",
         "lower the first arm"},
        {ButtonType::arm2up,
         {KeyCode::O, KeyCode::None},
         GamepadAxis::RightX,
         -1,
         "right stick left",
         "curl the bucket up"},
        {ButtonType::arm2down,
         {KeyCode::L, KeyCode::None},
         GamepadAxis::RightX,
         +1,
         "right stick right",
         "open the bucket down"},
        {ButtonType::bucketup,
         {KeyCode::U, KeyCode::None},
         GamepadAxis::LeftY,
         +1,
         "left stick back",
         "draw the second arm in and up"},
        {ButtonType::bucketdown,
         {KeyCode::J, KeyCode::None},
         GamepadAxis::LeftY,
         -1,
         "left stick forward",
         "swing the second arm out and down"},
    }};
    return bindings;
}

// A row whose first key is named Q gives "Q  (left stick left, left shoulder):  swing the arm left
// on screen". The closing help-key line has no line break after it.
std::string ArmKeyControls::HelpText(KeyCode helpKey) {
    std::string text;
    for (const Binding& b : Bindings()) {
        // The second key is the pad's shoulder, named in the pad's part of the line.
        text += std::string(EnumInfoOf<KeyCode>().Name(static_cast<int>(b.keys[0]))) + "  (" +
                b.pad + "):  " + b.does + "\n";
    }
    text += std::string(EnumInfoOf<KeyCode>().Name(static_cast<int>(helpKey))) +
            ":  show or hide this help";
    return text;
}

void ArmKeyControls::OnStart() {
    if (UiText* t = helpText.Get()) t->text = HelpText(helpKey);
}

void ArmKeyControls::OnFrame() {
    const InputService* in = InputService::Find(GetWorld());
    if (!in) return;
    if (Object* hint = helpHint.Get(); hint && hint->ActiveSelf() != in->KeyboardUsed())
        hint->SetActive(in->KeyboardUsed());
    if (in->GetKeyDown(helpKey))
        if (Object* panel = helpPanel.Get()) panel->SetActive(!panel->ActiveSelf());
    const auto& bindings = Bindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        const Binding& b = bindings[i];
        // Multiplying by the direction folds both sides of an axis into one test: at -0.6 a row
        // with -1 gets 0.6 and is held at the default 0.5, while its +1 partner gets -0.6. The
        // threshold must stay above zero, or a centred stick would hold both.
        bool held = in->GetKey(b.keys[0]) || in->GetKey(b.keys[1]) ||
                    in->GetGamepadAxis(b.axis) * b.direction >= stickThreshold;
        // Writing on changes only keeps idle keys from clearing a flag that an on-screen button is
        // pressing.
        if (held == held_[i]) continue;
        held_[i] = held;
        if (bool* flag = ButtonsInfo::Flag(b.button)) *flag = held;
    }
}

void ArmKeyControls::OnDisable() {
    const auto& bindings = Bindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        if (!held_[i]) continue;
        // Forgetting the held state too lets a key that is still down count as a new press once
        // frames run again.
        held_[i] = false;
        if (bool* flag = ButtonsInfo::Flag(bindings[i].button)) *flag = false;
    }
}
