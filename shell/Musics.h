// The background music object: one exists, and it survives every scene load, so the music
// plays on without a restart. A second copy (the main menu's own, when the player comes back
// to the menu) is switched off and destroyed as soon as it is created, before it can sound.
// What plays is the audio source set up on the object in the scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Musics final : public Engine::Behaviour {
    SW_COMPONENT(Musics, Engine::Behaviour)
public:
    /// The registered music object, or null.
    static Musics* Instsnce();
    /// Forgets the registered music object, as at the start of the app.
    static void ResetProcessState() { instance = nullptr; }

    void OnCreate() override;
    void OnStart() override;

private:
    static Engine::Ref<Musics> instance;
};
