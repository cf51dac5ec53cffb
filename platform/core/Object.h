// Scene objects: a name, a tag, a layer, an active switch, a transform and components.
// Objects are created, found and destroyed through their World, which owns them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace Engine {

class World;

class Object final : public Entity {
public:
    Object(World& world, std::string name);
    ~Object() override;

    World& GetWorld() const { return world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics layer 0..31.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    /// The object's own switch.
    bool ActiveSelf() const { return activeSelf_; }
    /// Active when it and every parent are switched on (and it is a live scene object).
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off; enable and disable notices follow at once.
    void SetActive(bool on);

    /// Keeps the object (and its children) alive across scene loads.
    void KeepOnSceneLoad() { keepOnLoad_ = true; }
    bool KeptOnSceneLoad() const;
    /// True for template originals and objects still being built; they run no code.
    bool Dormant() const { return dormant_; }
    bool DestroyPending() const { return destroyPending_; }

    // ---- components ----
    /// Adds a component; on an active object it is created and enabled at once.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// Adds a component of a registered type by its reflection; null for abstract types.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyPending_)
                if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (!c->destroyPending_)
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    /// This object first, then its descendants depth first; inactive ones only on request.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachInSubtree(includeInactive, [&found](const Object& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        ForEachInSubtree(includeInactive, [&out](const Object& o) {
            o.GetComponents(out);
            return true;
        });
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    /// This object first, then its parents up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->GetObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// The child object at a slash-separated path, or null.
    Object* FindChild(std::string_view path) const;

private:
    // Calls f on this object and its descendants, parents before children and children in
    // order, skipping inactive ones unless asked, until f returns false. Walks with a stack:
    // a hierarchy built in code may be deeper than the call stack allows.
    template <class F>
    void ForEachInSubtree(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_) return;
        if (!f(*this) || transform_.Children().empty()) return;
        std::vector<const Object*> stack;
        for (auto it = transform_.Children().rbegin(); it != transform_.Children().rend(); ++it)
            stack.push_back(&(*it)->GetObject());
        while (!stack.empty()) {
            const Object& o = *stack.back();
            stack.pop_back();
            if (!includeInactive && !o.activeInHierarchy_) continue;
            if (!f(o)) return;
            const auto& children = o.transform_.Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(&(*it)->GetObject());
        }
    }

    friend class World;
    friend class Component;
    friend class ObjectList;
    void Attach(std::unique_ptr<Component> c);

    World& world_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keepOnLoad_ = false;
    bool dormant_ = false;
    bool destroyPending_ = false;
    bool destroyNotified_ = false;  // its destroy notices have run; freed in this round
    size_t listIndex_ = 0;          // its slot in the world's object list
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

/// Shows (`on`) or hides the object a reference names, by its own active switch; an empty
/// reference does nothing. Screens and mission steps switch their panels and props so.
inline void SetActive(const Ref<Object>& object, bool on) {
    if (Object* o = object.Get()) o->SetActive(on);
}

}  // namespace Engine
