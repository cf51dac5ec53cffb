/*
 * Runs a button's click: an operation bound by name in the scene, then the listeners added in
 * code. The binding is text (target object, optional component type, operation, argument) and is
 * resolved by FindOpComponent and ParseArg through the reflection data. OnStart checks the target
 * and operation early; Click resolves them again each time, so it follows later changes to the
 * target. The state shown comes from `interactable` and the press count.
 */
#include "platform/ui/UiButton.h"

#include <charconv>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace Engine {
namespace {

// Walks up the base types, so a binding that names a base type also accepts components derived
// from it.
bool TypeNamed(const TypeInfo& type, std::string_view name) {
    for (const TypeInfo* t = &type; t; t = t->base)
        if (t->name == name) return true;
    return false;
}

// Returns the first match in component order, or null. An empty type name accepts any component
// that has the operation; components waiting to be destroyed are skipped, so a click can't land on
// one.
Component* FindOpComponent(const Object& target, std::string_view typeName, std::string_view op) {
    for (const auto& c : target.Components()) {
        if (c->DestroyPending()) continue;
        if (!typeName.empty() && !TypeNamed(c->Type(), typeName)) continue;
        if (c->Type().FindOp(op)) return c.get();
    }
    return nullptr;
}

// Converts the scene's text argument to what the operation takes.
bool ParseArg(World& world, ArgKind kind, const std::string& text, OpArg& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    switch (kind) {
        case ArgKind::None:
            out = OpArg::None();
            return true;
        case ArgKind::Int: {
            int v = 0;
            auto r = std::from_chars(first, last, v);
            // The whole text must be a number: "12" passes, while "12px" stops at 'p' and fails.
            // Empty text fails too.
            if (r.ec != std::errc() || r.ptr != last) return false;
            out = OpArg::Int(v);
            return true;
        }
        case ArgKind::Float: {
            float v = 0;
            auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last) return false;
            out = OpArg::Float(v);
            return true;
        }
        case ArgKind::Bool:
            // Exactly these four spellings count; "True" or empty text is rejected.
            if (text == "true" || text == "1")
                out = OpArg::Bool(true);
            else if (text == "false" || text == "0")
                out = OpArg::Bool(false);
            else
                return false;
            return true;
        case ArgKind::String:
            out = OpArg::String(text);
            return true;
        case ArgKind::Object: {
            Object* o = text.empty() ? nullptr : world.Find(text);
            // Empty text deliberately means no object and succeeds with null, whereas a name that
            // isn't found is an error.
            if (!text.empty() && !o) return false;
            out = OpArg::ObjectArg(o);
            return true;
        }
    }
    return false;
}

}  // namespace

SW_REFLECT(UiButton) {
    type.Field("interactable", &UiButton::interactable);
    type.Field("stateImage", &UiButton::stateImage);
    type.Field("normalColor", &UiButton::normalColor);
    type.Field("pressedColor", &UiButton::pressedColor);
    type.Field("disabledColor", &UiButton::disabledColor);
    type.Field("pressedSprite", &UiButton::pressedSprite);
    type.Field("disabledSprite", &UiButton::disabledSprite);
    type.Field("onClickObject", &UiButton::onClickObject);
    type.Field("onClickComponent", &UiButton::onClickComponent);
    type.Field("onClick", &UiButton::onClick);
    type.Field("onClickArg", &UiButton::onClickArg);
    type.Op("Click", &UiButton::Click);
    type.Op("SetInteractable", &UiButton::SetInteractable);
}

// The flag changes before the UI system is told, so anything that asks for the state during that
// call already sees Disabled. Setting the same value again does nothing.
void UiButton::SetInteractable(bool on) {
    if (interactable == on) return;
    interactable = on;
    // Held pointers let go without a pointer-up, as when the button is switched off.
    if (!on && pressCount_ > 0)
        if (UiSystem* ui = UiSystem::Find(GetWorld())) ui->ElementDisabled(GetObject());
}

UiButton::State UiButton::CurrentState() const {
    // Disabled wins over Pressed, even while the press count is still above zero.
    if (!interactable) return State::Disabled;
    return pressCount_ > 0 ? State::Pressed : State::Normal;
}

void UiButton::AddClickListener(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

// An assigned stateImage takes precedence over the image on the button's own object; the result is
// null if there is neither.
UiImage* UiButton::Graphic() const {
    if (UiImage* g = stateImage.Get()) return g;
    return GetComponent<UiImage>();
}

void UiButton::OnStart() {
    // A broken binding is reported once, when the scene starts, not on every press.
    if (onClick.empty()) return;
    const Object* target = onClickObject.Get();
    if (!target)
        Log::Error("[UiButton] \"", GetObject().Name(), "\": the click operation \"", onClick,
                   "\" has no target object");
    else if (!FindOpComponent(*target, onClickComponent, onClick))
        Log::Error("[UiButton] \"", GetObject().Name(), "\": no component",
                   onClickComponent.empty() ? "" : " of type ", onClickComponent, " on \"",
                   target->Name(), "\" has the operation \"", onClick, "\"");
}

void UiButton::OnDisable() {
    pressCount_ = 0;
}

// A binding that can't be resolved, or whose argument doesn't parse, is logged and skipped; the
// listeners still run. `interactable` is not consulted here.
void UiButton::Click() {
    if (!onClick.empty()) {
        Object* target = onClickObject.Get();
        Component* c = target ? FindOpComponent(*target, onClickComponent, onClick) : nullptr;
        if (!c) {
            Log::Error("[UiButton] \"", GetObject().Name(), "\": cannot click \"", onClick,
                       "\": ", target ? "no component has it" : "no target object");
        } else {
            // Not null: FindOpComponent chose this component because its type has the operation.
            // The operation's declared kind decides how the argument text is read.
            const OpInfo* op = c->Type().FindOp(onClick);
            OpArg arg;
            if (ParseArg(GetWorld(), op->arg, onClickArg, arg))
                InvokeOp(c, onClick, arg);
            else
                Log::Error("[UiButton] \"", GetObject().Name(), "\": the click argument \"",
                           onClickArg, "\" is not a valid ", ArgKindName(op->arg), " for \"",
                           onClick, "\"");
        }
    }
    // Listeners may add listeners; those run from the next click on. Each runs as a copy, so
    // that a listener growing the list does not free itself while it runs.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
        const std::function<void()> listener = listeners_[i];
        listener();
    }
}

}  // namespace Engine
