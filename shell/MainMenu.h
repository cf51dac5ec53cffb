// The main menu screen of the scene "MainMenu": the control-mode choice, the settings and
// quit dialogs, the way to the level list through the mode selection, the store and privacy
// pages, and the music buttons. Every operation is bound to a button in the scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Engine {
class AudioSource;
class Object;
}  // namespace Engine

class MainMenu final : public Engine::Behaviour {
    SW_COMPONENT(MainMenu, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> Setting;             // settings panel with the mode choices
    Engine::Ref<Engine::Object> Exit;                // quit-confirmation panel
    Engine::Ref<Engine::Object> ModeSelection;       // game-mode panel, reached through Play
    Engine::Ref<Engine::Object> Loading;             // loading panel of the Play sequence
    Engine::Ref<Engine::Object> LoadingAdviesrment;  // loading panel while an interstitial is due
    Engine::Ref<Engine::Object> CommingSoonPanal;    // coming-soon panel
    Engine::Ref<Engine::Object> Steering;            // marker of the steering-wheel mode
    Engine::Ref<Engine::Object> Touch;               // marker of the touch-screen mode
    Engine::Ref<Engine::Object> Gyro;                // marker of the tilt mode
    Engine::Ref<Engine::AudioSource> Music;          // menu music

    void steering();
    void gyro();
    void touch();
    void setting();
    void SettingBack();
    void Play();
    void exit();
    void No();
    void Yes();
    void MoreGame();
    void RetsUs();
    void Pp();
    void GameAds();
    void GAmeAds2();
    void Reilway();
    void Construction();
    void ComingSoonBack();
    void BackToMaine();
    void MusicPlay();
    void MusicStop();

    /// Loading panel for 4 s, then the mode selection.
    Engine::Sequence loading();
    /// Advertisement loading panel with an interstitial at 2 s, then the mode selection.
    Engine::Sequence loadingAds();
    /// Advertisement loading panel with an interstitial at 2 s, then the level list.
    Engine::Sequence loadingScenChange();

    void OnStart() override;

private:
    void ShowInt();
    /// Opens the page under a settings key.
    void OpenPage(const char* key);
    /// The menu music: `Music`, or the surviving music object's source once the scene's
    /// own copy has gone.
    Engine::AudioSource* MusicSource() const;
};
