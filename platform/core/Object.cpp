/*
 * Keeps a scene object's state in step with its world when its layer, active switch or components
 * change. Both ways of adding a component end in Attach, which sets the owner and steps before the
 * component's OnCreate can run. It then starts the component at once on a live object, or only
 * stores it on a dormant or inactive one.
 */
#include "platform/core/Object.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

Object::Object(World& world, std::string name)
    : world_(world), transform_(*this), name_(std::move(name)) {}

Object::~Object() = default;

void Object::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("[Object] layer ", layer, " of \"", name_, "\" is outside 0..31");
        return;
    }
    // Setting the same layer again leaves the world's count alone.
    if (layer != layer_) ++world_.layerChanges_;
    layer_ = layer;
}

void Object::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    world_.RefreshActive(*this);
}

bool Object::KeptOnSceneLoad() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (t->GetObject().keepOnLoad_) return true;
    return false;
}

Component* Object::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("[Object] cannot add component \"", type.name, "\" to \"", name_,
                   "\": the type is abstract");
        return nullptr;
    }
    Component* c = type.create();
    Attach(std::unique_ptr<Component>(c));
    return c;
}

void Object::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->steps_ = raw->Type().steps;
    // Stored before OnCreate runs, so that GetComponent already finds it there.
    components_.push_back(std::move(c));
    if (destroyPending_) {
        // Added to an object on its way out: it goes with it, without notices.
        raw->destroyPending_ = true;
        return;
    }
    if (!dormant_ && activeInHierarchy_) {
        // A live object: the new component is created and enabled at once.
        raw->created_ = true;
        world_.Register(*raw);
        raw->OnCreate();
        // OnCreate may have disabled or destroyed the component or switched the object off, so the
        // flags are read afresh.
        if (raw->enabled_ && activeInHierarchy_ && !raw->destroyPending_)
            world_.ComponentBecameActive(*raw);
    }
}

Object* Object::FindChild(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->GetObject() : nullptr;
}

}  // namespace Engine
