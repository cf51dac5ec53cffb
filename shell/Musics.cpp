#include "shell/Musics.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

Ref<Musics> Musics::instance;

SW_REFLECT(Musics) {}

Musics* Musics::Instsnce() {
    return instance.Get();
}

void Musics::OnCreate() {
    Musics* registered = instance.Get();
    if (registered && registered != this) {
        // A second copy: switched off at once so that its audio source never starts.
        GetObject().SetActive(false);
        GetWorld().Destroy(&GetObject());
    } else {
        instance = this;
    }
    GetObject().KeepOnSceneLoad();
}

void Musics::OnStart() {
    GetWorld().SetTimeScale(1.0f);
}
