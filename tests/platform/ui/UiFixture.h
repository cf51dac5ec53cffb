// A headless world with the input service, the UI system drawing into a recording overlay,
// and helpers that build canvases and buttons and move fingers.
#pragma once

#include "platform/input/InputService.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/RecordingOverlay.h"
#include "tests/support/EngineFixture.h"

namespace Testing {

class UiTest : public EngineTest {
protected:
    UiTest()
        : input(world->AddSubsystem(std::make_unique<Engine::InputService>())),
          ui(world->AddSubsystem(std::make_unique<Engine::UiSystem>(input, &overlay))) {
        canvas = Make("Canvas");
        canvas->AddComponent<Engine::UiCanvas>();
    }
    // The world (and its UI system) goes before the overlay it draws into.
    ~UiTest() override { world.reset(); }

    /// One frame; the overlay holds only that frame's quads afterwards.
    void Frame() {
        overlay.quads.clear();
        Frames(1);
    }
    /// An element with its top-left corner at `at` (canvas units), with an image.
    Engine::Object* Element(const std::string& name, Engine::Object* parent, Engine::Vec2 at,
                            Engine::Vec2 size) {
        Engine::Object* o = Make(name, parent ? parent : canvas);
        o->AddComponent<Engine::UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, at, size);
        o->AddComponent<Engine::UiImage>();
        return o;
    }
    Engine::Object* Button(const std::string& name, Engine::Object* parent, Engine::Vec2 at,
                           Engine::Vec2 size = {200, 100}) {
        Engine::Object* o = Element(name, parent, at, size);
        o->AddComponent<Engine::UiButton>();
        return o;
    }
    void Touch(int64_t finger, Engine::PointerPhase phase, Engine::Vec2 at) {
        input->InjectTouch(finger, phase, at);
    }

    RecordingOverlay overlay;
    Engine::InputService* input;
    Engine::UiSystem* ui;
    Engine::Object* canvas;
};

}  // namespace Testing
