// The level list of the scene "LevelSelection": one button per level, opened once its level
// is completed (store key "Level" + index = 1), the selected level `Levelno` that the
// gameplay scene reads, and the loading panel before the gameplay scene.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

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

private:
    void ShowInt();
};
