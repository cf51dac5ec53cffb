// The pressed flags of the eight arm buttons: class-wide values shared by every button and
// every arm rig in the process, false when the app starts. Scene loads leave them alone;
// the buttons clear their own flags when they are switched on or off.
#pragma once

#include "excavator/ButtonType.h"

class ButtonsInfo {
public:
    static bool baseLeftPressing;
    static bool baseRightPressing;
    static bool arm1upPressing;
    static bool arm1downPressing;
    static bool arm2upPressing;
    static bool arm2downPressing;
    static bool bucketupPressing;
    static bool bucketdownPressing;

    /// The flag a button type drives, or null for a value outside the declared ones.
    static bool* Flag(ButtonType type);
    /// Reads the flag of a button type; false for a value outside the declared ones.
    static bool IsPressed(ButtonType type);
    /// Clears all eight flags.
    static void ReleaseAll();
};
