/*
 * Holds the storage of the shared arm flags and maps a button type to its flag. Writers and
 * readers can go through the pointer from Flag, so the mapping exists in one place.
 */
#include "excavator/ButtonsInfo.h"

bool ButtonsInfo::baseLeftPressing = false;
bool ButtonsInfo::baseRightPressing = false;
bool ButtonsInfo::arm1upPressing = false;
bool ButtonsInfo::arm1downPressing = false;
bool ButtonsInfo::arm2upPressing = false;
bool ButtonsInfo::arm2downPressing = false;
bool ButtonsInfo::bucketupPressing = false;
bool ButtonsInfo::bucketdownPressing = false;

// The pointer refers to static storage and stays valid for the whole run. With no default case, a
// compiler can warn about an unhandled new type.
bool* ButtonsInfo::Flag(ButtonType type) {
    switch (type) {
        case ButtonType::baseLeft:
            return &baseLeftPressing;
        case ButtonType::baseRight:
            return &baseRightPressing;
        case ButtonType::arm1up:
            return &arm1upPressing;
        case ButtonType::arm1down:
            return &arm1downPressing;
        case ButtonType::arm2up:
            return &arm2upPressing;
        case ButtonType::arm2down:
            return &arm2downPressing;
        case ButtonType::bucketup:
            return &bucketupPressing;
        case ButtonType::bucketdown:
            return &bucketdownPressing;
    }
    return nullptr;  // a value set from code outside the declared ones
}

bool ButtonsInfo::IsPressed(ButtonType type) {
    const bool* flag = Flag(type);
    return flag && *flag;
}

void ButtonsInfo::ReleaseAll() {
    // Dereferences without a null test, which holds only while every value below kButtonTypeCount
    // has a case in Flag.
    for (int i = 0; i < kButtonTypeCount; ++i) *Flag(static_cast<ButtonType>(i)) = false;
}
