/*
 * Emits and moves the particles of an effect and derives their size and colour from their age.
 * OnCreate seeds the random sequence that EmitOne later draws from. OnFrame hands the frame time
 * to Simulate, which ages and moves the live particles first and then, while playing_ is set,
 * walks the emission cycle, firing bursts and the steady rate through Emit. Play, Stop and Clear
 * reach the systems of the child objects too, while Emit and Simulate act on this one alone.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Fnv1a.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace Engine {

SW_REFLECT(ParticleSystem) {
    type.Field("playOnStart", &ParticleSystem::playOnStart);
    type.Field("looping", &ParticleSystem::looping);
    type.Field("duration", &ParticleSystem::duration);
    type.Field("emissionRate", &ParticleSystem::emissionRate);
    type.Field("bursts", &ParticleSystem::bursts);
    type.Field("maxParticles", &ParticleSystem::maxParticles);
    type.Field("lifetime", &ParticleSystem::lifetime);
    type.Field("lifetimeRandom", &ParticleSystem::lifetimeRandom);
    type.Field("speed", &ParticleSystem::speed);
    type.Field("speedRandom", &ParticleSystem::speedRandom);
    type.Field("emitShape", &ParticleSystem::emitShape);
    type.Field("angle", &ParticleSystem::angle);
    type.Field("radius", &ParticleSystem::radius);
    type.Field("gravity", &ParticleSystem::gravity);
    type.Field("drag", &ParticleSystem::drag);
    type.Field("startSize", &ParticleSystem::startSize);
    type.Field("endSize", &ParticleSystem::endSize);
    type.Field("sizeRandom", &ParticleSystem::sizeRandom);
    type.Field("startColor", &ParticleSystem::startColor);
    type.Field("endColor", &ParticleSystem::endColor);
    type.Field("additive", &ParticleSystem::additive);
    type.Field("seed", &ParticleSystem::seed);
    type.Op("Play", &ParticleSystem::Play);
    type.Op("Stop", &ParticleSystem::Stop);
    type.Op("Clear", &ParticleSystem::Clear);
    type.Op("Emit", &ParticleSystem::Emit);
}

namespace {

uint64_t HashName(const std::string& s) {
    return Fnv1a::Of(s);
}

// Every particle system on the object and below it, switched on or not.
std::vector<ParticleSystem*> Family(const Object& root) {
    return root.GetComponentsInChildren<ParticleSystem>(true);
}

}  // namespace

void ParticleSystem::OnCreate() {
    if (seed != 0) {
        random_.Seed(static_cast<uint64_t>(seed));
    } else {
        // Copies of one template spawned in different places should not puff in step.
        const Vec3 p = GetTransform().Position();
        uint32_t bits[3];
        std::memcpy(bits, &p, sizeof(bits));
        uint64_t h = HashName(GetObject().Name());
        // Folds the bits of each coordinate into the name's hash with the 64-bit FNV prime, so the
        // same name at the same position gives the same sequence again.
        for (uint32_t b : bits) h = (h ^ b) * 1099511628211ull;
        random_.Seed(h);
    }
    // The clamp bounds only the memory set aside up front; EmitOne holds the count to maxParticles
    // itself.
    particles_.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, 100000)));
}

void ParticleSystem::OnStart() {
    // A system already started by Play keeps its place in the cycle instead of beginning again.
    if (playOnStart && !playing_) PlaySelf();
}

void ParticleSystem::OnEnable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Attach(*this);
}

void ParticleSystem::OnDisable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Detach(*this);
}

void ParticleSystem::OnFrame() {
    Simulate(GetWorld().GetTime().deltaTime);
}

// Live particles and the random sequence carry on; only the emission state goes back to the start
// of a cycle.
void ParticleSystem::PlaySelf() {
    playing_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
}

void ParticleSystem::Play() {
    for (ParticleSystem* p : Family(GetObject())) p->PlaySelf();
}

void ParticleSystem::Stop() {
    for (ParticleSystem* p : Family(GetObject())) p->playing_ = false;
}

void ParticleSystem::Clear() {
    for (ParticleSystem* p : Family(GetObject())) p->particles_.clear();
}

// Works whether or not the system is playing; a zero or negative count emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // Tested before any random draw, so a dropped emission leaves the sequence where it was.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    const Transform& t = GetTransform();
    Vec3 dir;
    Vec3 start = t.Position();
    if (emitShape == EmitShape::Sphere) {
        dir = random_.OnUnitSphere();
        start += dir * radius;
    } else {
        // A direction within the cone: tilt off the axis by up to half the width, at a
        // random turn around it.
        const float tilt = random_.Range(0.0f, Clamp(angle, 0.0f, 180.0f) * 0.5f);
        const float spin = random_.Range(0.0f, 360.0f);
        const Vec3 local = Euler(tilt, 0.0f, 0.0f) * Axis::Forward;
        dir = t.Rotation() * (AngleAxis(spin, Axis::Forward) * local);
        const Vec2 disc = random_.InsideUnitCircle() * radius;
        start += t.Rotation() * Vec3(disc.x, disc.y, 0.0f);
    }
    Particle p;
    p.position = start;
    // The order of the draws from here on is part of the result: swapping them changes the
    // particles a given seed produces. With speed 2 and speedRandom 0.3 the start speed lies
    // between 1.4 and 2.6.
    p.velocity = dir * (speed * (1.0f + speedRandom * random_.Range(-1.0f, 1.0f)));
    // The floor keeps the lifetime above zero, as SizeOf and ColorOf divide by it.
    p.lifetime = std::max(0.01f, lifetime * (1.0f + lifetimeRandom * random_.Range(-1.0f, 1.0f)));
    p.sizeFactor = 1.0f + sizeRandom * random_.Range(-1.0f, 1.0f);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move the live particles; the dead are swapped out without reallocation.
    const Vec3 pull(0.0f, -9.81f * gravity * dt, 0.0f);
    // Stops at zero so that a large drag or a long frame halts a particle rather than reversing
    // it; drag 0.5 over 0.1 s keeps 0.95 of the velocity.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, because the particle moved in from the back has not been aged
            // yet. This does not preserve the order of the particles.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + pull) * keep;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;

    const float cycle = std::max(duration, 0.01f);
    float remaining = dt;
    // Walk the frame in pieces that end at a cycle boundary, so bursts and the rate work the
    // same whether a frame is short or spans a restart.
    while (remaining > 0 && playing_) {
        // With a cycle of 5 s, 4.9 s elapsed and a frame of 0.3 s, the first piece is 0.1 s and
        // the next 0.2 s, in the new cycle.
        const float step = std::min(remaining, cycle - cycleTime_);
        const float end = cycleTime_ + step;
        // Inclusive, so a burst at time 0 fires in the first piece. The scan stops at the first
        // burst still to come, which is why the times must ascend.
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].x <= end)
            Emit(static_cast<int>(bursts[nextBurst_++].y));
        // Carries the fraction between frames: at 10 per second and 0.016 s a frame adds 0.16, so
        // the seventh reaches 1.12, emits one and keeps 0.12.
        emitCarry_ += std::max(0.0f, emissionRate) * step;
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        cycleTime_ = end;
        remaining -= step;
        // The tolerance absorbs float rounding, which could otherwise leave a tiny sliver of the
        // cycle to walk.
        if (cycleTime_ >= cycle - 1e-6f) {
            if (looping) {
                cycleTime_ = 0;
                nextBurst_ = 0;
            } else {
                playing_ = false;
            }
        }
    }
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // Halfway through its life, a particle going from 0.3 to 0.8 measures 0.55 times its own
    // factor.
    return LerpUnclamped(startSize, endSize, Clamp01(p.age / p.lifetime)) * p.sizeFactor;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = Clamp01(p.age / p.lifetime);
    return {LerpUnclamped(startColor.r, endColor.r, t), LerpUnclamped(startColor.g, endColor.g, t),
            LerpUnclamped(startColor.b, endColor.b, t), LerpUnclamped(startColor.a, endColor.a, t)};
}

}  // namespace Engine
