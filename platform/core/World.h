// The World owns the scene objects and runs the frame loop:
//
//   1. input snapshot (subsystems' FrameBegin)
//   2. pending starts
//   3. zero or more physics steps: components' physics-step work, then the physics world
//      step with its contact callbacks (subsystems' PhysicsStep)
//   4. pending starts, then frame steps
//   5. timed sequences whose waits are over, then delayed calls and delayed destroys due
//   6. animation evaluation with the IK pass (subsystems' Animate)
//   7. pending starts, then late steps
//   8. drawing (subsystems' Render), the GUI pass, presenting (subsystems' Present)
//   9. end of frame: destroys, then a pending scene load (subsystems' FrameEnd)
//
// Changes made while a phase walks its components are deferred: a component added during a
// walk gets its first step in the next walk after its start; destroys wait for the end of the
// frame. docs/architecture.md describes the order and the lifecycle in full.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/ObjectList.h"
#include "platform/core/Random.h"
#include "platform/core/StepList.h"
#include "platform/core/Subsystem.h"
#include "platform/core/Time.h"

namespace Engine {

/// Builds the objects of a scene. Objects it creates are dormant until it returns; then all
/// of them are created together, before any of their components starts.
using SceneBuilder = std::function<void(World&)>;
/// Resolves a scene name to a builder. Returns false when it does not know the name (then
/// `error` stays empty) or when the scene is invalid (then `error` says why). A source must
/// validate everything before it hands out a builder, so that a bad scene loads nothing.
using SceneSource =
    std::function<bool(std::string_view name, SceneBuilder& out, std::string& error)>;

class World {
public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects ----
    /// A new active object (a root unless parent is given). While a scene is being built it
    /// stays dormant until the build ends.
    Object* CreateObject(std::string name, Object* parent = nullptr);
    /// A new dormant object: it runs no code and is not found until Awaken.
    Object* CreateDormant(std::string name, Object* parent = nullptr);
    /// Brings a dormant object and its children to life: components of active objects are
    /// created and enabled, and their starts queued.
    void Awaken(Object* root);
    /// A dormant copy of an object and its children: reflected fields are copied, and
    /// references into the copied hierarchy point at the copies.
    Object* CloneDormant(const Object& original, Object* parent = nullptr);
    /// A live copy of a template object, placed at a world position and rotation.
    Object* Instantiate(const Object& original, const Vec3& position, const Quat& rotation,
                        Object* parent = nullptr);
    /// A live copy keeping the original's local placement under `parent`.
    Object* Instantiate(const Object& original, Object* parent = nullptr);
    /// Destroys an object with its children at the end of the frame (or after `delay`
    /// seconds of scaled game time, then at the end of that frame).
    void Destroy(Object* object, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);

    // ---- finding ----
    /// Every object, in the order they were made.
    const ObjectList& Objects() const { return objects_; }
    /// The first active object with this name, or null.
    Object* Find(std::string_view name) const;
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindAllWithTag(std::string_view tag) const;
    /// Every component of type T on active scene objects (inactive ones on request).
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (!o->Dormant() && (includeInactive || o->ActiveInHierarchy())) o->GetComponents(out);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (!o->Dormant() && (includeInactive || o->ActiveInHierarchy()))
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // ---- time ----
    const Time& GetTime() const { return time_; }
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds);
    Random& GetRandom() { return random_; }

    // ---- the frame loop ----
    /// Runs one frame that lasted `frameSeconds` of real time.
    void Step(float frameSeconds);
    void RunFrames(int count, float frameSeconds);
    /// Runs frames until `seconds` of real time have passed.
    void RunSeconds(float seconds, float frameSeconds);
    bool InFrame() const { return inFrame_; }

    // ---- scenes ----
    /// A scene built by code, known by name.
    void RegisterScene(std::string name, SceneBuilder builder);
    void AddSceneSource(SceneSource source);
    /// Replaces the current scene after the current frame. An unknown or invalid scene is an
    /// error in the log and keeps the current one.
    void LoadScene(std::string name);
    /// Replaces the current scene now; only outside a frame. Returns false on error.
    bool LoadSceneNow(std::string_view name);
    const std::string& SceneName() const { return sceneName_; }
    /// Number of scene loads so far, for systems that cache per-scene state.
    uint32_t SceneGeneration() const { return sceneGeneration_; }

    // ---- subsystems ----
    template <class T>
    T* AddSubsystem(std::unique_ptr<T> subsystem) {
        T* raw = subsystem.get();
        subsystems_.push_back(std::move(subsystem));
        subsystemSlots_.clear();  // a type looked up before may now have an answer
        return raw;
    }
    /// The first subsystem that is a T, or null. The answer is found once per type and kept
    /// in a slot indexed by the type's number, so a lookup is an index, not a search.
    template <class T>
    T* GetSubsystem() const {
        const size_t id = SubsystemTypeId<T>();
        if (id < subsystemSlots_.size() && subsystemSlots_[id].resolved)
            return static_cast<T*>(subsystemSlots_[id].value);
        T* found = nullptr;
        for (const auto& s : subsystems_)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        if (id >= subsystemSlots_.size()) subsystemSlots_.resize(id + 1);
        subsystemSlots_[id] = {found, true};
        return found;
    }

    // ---- world-owned state ----
    /// The world's own T: state a facility or module keeps per world rather than per process
    /// (the scene singleton caches, the vehicles switched on, the vehicle settings). Made by
    /// T's default constructor on the first request; freed with the world, after its objects
    /// and subsystems, so their teardown may still reach it.
    template <class T>
    T& Local() {
        const void* key = &kLocalKey<T>;
        for (const LocalSlot& s : locals_)
            if (s.key == key) return *static_cast<T*>(s.value.get());
        LocalPtr made(new T(), [](void* p) { delete static_cast<T*>(p); });
        T& state = *static_cast<T*>(made.get());
        locals_.push_back({key, std::move(made)});
        return state;
    }

    // ---- quitting ----
    /// Asks the run loop to stop after this frame; `code` becomes the process exit code (0
    /// success, 1 a failed run such as a bot that got stuck). A later call may raise the code
    /// but never clears a failure.
    void Quit(int code = 0) {
        quitRequested_ = true;
        exitCode_ = std::max(exitCode_, code);
    }
    bool QuitRequested() const { return quitRequested_; }
    /// The exit code asked for by `Quit`; 0 when nobody asked for another.
    int ExitCode() const { return exitCode_; }

    /// How many times an object's layer has changed, so that what caches layers can tell when
    /// to read them again.
    uint64_t LayerChanges() const { return layerChanges_; }

    // ---- used by components ----
    SequenceId StartSequence(Component& runner, Sequence sequence);
    void StopSequence(SequenceId id);
    /// Stops the sequences `c` runs and, with `alsoOwned`, those whose code it owns.
    void StopSequencesOf(const Component& c, bool alsoOwned = false);
    size_t RunningSequenceCount() const;
    void Invoke(Component& c, std::string_view opName, float delay);
    void CancelInvoke(const Component& c, std::string_view opName);
    bool IsInvoking(const Component& c, std::string_view opName) const;

private:
    uint64_t layerChanges_ = 0;
    friend class Object;
    friend class Component;
    friend class Transform;

    struct Running {
        SequenceId id;
        Sequence::Handle handle;
        Ref<Component> runner;
        Ref<Component> codeOwner;
        bool dead = false;
        bool running = false;
    };
    struct Delayed {
        Ref<Component> target;
        const OpInfo* op;
        double due;
    };
    struct DelayedDestroy {
        Handle target;
        bool isObject;
        double due;
    };

    // One address per type names its world-owned state.
    template <class T>
    static constexpr char kLocalKey = 0;
    // A small number per subsystem type, the same in every world, handed out on first use.
    static size_t NewSubsystemTypeId();
    template <class T>
    static size_t SubsystemTypeId() {
        static const size_t id = NewSubsystemTypeId();
        return id;
    }
    struct SubsystemSlot {
        void* value = nullptr;  // the T* the lookup found (null: none)
        bool resolved = false;
    };
    using LocalPtr = std::unique_ptr<void, void (*)(void*)>;
    struct LocalSlot {
        const void* key;
        LocalPtr value;
    };

    Object* NewObject(std::string name, Object* parent, bool dormant);
    void CreateAndEnable(Object& o);
    void RefreshActive(Object& o);
    void ComponentBecameActive(Component& c);
    void ComponentBecameInactive(Component& c);
    void Register(Component& c);
    void QueueStart(Component& c);
    void FlushStarts();
    void RunPhysicsSteps();
    void Walk(StepList& list, void (Component::*hook)());
    void Unregister(Component& c);
    void RunSequences();
    bool ResumeEntry(size_t index);
    void SweepSequences();
    void RunDelayed();
    void MarkDestroy(Object& o);
    void ProcessDestroys();
    void DestroyAllNow(bool keepSurvivors);
    bool PerformSceneLoad(std::string_view name);
    void CloseStepGaps();

    std::vector<LocalSlot> locals_;  // first member: freed last
    ObjectList objects_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    mutable std::vector<SubsystemSlot> subsystemSlots_;  // GetSubsystem's answers, by type id

    StepList frameList_{0}, physicsList_{1}, lateList_{2}, guiList_{3};
    std::vector<Component*> pendingStarts_;
    std::vector<Object*> destroyObjects_;  // every object marked since the last round
    std::vector<Component*> destroyComponents_;
    // ProcessDestroys' working lists, kept so that an unload allocates nothing once warm (a
    // notice that destroys and runs the rounds again gets lists of its own).
    struct DestroyScratch {
        std::vector<Object*> marked, roots, freed;
        std::vector<Component*> comps;
        std::vector<std::pair<Object*, bool>> stack;
    };
    DestroyScratch destroyScratch_;
    int destroyDepth_ = 0;
    std::vector<Object*> markStack_;  // MarkDestroy's walk

    std::vector<Running> sequences_;
    SequenceId nextSequenceId_ = 1;
    std::vector<Delayed> delayed_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Delayed> dueCalls_;            // scratch of RunDelayed, kept to reuse
    std::vector<DelayedDestroy> dueDestroys_;  // scratch of RunDelayed, kept to reuse

    std::vector<std::pair<std::string, SceneBuilder>> codeScenes_;
    std::vector<SceneSource> sceneSources_;
    std::string sceneName_;
    std::string pendingScene_;
    bool scenePending_ = false;
    bool building_ = false;
    std::vector<Object*> builtRoots_;
    uint32_t sceneGeneration_ = 0;

    Time time_;
    double physicsAccumulator_ = 0.0;
    Random random_;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    bool tearingDown_ = false;
};

}  // namespace Engine
