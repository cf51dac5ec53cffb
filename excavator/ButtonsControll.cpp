/*
 * Mirrors a pointer press into one shared flag, and sends pointer-up, enabling and disabling
 * through the same release.
 */
#include "excavator/ButtonsControll.h"

#include "excavator/ButtonsInfo.h"

SW_REFLECT(ButtonsControll) {
    type.Field("currentBtn", &ButtonsControll::currentBtn);
    type.Field("pressing", &ButtonsControll::pressing);
}

void ButtonsControll::OnPointerDown(const Engine::PointerEvent&) {
    pressing = true;
    if (bool* flag = ButtonsInfo::Flag(currentBtn)) *flag = true;
}

void ButtonsControll::OnPointerUp(const Engine::PointerEvent&) {
    Release();
}

void ButtonsControll::OnEnable() {
    Release();
}

void ButtonsControll::OnDisable() {
    Release();
}

// Clears the flag even if this button was not pressed, so it also ends a hold begun elsewhere.
void ButtonsControll::Release() {
    pressing = false;
    if (bool* flag = ButtonsInfo::Flag(currentBtn)) *flag = false;
}
