// The controller of the scene "GamePlay", which holds every level side by side: it shows the
// selected level (LevelSelection::Levelno), places the man at its start point, applies the
// stored control mode, runs the pause and completion sequences with their advertisements,
// stores the progress, and serves the buttons of the pause, completion and settings panels.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Engine {
class AudioSource;
class Object;
}  // namespace Engine

class GamePlay final : public Engine::Behaviour {
    SW_COMPONENT(GamePlay, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> CompletePanel;             // level-complete panel
    Engine::Ref<Engine::Object> PausePanel;                // pause panel
    Engine::Ref<Engine::Object> AdvertisementPanel;        // shown while an interstitial is due
    Engine::Ref<Engine::Object> Setting;                   // settings panel with the mode choices
    Engine::Ref<Engine::Object> VehicleCamera;             // the vehicle camera; off at scene start
    Engine::Ref<Engine::Object> Steering;                  // object of the steering-wheel mode
    Engine::Ref<Engine::Object> Touch;                     // object of the touch-screen mode
    Engine::Ref<Engine::Object> Gyro;                      // object of the tilt mode
    Engine::Ref<Engine::Object> ManPlayer;                 // the man
    std::vector<Engine::Ref<Engine::Object>> Levels;       // one root per level
    std::vector<Engine::Ref<Engine::Object>> ManPosition;  // one start point per level
    Engine::Ref<Engine::AudioSource> Horan;                // the horn

    void steering();
    void gyro();
    void touch();
    void setting();
    void SettingBack();
    void PausePunction();
    void Resume();
    void Home();
    void ReStart();
    void Next();
    void horan();
    /// Sets the active player vehicle back on its wheels or tracks near where it is (for a
    /// machine tipped over or stuck), then closes the pause panel as Resume does.
    void RightVehicle();

    /// Brakes the active vehicle, then advertisement panel, interstitial and, 5 s after the
    /// start, the completion panel with the progress key stored.
    Engine::Sequence Complete();
    /// Advertisement panel, interstitial, then the pause panel 3 s after the start.
    Engine::Sequence Pause();

    void OnStart() override;
};
