// Components: the behaviour attached to scene objects. The engine calls the hooks below
// in the order written in docs/architecture.md; a class is scheduled only for the hooks it
// overrides.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"

namespace Engine {

class Object;
class Transform;
class World;
class Collider;
struct Collision;

class Component : public Entity {
public:
    Component() = default;
    ~Component() override = default;

    virtual const TypeInfo& Type() const = 0;
    static const TypeInfo& StaticType();

    /// The object this component is attached to.
    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    /// Own switch; plain components are always enabled, behaviours have a switch.
    bool Enabled() const { return enabled_; }
    /// Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }
    /// True from the call to Destroy until the end of the frame.
    bool DestroyPending() const { return destroyPending_; }
    /// The Step bits of the hooks this component's class overrides.
    uint32_t Steps() const { return steps_; }

    template <class T>
    T* GetComponent() const;

    /// Starts a sequence on this component. Its first steps run inside this call.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    /// Stops every sequence this component runs.
    void StopAllSequences();
    /// Runs one of this component's operations by name after `delay` seconds of scaled game
    /// time. An unknown name is an error in the log.
    void Invoke(std::string_view opName, float delay);
    void CancelInvoke(std::string_view opName = {});
    bool IsInvoking(std::string_view opName = {}) const;

    // ---- hooks, called by the engine ------------------------------------------------------
    /// Once, when the object is first created or loaded active (before any Start).
    virtual void OnCreate() {}
    /// Whenever the component becomes active and enabled, and when it stops being so.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    /// Once, before the component's first frame step.
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateFrame() {}
    /// The inverse-kinematics pass of the animator on this object, for each of its layers.
    virtual void OnIK(int layer) { (void)layer; }
    /// The immediate-mode GUI pass, once per frame after the scene is drawn.
    virtual void OnGui() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& c) { (void)c; }
    virtual void OnCollisionStay(const Collision& c) { (void)c; }
    virtual void OnCollisionExit(const Collision& c) { (void)c; }
    /// Once, when the component is destroyed (at the end of a frame or with its scene).
    virtual void OnDestroy() {}

protected:
    void SetEnabledFlag(bool on);

private:
    friend class Object;
    friend class World;
    friend class StepList;
    Object* object_ = nullptr;
    uint32_t steps_ = 0;
    uint32_t stepSlot_[4] = {};  // its place in each of the world's step lists
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledNotified_ = false;
    bool destroyPending_ = false;
    bool destroyNotified_ = false;
};

/// A component with an enabled switch.
class Behaviour : public Component {
public:
    static const TypeInfo& StaticType();
    void SetEnabled(bool on) { SetEnabledFlag(on); }
};

namespace Detail {

/// A final component class that declares its own type description: a component is one
/// exactly when its description is the class's, so that finding it compares two pointers
/// instead of walking the class hierarchy as a cast does.
template <class T>
concept ExactlyDescribed = std::is_final_v<T> && requires {
    &T::Type;
} && std::is_same_v<decltype(&T::Type), const TypeInfo& (T::*)() const>;

}  // namespace Detail

/// The component as a T, or null when it is none: a cast, or for a final class with its own
/// description a comparison of descriptions.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (Detail::ExactlyDescribed<T>)
        return &c->Type() == &T::StaticType() ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

namespace Detail {

template <class T>
constexpr uint32_t StepsOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) m |= Step::Frame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
        m |= Step::Physics;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>)
        m |= Step::Late;
    if constexpr (!std::is_same_v<decltype(&T::OnIK), void (Component::*)(int)>) m |= Step::IK;
    if constexpr (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) m |= Step::Gui;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>)
        m |= Step::Trigger;
    using CollisionHook = void (Component::*)(const Collision&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), CollisionHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), CollisionHook>)
        m |= Step::Collision;
    return m;
}

template <class C>
TypeInfo BuildType(const char* name, void (*describe)(TypeBuilder<C>&)) {
    TypeInfo info;
    info.name = name;
    info.base = &C::Base::StaticType();
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
        info.create = []() -> Component* { return new C(); };
    }
    info.steps = StepsOf<C>();
    TypeBuilder<C> builder(info);
    describe(builder);
    return info;
}

}  // namespace Detail

}  // namespace Engine
