/*
 * Formats an ad error for logs, such as "Code 3: No fill."
 */
#include "platform/ads/AdTypes.h"

namespace Engine {

std::string AdError::ToString() const {
    return "Code " + std::to_string(code) + ": " + message;
}

}  // namespace Engine
