// A pressable element. While interactable, pointers that go down on it reach the pointer
// handlers of its object, it shows its pressed look while held, and a pointer that goes up
// over it clicks it. A click runs the operation bound in the scene: `onClick` by name on the
// first component of `onClickObject` that has it (or on the component type named in
// `onClickComponent`), with `onClickArg` converted to the argument the operation takes.
// A button that is not interactable shows its disabled look and takes no pointer events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiImage.h"

namespace Engine {

class UiButton final : public Behaviour {
    SW_COMPONENT(UiButton, Behaviour)
public:
    /// The look of the button at a moment.
    enum class State { Normal, Pressed, Disabled };

    bool interactable = true;
    /// The image that shows the button's state; empty uses the image on this object.
    Ref<UiImage> stateImage;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    /// Sprites that replace the image's sprite while pressed or disabled (optional).
    Asset<Sprite> pressedSprite;
    Asset<Sprite> disabledSprite;

    /// The click binding.
    Ref<Object> onClickObject;
    std::string onClickComponent;
    std::string onClick;
    std::string onClickArg;

    void SetInteractable(bool on);
    bool Interactable() const { return interactable; }
    /// Held by at least one pointer.
    bool IsPressed() const { return pressCount_ > 0; }
    State CurrentState() const;
    /// Also runs `listener` on every click (for code-built interfaces).
    void AddClickListener(std::function<void()> listener);
    /// Clicks the button: the bound operation, then the listeners.
    void Click();
    /// The image that shows the state (the target graphic, else this object's image).
    UiImage* Graphic() const;

    void OnStart() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    int pressCount_ = 0;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace Engine
