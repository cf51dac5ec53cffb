// The page's side (web/pre.js) mounts the data folder on IndexedDB before the game starts and
// reads it in; these calls ask it whether that worked and to write the folder back.
#include <emscripten.h>

#include "platform/store/StorePersistence.h"

namespace Engine::StorePersistence {

namespace {
// clang-format off
EM_JS(int, PagePersists, (), {
    return Module.siteworkSave && Module.siteworkSave.persists ? 1 : 0;
});
EM_JS(void, PageFlush, (), {
    if (Module.siteworkSave) Module.siteworkSave.flush();
});
// clang-format on
}  // namespace

bool Persists() {
    return PagePersists() != 0;
}

void Flush() {
    PageFlush();
}

}  // namespace Engine::StorePersistence
