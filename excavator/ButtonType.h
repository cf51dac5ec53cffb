// The identity of an arm button: which of the process-wide pressed flags of ButtonsInfo it
// drives. Stored as a 32-bit integer; scene files name the values.
#pragma once

#include "platform/core/Reflection.h"

/// One of the eight arm buttons, in the order of the flags of ButtonsInfo.
SW_ENUM(ButtonType, baseLeft, baseRight, arm1up, arm1down, arm2up, arm2down, bucketup, bucketdown)

/// Number of declared button types; values outside 0 .. kButtonTypeCount - 1 drive no flag.
inline constexpr int kButtonTypeCount = 8;
