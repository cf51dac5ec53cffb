/*
 * Registers the image's public fields by name for reflection; the per-frame state tint and sprite
 * are left out.
 */
#include "platform/ui/UiImage.h"

namespace Engine {

SW_REFLECT(UiImage) {
    type.Field("color", &UiImage::color);
    type.Field("sprite", &UiImage::sprite);
    type.Field("takesPointers", &UiImage::takesPointers);
    type.Field("keepAspect", &UiImage::keepAspect);
    type.Field("rotation", &UiImage::rotation);
}

}  // namespace Engine
