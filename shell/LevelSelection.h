// The level list of the scene "LevelSelection": one button per level, opened once its level
// is completed (store key "Level" + index = 1), the selected level `Levelno` that the
// gameplay scene reads, and the loading panel before the gameplay scene. A tap on a locked
// button shakes it and says which level opens it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace Engine {
class Object;
}

class LevelSelection final : public Engine::Behaviour {
    SW_COMPONENT(LevelSelection, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> Loading;              // shown while the gameplay scene is due
    std::vector<Engine::Ref<Engine::Object>> Levels;  // level buttons; first child: lock overlay
    /// The selected level: index of the level chosen last; 0 at start, kept across scenes.
    static int Levelno;

    /// Selects level `Level` and starts the loading sequence.
    void Button(int Level);
    void Back();
    /// Loading panel, 4 s, then the scene "GamePlay".
    Engine::Sequence loading();

    void OnStart() override;
    void OnFrame() override;
    void OnGui() override;

    /// The answer to the last tap on a locked button ("Finish Level 2 first") while it shows,
    /// else empty.
    const std::string& LockedMessage() const { return lockedMessage_; }
    /// How long a locked button shakes and its answer shows, seconds.
    static constexpr float kShakeSeconds = 0.45f;
    static constexpr float kMessageSeconds = 2.5f;

private:
    void ShowInt();
    void Locked(size_t index);
    void StopShaking();

    std::string lockedMessage_;
    float messageLeft_ = 0.0f;             // s the answer still shows
    Engine::Ref<Engine::Object> tapped_;   // the locked button tapped last
    Engine::Ref<Engine::Object> shaking_;  // the locked button shaking, if any
    Engine::Vec2 shakeFrom_{0.0f};         // its offset before the shake
    float shakeTime_ = 0.0f;               // s into the shake
};
