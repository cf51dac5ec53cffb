#include "platform/ui/UiImage.h"

namespace Engine {

SW_REFLECT(UiImage) {
    type.Field("color", &UiImage::color);
    type.Field("sprite", &UiImage::sprite);
    type.Field("raycastTarget", &UiImage::raycastTarget);
    type.Field("preserveAspect", &UiImage::preserveAspect);
}

}  // namespace Engine
