/*
 * Reflects the link's end points, entry radius and two-way switch under their member names.
 */
#include "platform/navigation/OffMeshLink.h"

namespace Engine {

SW_REFLECT(OffMeshLink) {
    type.Field("start", &OffMeshLink::start);
    type.Field("end", &OffMeshLink::end);
    type.Field("radius", &OffMeshLink::radius);
    type.Field("bidirectional", &OffMeshLink::bidirectional);
}

}  // namespace Engine
