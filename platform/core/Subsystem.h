// Engine facilities (physics, animation, audio, input, rendering) plug into the frame loop as
// subsystems. The World calls each hook for every subsystem in the order they were added.
#pragma once

namespace Engine {

class World;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// Start of the frame: the input snapshot.
    virtual void FrameBegin(World&) {}
    /// One physics step, after the components' physics-step work: the world step and its
    /// contact callbacks.
    virtual void PhysicsStep(World&, float dt) { (void)dt; }
    /// After the frame steps and sequences: animation evaluation with the IK pass.
    virtual void Animate(World&) {}
    /// After the late steps: drawing the scene.
    virtual void Render(World&) {}
    /// After the GUI pass: presenting the frame.
    virtual void Present(World&) {}
    /// End of the frame, after destroys and any scene load.
    virtual void FrameEnd(World&) {}
    /// A scene is about to be unloaded (before its objects are destroyed).
    virtual void SceneUnloading(World&) {}
    /// A scene has been loaded and its objects created.
    virtual void SceneLoaded(World&) {}
};

}  // namespace Engine
