// Particle effects (dust, exhaust, muzzle flash, smoke, splash, explosions): camera-facing
// billboards emitted at a rate and in bursts from the object's position, moving in world
// space, growing or shrinking and changing colour over their life. Simulated in the frame
// step in game time, with the system's own random sequence, so equal runs give equal
// particles; headless runs simulate them as well.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/math/Math.h"

namespace Engine {

/// Where new particles start and which way they fly: in a cone around the object's forward
/// axis (`angle` degrees wide at the apex), or outward from a sphere of `radius`.
SW_ENUM(EmitShape, Cone, Sphere)

class ParticleSystem : public Behaviour {
    SW_COMPONENT(ParticleSystem, Behaviour)
public:
    /// One live particle.
    struct Particle {
        Vec3 position;         // world space, metres
        Vec3 velocity;         // metres per second
        float age = 0;         // seconds since emission
        float lifetime = 1;    // seconds
        float sizeFactor = 1;  // random factor on the size over life
    };

    bool playOnStart = true;      // starts playing when the component starts
    bool looping = true;          // restarts after `duration`; otherwise stops emitting then
    float duration = 5.0f;        // seconds of one emission cycle
    float emissionRate = 10.0f;   // particles per second while playing
    std::vector<Vec2> bursts;     // (time in the cycle in seconds, count), ascending times
    int maxParticles = 200;       // live particles at most; further emissions are dropped
    float lifetime = 1.5f;        // seconds a particle lives
    float lifetimeRandom = 0.2f;  // fraction by which each lifetime varies
    float speed = 2.0f;           // start speed, metres per second
    float speedRandom = 0.3f;     // fraction by which each start speed varies
    EmitShape emitShape = EmitShape::Cone;
    float angle = 25.0f;                       // cone width at the apex, degrees
    float radius = 0.1f;                       // emission radius, metres
    float gravity = 0.0f;                      // factor of the 9.81 m/s2 pull downward
    float drag = 0.0f;                         // fraction of the velocity lost per second
    float startSize = 0.3f;                    // billboard width and height at birth, metres
    float endSize = 0.8f;                      // ... and at the end of its life
    float sizeRandom = 0.2f;                   // fraction by which each particle's size varies
    Color startColor{1.0f, 1.0f, 1.0f, 0.8f};  // colour at birth
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};    // colour at the end of life
    bool additive = false;  // light-adding blend (flashes, sparks) instead of alpha blend
    int seed = 0;           // random seed; 0 derives one from the object's name and start position

    /// Starts emitting (from the start of a cycle) on this system and its children's.
    void Play();
    /// Stops emitting here and in the children; live particles finish their lives.
    void Stop();
    /// Removes every live particle here and in the children (emission state is unchanged).
    void Clear();
    /// Emits `count` particles at once.
    void Emit(int count);
    /// True while emitting (from Play until Stop or the end of a non-looping cycle).
    bool IsPlaying() const { return playing_; }
    /// True while emitting or while particles are alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Size and colour of a particle at its present age.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Advances the simulation by dt seconds (the frame step calls this with the frame time).
    void Simulate(float dt);

private:
    void PlaySelf();
    void EmitOne();

    std::vector<Particle> particles_;
    Random random_;
    bool playing_ = false;
    float cycleTime_ = 0;   // seconds into the present cycle
    float emitCarry_ = 0;   // fraction of a particle owed by the rate
    size_t nextBurst_ = 0;  // first burst of the cycle not yet fired
};

}  // namespace Engine
