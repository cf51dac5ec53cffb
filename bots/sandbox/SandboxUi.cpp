// The Sandbox's interface showcase: a panel with buttons in their three looks, text in three
// alignments and the arm-button icons, an on-screen joystick and a jump button, and a GUI-pass
// readout of the axes. In headless runs one demo finger holds the "Pressed" button down so that
// every look is exercised at once; with a window the real pointer is left alone. U shows and
// hides the whole canvas.
#include <cstdio>
#include <string>

#include "bots/sandbox/Sandbox.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/Gui.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchJoystick.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/window/Window.h"

using namespace Engine;

namespace {

// The finger id the demo press uses; real touch screens number their fingers from zero up.
constexpr int64_t kDemoFinger = 0x5A4D0001;

// Presses a button with a finger that never lifts, once the layout has placed the button.
// Headless only: in a window a finger the player never put down would hold the button and
// stand among their own pointers.
class SandboxHeldFinger : public Behaviour {
    SW_COMPONENT(SandboxHeldFinger, Behaviour)
public:
    Ref<UiRect> target;
    void OnFrame() override {
        if (done_ || !target) return;
        if (GetWorld().GetSubsystem<Window>()) {
            done_ = true;
            return;
        }
        if (target->ScreenRect().w <= 0) return;
        if (InputService* in = InputService::Find(GetWorld()))
            in->InjectTouch(kDemoFinger, PointerPhase::Down, target->ScreenCenter());
        done_ = true;
    }

private:
    bool done_ = false;
};
SW_REFLECT(SandboxHeldFinger) {
    type.Field("target", &SandboxHeldFinger::target);
}

// U switches the canvas; the GUI pass shows what the input service reads.
class SandboxUiControl : public Behaviour {
    SW_COMPONENT(SandboxUiControl, Behaviour)
public:
    Ref<Object> canvas;
    void OnFrame() override {
        InputService* in = InputService::Find(GetWorld());
        if (in && in->GetKeyDown(KeyCode::U))
            if (Object* c = canvas.Get()) c->SetActive(!c->ActiveSelf());
    }
    void OnGui() override {
        InputService* in = InputService::Find(GetWorld());
        Object* c = canvas.Get();
        if (!in || !c || !c->ActiveSelf()) return;
        char text[160];
        std::snprintf(text, sizeof(text), "Horizontal %+.2f   Vertical %+.2f   Space %s   U hides",
                      in->GetAxisRaw("Horizontal"), in->GetAxisRaw("Vertical"),
                      in->GetKey(KeyCode::Space) ? "held" : "up");
        const int w = Gui::ScreenWidth(), h = Gui::ScreenHeight();
        const int size = h * 3 / 100;
        Gui::Box({w * 0.3f, h - size * 2.2f, w * 0.4f, size * 1.8f}, {0.05f, 0.07f, 0.1f, 0.55f});
        Gui::Label({w * 0.3f, h - size * 2.2f, w * 0.4f, size * 1.8f}, text,
                   {size, TextAlignment::MiddleCenter, {1, 1, 1, 1}});
    }
};
SW_REFLECT(SandboxUiControl) {
    type.Field("canvas", &SandboxUiControl::canvas);
}

Asset<Sprite> SpriteAt(const std::string& path) {
    std::string error;
    Asset<Sprite> s = AssetRegistry::Load<Sprite>(path, error);
    if (!s) Log::Error("[Sandbox] ", error);
    return s;
}

Object* Element(World& w, const std::string& name, Object* parent, Vec2 anchor, Vec2 pivot,
                Vec2 offset, Vec2 size) {
    Object* o = w.CreateObject(name, parent);
    o->AddComponent<UiRect>()->Set(anchor, anchor, pivot, offset, size);
    return o;
}

UiText* Label(World& w, Object* parent, const std::string& text, int size, TextAlignment a,
              float margin = 0) {
    Object* o = w.CreateObject(parent->Name() + " Label", parent);
    o->AddComponent<UiRect>()->Stretch(margin);
    auto* t = o->AddComponent<UiText>();
    t->text = text;
    t->fontSize = size;
    t->alignment = a;
    t->color = {1, 1, 1, 1};
    return t;
}

UiButton* Button(World& w, const std::string& name, Object* parent, Vec2 offset, Vec2 size,
                 const Asset<Sprite>& sprite) {
    Object* o = Element(w, name, parent, {0, 0}, {0, 0}, offset, size);
    o->AddComponent<UiImage>()->sprite = sprite;
    auto* b = o->AddComponent<UiButton>();
    Label(w, o, name, 30, TextAlignment::MiddleCenter);
    return b;
}

}  // namespace

void AddSandboxUi(World& world, SandboxObjects&) {
    const Asset<Sprite> panel = SpriteAt("ui/panel.png");
    const Asset<Sprite> button = SpriteAt("ui/button.png");
    const Asset<Sprite> green = SpriteAt("ui/button-green.png");

    Object* canvas = world.CreateObject("Sandbox Canvas");
    canvas->AddComponent<UiCanvas>();

    // The showcase panel in the top-right corner.
    Object* box = Element(world, "Showcase", canvas, {1, 0}, {1, 0}, {-24, 24}, {600, 526});
    box->AddComponent<UiImage>()->sprite = panel;
    Object* title = Element(world, "Title", box, {0.5f, 0}, {0.5f, 0}, {0, 18}, {560, 50});
    Label(world, title, "Interface", 40, TextAlignment::TopCenter);

    UiButton* normal = Button(world, "Normal", box, {24, 84}, {176, 90}, button);
    UiButton* pressed = Button(world, "Pressed", box, {212, 84}, {176, 90}, button);
    UiButton* disabled = Button(world, "Disabled", box, {400, 84}, {176, 90}, button);
    disabled->SetInteractable(false);
    (void)normal;

    const TextAlignment aligns[] = {TextAlignment::MiddleLeft, TextAlignment::MiddleCenter,
                                    TextAlignment::MiddleRight};
    const char* names[] = {"Left", "Centre", "Right"};
    for (int i = 0; i < 3; ++i) {
        Object* row = Element(world, std::string("Align ") + names[i], box, {0, 0}, {0, 0},
                              {24, 196.0f + i * 70}, {552, 58});
        row->AddComponent<UiImage>()->color = {0, 0, 0, 0.35f};
        Label(world, row, std::string(names[i]) + " aligned", 30, aligns[i], 14);
    }

    const char* icons[] = {"icon-turn-left", "icon-turn-right", "arrow-up",
                           "arrow-down",     "icon-bucket-up",  "icon-bucket-down"};
    for (int i = 0; i < 6; ++i) {
        Object* slot =
            Element(world, icons[i], box, {0, 0}, {0, 0}, {24.0f + i * 93, 418}, {84, 84});
        slot->AddComponent<UiImage>()->sprite = button;
        slot->AddComponent<UiButton>();
        Object* icon = Element(world, std::string(icons[i]) + " Icon", slot, {0.5f, 0.5f},
                               {0.5f, 0.5f}, {0, 0}, {64, 64});
        auto* img = icon->AddComponent<UiImage>();
        img->sprite = SpriteAt("ui/" + std::string(icons[i]) + ".png");
        img->takesPointers = false;
        if (i == 5) {
            // The last one is locked, as a level button is until its level is done.
            slot->GetComponent<UiButton>()->SetInteractable(false);
            Object* lock =
                Element(world, "Lock", slot, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {70, 70});
            lock->AddComponent<UiImage>()->sprite = SpriteAt("ui/lock.png");
        }
    }

    // The walking controls: a joystick bottom-left and a jump button bottom-right.
    Object* stick = Element(world, "Joystick", canvas, {0, 1}, {0, 1}, {60, -60}, {300, 300});
    stick->AddComponent<UiImage>()->sprite = SpriteAt("ui/joystick-base.png");
    Object* knob = Element(world, "Knob", stick, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {130, 130});
    auto* knobImage = knob->AddComponent<UiImage>();
    knobImage->sprite = SpriteAt("ui/joystick-knob.png");
    knobImage->takesPointers = false;
    auto* joystick = stick->AddComponent<TouchJoystick>();
    joystick->knob = knob->GetComponent<UiRect>();
    joystick->range = 110;

    Object* jump = Element(world, "Jump", canvas, {1, 1}, {1, 1}, {-60, -80}, {190, 190});
    jump->AddComponent<UiImage>()->sprite = green;
    jump->AddComponent<UiButton>();
    jump->AddComponent<TouchButton>()->key = KeyCode::Space;
    Label(world, jump, "JUMP", 40, TextAlignment::MiddleCenter);

    Object* control = world.CreateObject("Sandbox UI Control");
    control->AddComponent<SandboxUiControl>()->canvas = canvas;
    control->AddComponent<SandboxHeldFinger>()->target = pressed->GetComponent<UiRect>();
}
