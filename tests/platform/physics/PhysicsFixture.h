// A headless world with the physics facility installed, helpers that build colliders and
// bodies, and a recorder of contact callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace Testing {

/// Writes "Kind:Phase:Other" for every contact callback it receives.
class ContactRecorder : public Engine::Behaviour {
    SW_COMPONENT(ContactRecorder, Engine::Behaviour)
public:
    // Null until Record() points it at the fixture's log; while null, lines are dropped but
    // onEvent still runs.
    std::vector<std::string>* out = nullptr;
    /// Called after each record, for tests that act inside a callback.
    std::function<void(ContactRecorder&, const std::string&)> onEvent;
    // Copy of the latest collision enter or stay. Exits and trigger events leave it alone.
    Engine::Collision last;

    void OnTriggerEnter(Engine::Collider& c) override { Note("Trigger:Enter:", c); }
    void OnTriggerStay(Engine::Collider& c) override { Note("Trigger:Stay:", c); }
    void OnTriggerExit(Engine::Collider& c) override { Note("Trigger:Exit:", c); }
    void OnCollisionEnter(const Engine::Collision& c) override {
        // Stored before Note() so that onEvent already sees this contact.
        last = c;
        Note("Collision:Enter:", *c.collider);
    }
    void OnCollisionStay(const Engine::Collision& c) override {
        last = c;
        Note("Collision:Stay:", *c.collider);
    }
    void OnCollisionExit(const Engine::Collision& c) override {
        Note("Collision:Exit:", *c.collider);
    }

private:
    // Puts the recorder's own object first, as in "Crate>Collision:Enter:Ground". The line is
    // logged before onEvent runs, so a callback that destroys either object cannot lose it.
    void Note(const char* what, Engine::Collider& other) {
        const std::string line = GetObject().Name() + ">" + what + other.GetObject().Name();
        if (out) out->push_back(line);
        if (onEvent) onEvent(*this, line);
    }
};

// All recorders of a test share one log, so comparing the whole vector also checks the order of
// callbacks between objects.
class PhysicsTest : public EngineTest {
protected:
    // Seconds per step: Steps(50) simulates one second.
    static constexpr float kStep = 0.02f;

    // The world takes ownership; physics only borrows the pointer.
    PhysicsTest() { physics = world->AddSubsystem(std::make_unique<Engine::PhysicsWorld>()); }

    /// One frame of exactly one physics step.
    void Steps(int n) { Frames(n, kStep); }

    // The size is the full edge length: height 1 centred at y = -0.5 puts the top at 0. Without
    // Body() the collider stays static.
    Engine::Object* Box(const std::string& name, const Engine::Vec3& pos,
                        const Engine::Vec3& size = Engine::Vec3(1.0f),
                        Engine::Object* parent = nullptr) {
        Engine::Object* o = Make(name, parent);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<Engine::BoxCollider>()->SetSize(size);
        return o;
    }
    Engine::Object* Sphere(const std::string& name, const Engine::Vec3& pos, float radius) {
        Engine::Object* o = Make(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<Engine::SphereCollider>()->SetRadius(radius);
        return o;
    }
    Engine::Rigidbody* Body(Engine::Object* o, float mass = 1.0f, bool gravity = true) {
        auto* rb = o->AddComponent<Engine::Rigidbody>();
        rb->SetMass(mass);
        rb->SetUseGravity(gravity);
        return rb;
    }
    // Recorders keep the address of the log, so tests may clear it between phases without
    // attaching them again.
    ContactRecorder* Record(Engine::Object* o) {
        auto* r = o->AddComponent<ContactRecorder>();
        r->out = &events;
        return r;
    }
    // Matches whole lines only; each equal entry adds 1, so a stay over three steps gives 3.
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const auto& e : events) n += e == line;
        return n;
    }

    Engine::PhysicsWorld* physics = nullptr;
    std::vector<std::string> events;
};

}  // namespace Testing
