/*
 * Implements the parts of Component that need the full World type. Most methods pass the call to
 * the world along with the component itself; SetEnabledFlag holds the real logic, deciding when a
 * change of the switch reaches the hooks.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

const TypeInfo& Component::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        return t;
    }();
    return info;
}

const TypeInfo& Behaviour::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Behaviour";
        t.base = &Component::StaticType();
        return t;
    }();
    return info;
}

Transform& Component::GetTransform() const {
    // `object_` starts out null and is not checked, so this and the calls through GetWorld need an
    // attached component.
    return object_->GetTransform();
}

World& Component::GetWorld() const {
    return object_->GetWorld();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_->ActiveInHierarchy();
}

void Component::SetEnabledFlag(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before creation and after Destroy only the flag changes, and no hook runs.
    if (!created_ || destroyPending_) return;
    if (on && object_->ActiveInHierarchy()) {
        GetWorld().ComponentBecameActive(*this);
    } else if (!on && enabledNotified_) {
        // Cleared before the hook, so that an OnDisable which changes the switch again cannot
        // cause a second OnDisable for the same enabling.
        enabledNotified_ = false;
        OnDisable();
    }
}

SequenceId Component::StartSequence(Sequence sequence) {
    return GetWorld().StartSequence(*this, std::move(sequence));
}

void Component::StopSequence(SequenceId id) {
    GetWorld().StopSequence(id);
}

void Component::StopAllSequences() {
    GetWorld().StopSequencesOf(*this);
}

void Component::Invoke(std::string_view opName, float delay) {
    GetWorld().Invoke(*this, opName, delay);
}

void Component::CancelInvoke(std::string_view opName) {
    GetWorld().CancelInvoke(*this, opName);
}

bool Component::IsInvoking(std::string_view opName) const {
    return GetWorld().IsInvoking(*this, opName);
}

namespace Detail {

void StartSequenceOn(Component* c, Sequence&& s) {
    c->StartSequence(std::move(s));
}

}  // namespace Detail

}  // namespace Engine
