/*
 * Exposes the text component's seven public settings to reflection, each under a string name that
 * matches its C++ member.
 */
#include "platform/ui/UiText.h"

namespace Engine {

SW_REFLECT(UiText) {
    type.Field("text", &UiText::text);
    type.Field("font", &UiText::font);
    type.Field("fontSize", &UiText::fontSize);
    type.Field("alignment", &UiText::alignment);
    type.Field("color", &UiText::color);
    type.Field("wrap", &UiText::wrap);
    type.Field("takesPointers", &UiText::takesPointers);
}

}  // namespace Engine
