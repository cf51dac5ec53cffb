#include "platform/core/World.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/core/Log.h"

namespace Engine {

namespace {
// Slack in seconds for comparing sums of rounded frame times. With a step of 0.02, an accumulator
// of 0.01999995 still counts as a full step instead of slipping to the next frame.
constexpr double kTimeEpsilon = 1e-7;

// Generation in the high 32 bits, index in the low ones, so two handles with the same index but
// different generations get different keys. Generation 1 with index 5 gives 4294967301.
uint64_t Key(Handle h) {
    return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}
}  // namespace

namespace Detail {
double GameTime(World* w) {
    return w ? w->GetTime().time : 0.0;
}
uint64_t FrameCount(World* w) {
    return w ? w->GetTime().frameCount : 0;
}
}  // namespace Detail

World::World(uint64_t seed) : random_(seed) {}

World::~World() {
    tearingDown_ = true;
    DestroyAllNow(false);
    for (Running& r : sequences_)
        if (r.handle) r.handle.destroy();
    sequences_.clear();
    // Facilities go in reverse order of their creation.
    // Each one's teardown may still look up the ones made before it, never the ones gone.
    while (!subsystems_.empty()) {
        subsystemSlots_.clear();
        std::unique_ptr<Subsystem> last = std::move(subsystems_.back());
        subsystems_.pop_back();
        last.reset();
    }
    subsystemSlots_.clear();
}

size_t World::NewSubsystemTypeId() {
    static std::atomic<size_t> next{0};
    return next++;
}

// ---- objects ----------------------------------------------------------------------------

Object* World::NewObject(std::string name, Object* parent, bool dormant) {
    Object* o = objects_.Add(std::make_unique<Object>(*this, std::move(name)));
    // Set before SetParent, which refreshes the active state: an object that should sleep would
    // otherwise be switched on there. Dormancy is inherited from the parent, so nothing wakes
    // under a sleeping template.
    o->dormant_ = dormant || building_ || (parent && parent->dormant_);
    if (parent) o->transform_.SetParent(&parent->transform_, false);
    // Objects a scene build makes live come to life together when the build ends.
    if (building_ && !dormant) builtRoots_.push_back(o);
    // SetParent has already done this for a child, and the second call then finds nothing to
    // change. An object without a parent gets its first active state here.
    RefreshActive(*o);
    return o;
}

Object* World::CreateObject(std::string name, Object* parent) {
    return NewObject(std::move(name), parent, false);
}

Object* World::CreateDormant(std::string name, Object* parent) {
    return NewObject(std::move(name), parent, true);
}

// Clears the flag in the whole subtree before a single refresh from the root, so that the first
// OnCreate already finds its descendants awake. Objects under an inactive parent stay inactive
// until that parent is switched on.
void World::Awaken(Object* root) {
    if (!root || !root->dormant_) return;
    // Hierarchy walks here use a stack of their own: a chain built in code may be far deeper
    // than the call stack allows.
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->dormant_ = false;
        for (Transform* c : o->transform_.Children()) stack.push_back(&c->GetObject());
    }
    RefreshActive(*root);
}

void World::RefreshActive(Object& top) {
    // Brings one object's switch in the hierarchy up to date; true when it changed, and then
    // its children need the same.
    const auto refresh = [this](Object& o) {
        const Transform* parent = o.transform_.Parent();
        // An object depends on its ancestors only through its parent's result, so parents must be
        // refreshed first, and an unchanged object ends the descent: nothing below it can have
        // changed either.
        const bool active =
            !o.dormant_ && o.activeSelf_ && (!parent || parent->GetObject().activeInHierarchy_);
        if (active == o.activeInHierarchy_) return false;
        // Stored before the notices, so that code running in them sees the new state and a nested
        // refresh of the same object finds no change.
        o.activeInHierarchy_ = active;
        // Components added by these notices are handled by Attach; walk the ones present now.
        const size_t n = o.components_.size();
        // By index, because a notice may add components and move the vector's storage.
        for (size_t i = 0; i < n; ++i) {
            Component& c = *o.components_[i];
            if (c.destroyPending_) continue;
            if (active) {
                if (!c.created_) {
                    // Set before the calls below so that a nested refresh cannot register or
                    // create the component twice. OnCreate waits for the first activation, so a
                    // component on an object that was never active has not had it.
                    c.created_ = true;
                    Register(c);
                    c.OnCreate();
                }
                // The object's state is read again because OnCreate may have switched it off, and
                // the enable notice is skipped if a nested call has already sent it.
                if (c.enabled_ && !c.enabledNotified_ && o.activeInHierarchy_)
                    ComponentBecameActive(c);
            } else {
                // Called for disabled components too: they get no OnDisable, but their sequences
                // must stop.
                ComponentBecameInactive(c);
            }
        }
        return true;
    };
    if (!refresh(top) || top.transform_.Children().empty()) return;
    // Parents before children, children in order, as a recursion would go; the children are
    // taken after their parent's notices, which may re-parent.
    std::vector<Object*> stack;
    const auto pushChildren = [&stack](const Object& o) {
        const auto& children = o.transform_.Children();
        // Pushed last to first so that the first child comes off the stack first. With children A
        // and B, A and everything under it are handled before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetObject());
    };
    pushChildren(top);
    while (!stack.empty()) {
        Object& o = *stack.back();
        stack.pop_back();
        if (refresh(o)) pushChildren(o);
    }
}

void World::ComponentBecameActive(Component& c) {
    // Set before OnEnable, so that a nested switch-off inside it is answered with OnDisable. The
    // start is queued rather than run, and only once in the component's life does it complete.
    c.enabledNotified_ = true;
    c.OnEnable();
    if (!c.started_ && !c.startQueued_) QueueStart(c);
}

void World::ComponentBecameInactive(Component& c) {
    if (c.enabledNotified_) {
        c.enabledNotified_ = false;
        c.OnDisable();
    }
    // A switched-off object stops what its components run; a destroyed component also stops
    // the sequences whose code it owns, since their frames hold its address.
    StopSequencesOf(c, c.destroyPending_);
}

// Runs once per component, just before OnCreate. The component keeps its place in the lists while
// inactive, and Walk passes over it, so switching it off and on does not change its order.
void World::Register(Component& c) {
    if (c.steps_ & Step::Frame) frameList_.Add(c);
    if (c.steps_ & Step::Physics) physicsList_.Add(c);
    if (c.steps_ & Step::Late) lateList_.Add(c);
    if (c.steps_ & Step::Gui) guiList_.Add(c);
}

// Relies on steps_ holding the same bits as at Register. A bit cleared in between would leave a
// pointer to a freed component in that list.
void World::Unregister(Component& c) {
    if (c.steps_ & Step::Frame) frameList_.Remove(c);
    if (c.steps_ & Step::Physics) physicsList_.Remove(c);
    if (c.steps_ & Step::Late) lateList_.Remove(c);
    if (c.steps_ & Step::Gui) guiList_.Remove(c);
}

void World::QueueStart(Component& c) {
    c.startQueued_ = true;
    pendingStarts_.push_back(&c);
}

void World::FlushStarts() {
    // Starts may add components, whose starts join the queue and run in this flush.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (!c) continue;
        // Cleared before the checks: a component that is inactive now drops out of the queue, and
        // its next activation must be able to queue it again.
        c->startQueued_ = false;
        if (c->started_ || c->destroyPending_ || !c->IsActiveAndEnabled()) continue;
        // Set before OnStart, so that switching the component off and on inside it does not queue
        // a second start.
        c->started_ = true;
        c->OnStart();
    }
    pendingStarts_.clear();
}

// Copies in two passes. The first creates objects and components and records original to copy in
// `remap`; the second redirects references. A reference may point at something copied later, so it
// cannot be fixed on the way. The copies stay dormant meanwhile, so no notice sees a half-made
// hierarchy.
Object* World::CloneDormant(const Object& original, Object* parent) {
    std::unordered_map<uint64_t, Handle> remap;
    std::vector<Component*> cloned;
    struct Local {
        static Object* Copy(World& w, const Object& src, Object* parent,
                            std::unordered_map<uint64_t, Handle>& remap,
                            std::vector<Component*>& cloned) {
            Object* o = w.NewObject(src.Name(), parent, true);
            o->tag_ = src.tag_;
            o->layer_ = src.layer_;
            // Written directly, without a refresh: a dormant object is inactive whatever this
            // switch says, and Awaken takes it into account later.
            o->activeSelf_ = src.activeSelf_;
            const Transform& st = src.transform_;
            o->transform_.SetLocalPositionAndRotation(st.LocalPosition(), st.LocalRotation());
            o->transform_.SetLocalScale(st.LocalScale());
            remap[Key(src.GetHandle())] = o->GetHandle();
            for (const auto& sc : src.components_) {
                if (sc->destroyPending_) continue;
                const TypeInfo& type = sc->Type();
                // Without a factory the component is left out of the copy and of `remap`, so
                // copied references to it go on pointing at the original's component.
                if (!type.create) {
                    Log::Error("[World] cannot copy component \"", type.name, "\" of \"",
                               src.Name(), "\": the type has no reflection factory");
                    continue;
                }
                Component* c = type.create();
                c->enabled_ = sc->enabled_;
                // Values are copied before Attach, so that the component joins its object with
                // them in place. References still hold the original's handles at this point.
                type.ForEachField(
                    [&](const FieldInfo& f) { f.copy(f.Address(c), f.Address(sc.get())); });
                o->Attach(std::unique_ptr<Component>(c));
                remap[Key(sc->GetHandle())] = c->GetHandle();
                cloned.push_back(c);
            }
            return o;
        }
    };
    // Parents before children, in order, with a stack of (original, parent of its copy).
    Object* root = Local::Copy(*this, original, parent, remap, cloned);
    std::vector<std::pair<const Object*, Object*>> stack;
    const auto pushChildren = [&stack](const Object& src, Object* copy) {
        const auto& children = src.transform_.Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({&(*it)->GetObject(), copy});
    };
    pushChildren(original, root);
    while (!stack.empty()) {
        // Taken by value, since the pop and the pushes that follow would leave a reference into
        // the stack dangling.
        const auto [src, under] = stack.back();
        stack.pop_back();
        // The argument is evaluated first, so the object is copied before its children are pushed
        // with that copy as their parent.
        pushChildren(*src, Local::Copy(*this, *src, under, remap, cloned));
    }
    // References into the copied hierarchy now point at the copies.
    auto fix = [&](Handle& h) {
        // A handle to something outside the copied hierarchy is not in the map and keeps its
        // target, so the copy shares it with the original.
        auto it = remap.find(Key(h));
        if (it != remap.end()) h = it->second;
    };
    for (Component* c : cloned)
        c->Type().ForEachField([&](const FieldInfo& f) { ForEachRef(f, f.Address(c), fix); });
    return root;
}

Object* World::Instantiate(const Object& original, const Vec3& position, const Quat& rotation,
                           Object* parent) {
    Object* o = CloneDormant(original, parent);
    // Position and rotation are in world space, even under a parent. They are set before Awaken so
    // that OnCreate and OnEnable find the object in its final place.
    o->transform_.SetPositionAndRotation(position, rotation);
    if (building_)
        builtRoots_.push_back(o);
    else
        Awaken(o);
    return o;
}

// Keeps the original's local position, rotation and scale, now taken relative to the new parent.
Object* World::Instantiate(const Object& original, Object* parent) {
    Object* o = CloneDormant(original, parent);
    if (building_)
        builtRoots_.push_back(o);
    else
        Awaken(o);
    return o;
}

void World::MarkDestroy(Object& o) {
    if (o.destroyPending_) return;
    // Every object marked here is remembered, so that the end of the frame finds them without
    // looking at the objects that stay.
    std::vector<Object*>& stack = markStack_;
    stack.assign(1, &o);
    while (!stack.empty()) {
        Object& x = *stack.back();
        stack.pop_back();
        if (!x.destroyPending_) destroyObjects_.push_back(&x);
        x.destroyPending_ = true;
        for (auto& c : x.components_) c->destroyPending_ = true;
        for (Transform* t : x.transform_.Children()) stack.push_back(&t->GetObject());
    }
}

void World::Destroy(Object* object, float delay) {
    if (!object) return;
    if (delay > 0.0f) {
        // Kept as a handle because the object may be gone before the time comes. The time is game
        // time: a delay of 2 asked for at time 10 is due at 12, which takes 4 real seconds at a
        // time scale of 0.5.
        delayedDestroys_.push_back({object->GetHandle(), true, time_.time + delay});
        return;
    }
    MarkDestroy(*object);
}

void World::Destroy(Component* component, float delay) {
    if (!component) return;
    if (delay > 0.0f) {
        delayedDestroys_.push_back({component->GetHandle(), false, time_.time + delay});
        return;
    }
    // Also true when the owning object is marked, which then takes the component with it.
    if (component->destroyPending_) return;
    component->destroyPending_ = true;
    destroyComponents_.push_back(component);
}

void World::ProcessDestroys() {
    // Rounds: notices may destroy, create or re-parent more objects; what they mark is
    // handled in the next round, and nothing is freed before its own notices have run. The
    // work of a round is proportional to what it destroys, not to the number of objects.
    DestroyScratch own;
    DestroyScratch& scratch = destroyDepth_++ == 0 ? destroyScratch_ : own;
    std::vector<Object*>&marked = scratch.marked, &roots = scratch.roots, &freed = scratch.freed;
    std::vector<Component*>& comps = scratch.comps;
    std::vector<std::pair<Object*, bool>>& stack = scratch.stack;  // (object, children done)
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        marked.clear();
        marked.swap(destroyObjects_);
        comps.clear();
        comps.swap(destroyComponents_);
        // Roots of the marked subtrees: marked objects under a parent that is not marked
        // (also a marked child moved out from under its marked parent).
        roots.clear();
        for (Object* o : marked) {
            if (!o->destroyPending_ || o->destroyNotified_) continue;
            const Transform* p = o->transform_.Parent();
            if (!p || !p->GetObject().destroyPending_) roots.push_back(o);
        }

        // Phase A: notices, children before parents. A notified component leaves its step
        // lists at once (constant time each), so no list keeps a pointer to what is freed.
        bool queued = false;
        auto notify = [&](Component& c) {
            if (c.destroyNotified_) return;
            c.destroyNotified_ = true;
            c.destroyPending_ = true;
            if (c.created_) Unregister(c);
            queued = queued || c.startQueued_;
            ComponentBecameInactive(c);
            if (c.created_) c.OnDestroy();
        };
        // Children before parents, the last child first: an object is marked on the way
        // down and its components hear their notices on the way back up.
        const auto notifyTree = [&](Object& top) {
            stack.push_back({&top, false});
            while (!stack.empty()) {
                auto& [o, childrenDone] = stack.back();
                if (childrenDone) {
                    Object& done = *o;
                    stack.pop_back();
                    for (size_t i = 0; i < done.components_.size(); ++i)
                        notify(*done.components_[i]);
                    done.activeInHierarchy_ = false;
                    continue;
                }
                Object& x = *o;
                if (x.destroyNotified_) {
                    stack.pop_back();
                    continue;
                }
                childrenDone = true;
                x.destroyPending_ = true;
                x.destroyNotified_ = true;
                freed.push_back(&x);
                // Taken now, before any notice below may re-parent; pushed first to last so
                // that the last child comes off the stack first.
                for (Transform* child : x.transform_.Children())
                    stack.push_back({&child->GetObject(), false});
            }
        };
        for (Component* c : comps)
            if (!c->object_->destroyPending_) notify(*c);
        freed.clear();
        for (Object* o : roots) notifyTree(*o);

        // Phase B: nor does the start queue.
        if (queued)
            std::erase_if(pendingStarts_,
                          [](Component* c) { return c == nullptr || c->destroyNotified_; });

        // Phase C: free notified components of surviving objects, then notified objects.
        for (Component* c : comps) {
            Object* owner = c->object_;
            if (owner->destroyNotified_ || !c->destroyNotified_) continue;
            auto& list = owner->components_;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        for (Object* o : freed) {
            Transform& t = o->transform_;
            if (Transform* p = t.parent_; p && !p->GetObject().destroyNotified_)
                std::erase(p->children_, &t);
            // Children attached during the notices have not had theirs yet: they become
            // roots and go in the next round.
            for (Transform* child : t.children_) {
                if (child->GetObject().destroyNotified_) continue;
                child->parent_ = nullptr;
                child->MarkDirty();
                destroyObjects_.push_back(&child->GetObject());
            }
        }
        // Marked during the notices but freed with a subtree in this round: forget them.
        std::erase_if(destroyObjects_, [](const Object* o) { return o->destroyNotified_; });
        // In the order of the list, as the objects were made.
        const auto made = [](const Object* a, const Object* b) {
            return a->listIndex_ < b->listIndex_;
        };
        // A scene of roots without children is freed in that order already.
        if (!std::is_sorted(freed.begin(), freed.end(), made))
            std::sort(freed.begin(), freed.end(), made);
        for (Object* o : freed) objects_.Free(*o);
    }
    --destroyDepth_;
    objects_.CloseGaps();
    CloseStepGaps();
}

// Closing gaps moves components to lower slots, so it must not run during a Walk, which goes by
// index. With 64 empty slots a list of 50 components is closed up, while one of 100 waits.
void World::CloseStepGaps() {
    for (StepList* list : {&frameList_, &physicsList_, &lateList_, &guiList_}) list->CloseGaps();
}

void World::DestroyAllNow(bool keepSurvivors) {
    for (const auto& o : objects_) {
        // Marking a root takes its whole subtree, so only roots are looked at. A child's own
        // keep-on-load flag therefore does not save it from a root that goes.
        if (o->transform_.Parent()) continue;
        // Survivors of a scene load: objects kept on load and dormant template originals.
        if (keepSurvivors && (o->keepOnLoad_ || o->dormant_)) continue;
        MarkDestroy(*o);
    }
    ProcessDestroys();
    // The notices only flagged the sequences of destroyed components as dead; this frees their
    // coroutines.
    SweepSequences();
}

// ---- finding ------------------------------------------------------------------------------

Object* World::Find(std::string_view name) const {
    // Searches in list order and returns the first match. Inactive and dormant objects are passed
    // over, but one marked for destroy is still found until its notices have run.
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->Name() == name) return o.get();
    return nullptr;
}

Object* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<Object*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// ---- time ---------------------------------------------------------------------------------

void World::SetTimeScale(float scale) {
    // Negative factors become 0, so game time can stop but not run backwards.
    time_.timeScale = std::max(0.0f, scale);
}

void World::SetFixedDeltaTime(float seconds) {
    // Zero or less is ignored: with a step of 0 the accumulator would not shrink and
    // RunPhysicsSteps would not end.
    if (seconds > 0.0f) time_.fixedDeltaTime = seconds;
}

// ---- the frame loop -----------------------------------------------------------------------

void World::Walk(StepList& list, void (Component::*hook)()) {
    // Components added during the walk start first; they join the next walk.
    const size_t n = list.SlotCount();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.At(i);
        // A component marked for destroy is not excluded and keeps stepping until the end of the
        // frame.
        if (c && c->started_ && c->enabled_ && c->object_->activeInHierarchy_) (c->*hook)();
    }
}

// Spends the saved-up game time in whole steps and carries the rest over. With 0.05 s saved and a
// step of 0.02, two steps run and about 0.01 s stays for the next frame.
void World::RunPhysicsSteps() {
    const double step = time_.fixedDeltaTime;
    while (physicsAccumulator_ + kTimeEpsilon >= step) {
        physicsAccumulator_ -= step;
        time_.inPhysicsStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        // Before every step, so that what one step creates has had OnStart when the next one walks
        // the list.
        FlushStarts();
        Walk(physicsList_, &Component::OnPhysicsStep);
        for (auto& s : subsystems_) s->PhysicsStep(*this, time_.fixedDeltaTime);
        // Advanced after the step, so during a step it reads the step's start: 0 in the first,
        // 0.02 in the second.
        time_.fixedTime += step;
        time_.inPhysicsStep = false;
    }
}

void World::Step(float frameSeconds) {
    inFrame_ = true;
    frameSeconds = std::max(0.0f, frameSeconds);
    // The cap applies to the real frame length, before scaling. A frame of 0.5 s counts as 0.333
    // s, or 16 steps of 0.02 at a time scale of 1, and as 0.667 s of game time at a scale of 2.
    // Unscaled time still advances by the full 0.5.
    const float scaled = std::min(frameSeconds, time_.maximumDeltaTime) * time_.timeScale;
    ++time_.frameCount;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    time_.deltaTime = scaled;
    time_.time += scaled;
    physicsAccumulator_ += scaled;

    for (auto& s : subsystems_) s->FrameBegin(*this);
    RunPhysicsSteps();
    // The physics steps left their own step length here; the frame steps need the frame's.
    time_.deltaTime = scaled;

    FlushStarts();
    Walk(frameList_, &Component::OnFrame);
    RunSequences();
    RunDelayed();
    for (auto& s : subsystems_) s->Animate(*this);

    // Sequences, delayed calls and animation may have created components; their starts must run
    // before the late walk or it would pass them over.
    FlushStarts();
    Walk(lateList_, &Component::OnLateFrame);

    for (auto& s : subsystems_) s->Render(*this);
    // No starts are flushed before this walk, so a component first enabled in a late step gets its
    // first OnGui in the next frame.
    Walk(guiList_, &Component::OnGui);
    for (auto& s : subsystems_) s->Present(*this);

    // After drawing and presenting, when no walk is under way that could still reach a freed
    // component.
    ProcessDestroys();
    SweepSequences();
    if (scenePending_) {
        scenePending_ = false;
        PerformSceneLoad(pendingScene_);
    }
    for (auto& s : subsystems_) s->FrameEnd(*this);
    inFrame_ = false;
}

void World::RunFrames(int count, float frameSeconds) {
    // A quit request is looked at between frames, so the frame that asked for it still runs to its
    // end.
    for (int i = 0; i < count && !quitRequested_; ++i) Step(frameSeconds);
}

void World::RunSeconds(float seconds, float frameSeconds) {
    // Part frames round up: 1.1 s in frames of 0.25 s is 4.4, hence 5 frames, while 1 s gives
    // exactly 4. The frame length is a divisor and must be above zero.
    const int frames = static_cast<int>(std::ceil(seconds / frameSeconds - 1e-6));
    RunFrames(frames, frameSeconds);
}

// ---- sequences ----------------------------------------------------------------------------

SequenceId World::StartSequence(Component& runner, Sequence sequence) {
    if (!sequence) return 0;
    if (runner.destroyPending_ || !runner.object_->activeInHierarchy_) {
        Log::Error("[", runner.Type().name, "] cannot start a sequence: object \"",
                   runner.object_->Name(), "\" is inactive");
        return 0;
    }
    // From here the list owns the coroutine, and SweepSequences or the destructor destroys it.
    Sequence::Handle h = sequence.Release();
    h.promise().world = this;
    const SequenceId id = nextSequenceId_++;
    sequences_.push_back({id, h, Ref<Component>(&runner), h.promise().codeOwner, false, false});
    // The sequence runs up to its first wait before this function returns. One that finishes
    // straight away is only marked dead, and its id is still returned.
    ResumeEntry(sequences_.size() - 1);
    return id;
}

bool World::ResumeEntry(size_t index) {
    Running& r = sequences_[index];
    Sequence::Handle h = r.handle;
    // Keeps SweepSequences from destroying a coroutine that is in the middle of its own code.
    r.running = true;
    h.resume();
    Running& after = sequences_[index];  // the vector may have grown
    after.running = false;
    if (h.done()) after.dead = true;
    return true;
}

void World::RunSequences() {
    const size_t n = sequences_.size();
    const double now = time_.time;
    const uint64_t frame = time_.frameCount;
    for (size_t i = 0; i < n; ++i) {
        Running& r = sequences_[i];
        if (r.dead) continue;
        Component* runner = r.runner.Get();
        const Component* owner = r.codeOwner.Get();
        const bool ownerGone = r.codeOwner.GetHandle() && (!owner || owner->destroyPending_);
        if (!runner || !runner->object_->activeInHierarchy_ || ownerGone) {
            r.dead = true;
            continue;
        }
        WaitState& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitState::Kind::None:
                ready = true;
                break;
            case WaitState::Kind::Seconds:
                ready = frame > w.frame && now + kTimeEpsilon >= w.resumeAt;
                break;
            case WaitState::Kind::NextFrame:
                ready = frame > w.frame;
                break;
            case WaitState::Kind::Until:
                ready = frame > w.frame && w.until && w.until();
                break;
        }
        if (!ready) continue;
        w.kind = WaitState::Kind::None;
        ResumeEntry(i);
    }
    SweepSequences();
}

void World::SweepSequences() {
    std::erase_if(sequences_, [](Running& r) {
        if (!r.dead || r.running) return false;
        r.handle.destroy();
        return true;
    });
}

// Only flags the entry, so it may be called from inside a sequence. One that stops itself runs on
// to its next wait and is not resumed from there.
void World::StopSequence(SequenceId id) {
    for (Running& r : sequences_)
        if (r.id == id) r.dead = true;
}

void World::StopSequencesOf(const Component& c, bool alsoOwned) {
    const Handle h = c.GetHandle();
    for (Running& r : sequences_)
        if (r.runner.GetHandle() == h || (alsoOwned && r.codeOwner.GetHandle() == h)) r.dead = true;
}

size_t World::RunningSequenceCount() const {
    size_t n = 0;
    for (const Running& r : sequences_)
        if (!r.dead) ++n;
    return n;
}

// ---- delayed calls ------------------------------------------------------------------------

void World::Invoke(Component& c, std::string_view opName, float delay) {
    const OpInfo* op = c.Type().FindOp(opName);
    if (!op) {
        Log::Error("[", c.Type().name, "] has no operation \"", opName, "\" to call");
        return;
    }
    if (op->arg != ArgKind::None) {
        // A delayed call has no argument to give; calling with a made-up default would hide
        // the mistake.
        Log::Error("[", c.Type().name, "] operation \"", opName, "\" takes ", ArgKindName(op->arg),
                   " and cannot be invoked by name without one");
        return;
    }
    // Due in game time, with negative delays treated as 0. RunDelayed comes after the frame steps,
    // so a delay of 0 asked for in OnFrame is called in the same frame, and one asked for in a
    // late step in the next.
    delayed_.push_back({Ref<Component>(&c), op, time_.time + std::max(0.0f, delay)});
}

void World::CancelInvoke(const Component& c, std::string_view opName) {
    const Handle h = c.GetHandle();
    std::erase_if(delayed_, [&](const Delayed& d) {
        // With an empty operation name, every waiting call of the component matches.
        return d.target.GetHandle() == h && (opName.empty() || d.op->name == opName);
    });
}

bool World::IsInvoking(const Component& c, std::string_view opName) const {
    const Handle h = c.GetHandle();
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
        return d.target.GetHandle() == h && (opName.empty() || d.op->name == opName);
    });
}

void World::RunDelayed() {
    const double now = time_.time + kTimeEpsilon;
    if (!delayed_.empty()) {
        // Take the due calls out first: a call may schedule more.
        dueCalls_.clear();
        std::erase_if(delayed_, [&](const Delayed& d) {
            // Due calls keep the order in which they were scheduled, not that of their due times.
            // If one due at 5.02 was scheduled before one due at 5.01, a frame at 5.03 runs them
            // in that order.
            if (d.due > now) return false;
            dueCalls_.push_back(d);
            return true;
        });
        for (size_t i = 0; i < dueCalls_.size(); ++i) {
            const Delayed d = dueCalls_[i];
            // Components that are gone or marked for destroy are skipped; being disabled or
            // inactive does not hold a call back.
            if (Component* c = d.target.Get(); c && !c->destroyPending_)
                d.op->invoke(c, OpArg{}, *d.op);
        }
    }
    if (!delayedDestroys_.empty()) {
        dueDestroys_.clear();
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
            if (d.due > now) return false;
            dueDestroys_.push_back(d);
            return true;
        });
        // These only mark their targets, which ProcessDestroys frees at the end of the same frame.
        // A target already gone resolves to null, which Destroy ignores.
        for (const DelayedDestroy& d : dueDestroys_) {
            if (d.isObject)
                Destroy(Ref<Object>::FromHandle(d.target).Get());
            else
                Destroy(Ref<Component>::FromHandle(d.target).Get());
        }
    }
}

// ---- scenes -------------------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder builder) {
    codeScenes_.emplace_back(std::move(name), std::move(builder));
}

void World::AddSceneSource(SceneSource source) {
    sceneSources_.push_back(std::move(source));
}

void World::LoadScene(std::string name) {
    // One request is kept, so a later one in the same frame replaces it.
    pendingScene_ = std::move(name);
    scenePending_ = true;
}

bool World::LoadSceneNow(std::string_view name) {
    // During a frame the load is put off to the end of Step, and true then means only that it was
    // queued: an unknown name is reported later, in the log.
    if (inFrame_) {
        LoadScene(std::string(name));
        return true;
    }
    return PerformSceneLoad(name);
}

bool World::PerformSceneLoad(std::string_view name) {
    SceneBuilder builder;
    std::string error;
    bool found = false;
    for (auto& [n, b] : codeScenes_)
        if (n == name) {
            builder = b;
            found = true;
            break;
        }
    for (size_t i = 0; !found && i < sceneSources_.size(); ++i) {
        found = sceneSources_[i](name, builder, error);
        if (!error.empty()) break;
    }
    if (!found) {
        if (error.empty())
            error = Log::Concat("[SceneManager] Scene \"", name, "\" does not exist");
        Log::Error(error);
        return false;
    }
    // The lists the unload walks grow here, before anything is freed: a large allocation
    // among thousands of small frees would have the allocator merge all of them first.
    const size_t all = objects_.size();
    destroyObjects_.reserve(all);
    for (std::vector<Object*>* list :
         {&destroyScratch_.marked, &destroyScratch_.roots, &destroyScratch_.freed})
        list->reserve(all);
    for (auto& s : subsystems_) s->SceneUnloading(*this);
    DestroyAllNow(true);
    sceneName_ = std::string(name);
    ++sceneGeneration_;

    building_ = true;
    builtRoots_.clear();
    builder(*this);
    building_ = false;
    std::vector<Object*> built;
    built.swap(builtRoots_);
    for (Object* o : built) {
        const Transform* p = o->transform_.Parent();
        if (o->dormant_ && (!p || !p->GetObject().dormant_)) Awaken(o);
    }
    for (auto& s : subsystems_) s->SceneLoaded(*this);
    Log::Info("[SceneManager] Loaded scene \"", name, "\"");
    return true;
}

}  // namespace Engine
