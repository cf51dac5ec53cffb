// The physics layer against Bullet used directly, in the same run, on the same scenes and
// with the same settings (static bounds refreshed only on a move, one fixed step per call,
// the same friction, sweeping and sleeping): a building site of 2,000 static boxes (30 m
// lines of sight, 4 m ground probes, sphere casts, the idle step), 1,000 awake boxes
// stacked and stepped, 10,000 idle statics stepped, scenes of 10,000 and 20,000 colliders
// unloaded, and RaycastAll into a vector beside its buffer form. Each benchmark times the
// sides separately and reports both figures and their ratio as counters, and checks its
// answers against a reference (label "check passed/FAILED" with what was measured): rays and
// sphere casts cast by cast against the exact answer worked out in double precision (same
// box, rays within 1 mm along the ray, spheres within 1 mm of touching the box they stop at),
// the stacked boxes pose by pose against raw Bullet's, RaycastAll hit sets against raw
// Bullet's. Disagreements are counted by kind and reported.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;

struct BoxSpec {
    Vec3 center, half;
    float yaw;  // degrees
};

struct Ray {
    Vec3 from, dir;
    float length;
};

// The site: a 240 m square of ground and 1,999 boxes of 0.5 to 6 m (sheds, stacks of
// material, containers) scattered over it with random turns.
std::vector<BoxSpec> SiteBoxes() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-115.0f, 115.0f), size(0.25f, 3.0f),
        yaw(0.0f, 360.0f);
    std::vector<BoxSpec> out;
    out.push_back({Vec3(0, -0.5f, 0), Vec3(120, 0.5f, 120), 0.0f});
    while (out.size() < 2000) {
        const Vec3 h(size(rng), size(rng), size(rng));
        out.push_back({Vec3(pos(rng), h.y, pos(rng)), h, yaw(rng)});
    }
    return out;
}

std::vector<Ray> SightLines(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-110.0f, 110.0f), ang(0.0f, 6.2831853f),
        pitch(-0.1f, 0.05f);
    std::vector<Ray> out;
    for (int i = 0; i < n; ++i) {
        const float a = ang(rng);
        out.push_back({Vec3(pos(rng), 1.7f, pos(rng)),
                       Normalized(Vec3(std::cos(a), pitch(rng), std::sin(a))), 30.0f});
    }
    return out;
}

std::vector<Ray> GroundProbes(int n) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> pos(-110.0f, 110.0f);
    std::vector<Ray> out;
    for (int i = 0; i < n; ++i)
        out.push_back({Vec3(pos(rng), 2.0f, pos(rng)), Vec3(0, -1, 0), 4.0f});
    return out;
}

btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion ToBtQuat(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}

// Bullet on its own, with the settings the layer gives its world: static bounds refreshed
// only when a static moves, statics straight in the broadphase's resting tree, one fixed step
// per call, the layer's friction and restitution.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    void Step() { world.stepSimulation(kDt, 0, kDt); }
    // The layer rebuilds a broadphase tree top-down after a step that added many leaves (a
    // scene load); the tree's shape decides the order in which new contacts are found, and
    // so the order the solver takes them in.
    void RebuildTrees() {
        for (btDbvt& tree : broadphase.m_sets) tree.optimizeTopDown();
    }
    ~RawWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btRigidBody* Add(const BoxSpec& s, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(Bt(s.half)));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform =
            btTransform(ToBtQuat(AngleAxis(s.yaw, Axis::Up)), Bt(s.center));
        info.m_friction = 0.6f;
        info.m_restitution = 0.0f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        b->setUserIndex(static_cast<int>(bodies.size()) - 1);
        if (mass > 0) {
            // The layer sweeps a dynamic body that moves more than half its smallest extent.
            const float smallest = 2.0f * std::min(s.half.x, std::min(s.half.y, s.half.z));
            b->setCcdMotionThreshold(smallest * 0.5f);
            b->setCcdSweptSphereRadius(smallest * 0.4f);
            b->setDamping(0.0f, 0.0f);
            b->setSleepingThresholds(0.0f, 0.0f);
        }
        world.addRigidBody(b);
        if (mass == 0) Rest(b);
        return b;
    }
    // The layer puts a static straight into the broadphase's tree of resting things (Bullet
    // would carry it over two steps later); the same here, so that both trees have one shape
    // and new contacts are found in one order.
    void Rest(btRigidBody* b) {
        auto* p = static_cast<btDbvtProxy*>(b->getBroadphaseHandle());
        btDbvtProxy*& list = broadphase.m_stageRoots[p->stage];
        if (p->links[0]) p->links[0]->links[1] = p->links[1];
        if (!p->links[0]) list = p->links[1];
        if (p->links[1]) p->links[1]->links[0] = p->links[0];
        btDbvtProxy*& rest = broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT];
        p->links[0] = nullptr;
        p->links[1] = rest;
        if (rest) rest->links[0] = p;
        rest = p;
        const btDbvtVolume box = p->leaf->volume;
        broadphase.m_sets[0].remove(p->leaf);
        p->leaf = broadphase.m_sets[1].insert(box, p);
        p->stage = btDbvtBroadphase::STAGECOUNT;
    }
};

// The same scene through the engine: objects with box colliders (and bodies).
struct LayerWorld {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    PhysicsWorld* physics = world->AddSubsystem(std::make_unique<PhysicsWorld>());
    std::unordered_map<const Collider*, int> index;  // collider -> number of its box
    std::vector<Object*> objects;
    Rigidbody* Add(const BoxSpec& s, float mass) {
        Object* o = world->CreateObject("Box");
        o->GetTransform().SetPositionAndRotation(s.center, AngleAxis(s.yaw, Axis::Up));
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(s.half * 2.0f);
        index[box] = static_cast<int>(objects.size());
        objects.push_back(o);
        if (mass <= 0) return nullptr;
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        rb->SetDrag(0.0f);
        rb->SetAngularDrag(0.0f);
        rb->SetSleepThreshold(0.0f);
        return rb;
    }
    void Step() { physics->PhysicsStep(*world, kDt); }
};

struct Site {
    RawWorld raw;
    LayerWorld layer;
    Site() {
        for (const BoxSpec& s : SiteBoxes()) {
            raw.Add(s, 0.0f);
            layer.Add(s, 0.0f);
        }
        // A few steps let both broadphases settle their static trees.
        for (int i = 0; i < 4; ++i) {
            raw.Step();
            layer.Step();
        }
    }
};

Site& TheSite() {
    static Site site;
    return site;
}

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void Report(benchmark::State& state, double layerUs, double rawUs, double per) {
    state.counters["layer_us"] = layerUs / per;
    state.counters["raw_us"] = rawUs / per;
    state.counters["raw/layer"] = rawUs / layerUs;
}

// Whether two answers to the same rays agree: the same box hit and the distance within a
// millimetre. Disagreements are reported by kind, never netted against each other.
struct Agreement {
    int hitMiss = 0;   // one side hit, the other did not
    int collider = 0;  // both hit, different boxes
    int distance = 0;  // the same box, distances more than 1 mm apart
    void Report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "hit_miss_mismatch"] = hitMiss;
        state.counters[prefix + "collider_mismatch"] = collider;
        state.counters[prefix + "distance_mismatch_1mm"] = distance;
    }
    // -1 for no hit.
    void Compare(int boxA, double distA, int boxB, double distB) {
        if ((boxA < 0) != (boxB < 0))
            ++hitMiss;
        else if (boxA >= 0 && boxA != boxB)
            ++collider;
        else if (boxA >= 0 && std::fabs(distA - distB) > 1e-3)
            ++distance;
    }
};

// The exact answer, in double precision over every box: the nearest entry of the ray into a
// box it starts outside of (a ray starting inside a box does not report it).
int ExactNearest(const std::vector<BoxSpec>& boxes, const Ray& r, double& best) {
    int found = -1;
    best = r.length;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const BoxSpec& b = boxes[i];
        const double yaw = b.yaw * 3.14159265358979323846 / 180.0;
        const double c = std::cos(yaw), s = std::sin(yaw);
        // Into the box's frame (turned by yaw about +Y).
        const double px = r.from.x - b.center.x, py = r.from.y - b.center.y,
                     pz = r.from.z - b.center.z;
        const double o[3] = {c * px - s * pz, py, s * px + c * pz};
        const double d[3] = {c * r.dir.x - s * r.dir.z, r.dir.y, s * r.dir.x + c * r.dir.z};
        const double h[3] = {b.half.x, b.half.y, b.half.z};
        double tn = -1e300, tf = 1e300;
        bool miss = false, inside = true;
        for (int k = 0; k < 3 && !miss; ++k) {
            inside = inside && std::fabs(o[k]) <= h[k];
            if (std::fabs(d[k]) < 1e-15) {
                miss = std::fabs(o[k]) > h[k];
                continue;
            }
            double t1 = (-h[k] - o[k]) / d[k], t2 = (h[k] - o[k]) / d[k];
            if (t1 > t2) std::swap(t1, t2);
            tn = std::max(tn, t1);
            tf = std::min(tf, t2);
            miss = tn > tf;
        }
        if (miss || inside || tn < 0.0 || tn > best) continue;
        best = tn;
        found = static_cast<int>(i);
    }
    return found;
}

// The entry of a ray (origin o, unit direction d) into a box of half extents h centred at the
// origin: the smallest t >= 0 inside, or -1.
double EntryIntoBox(const double o[3], const double d[3], const double h[3]) {
    double tn = 0.0, tf = 1e300;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-15) {
            if (std::fabs(o[k]) > h[k]) return -1;
            continue;
        }
        double t1 = (-h[k] - o[k]) / d[k], t2 = (h[k] - o[k]) / d[k];
        if (t1 > t2) std::swap(t1, t2);
        tn = std::max(tn, t1);
        tf = std::min(tf, t2);
        if (tn > tf) return -1;
    }
    return tn;
}

// The first t >= 0 at which the ray is within `r` of the point c, or -1.
double EntryIntoBall(const double o[3], const double d[3], const double c[3], double r) {
    const double m[3] = {o[0] - c[0], o[1] - c[1], o[2] - c[2]};
    const double b = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
    const double cc = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - r * r;
    const double disc = b * b - cc;
    if (disc < 0) return -1;
    const double t = -b - std::sqrt(disc);
    return t >= 0 ? t : -1;
}

// How far the point `o`, in box `b`'s own axes (from its centre, its yaw undone), is from the
// box; 0 inside.
double DistanceOutside(const BoxSpec& b, const double o[3]) {
    const double h[3] = {b.half.x, b.half.y, b.half.z};
    double out2 = 0;
    for (int k = 0; k < 3; ++k) {
        const double e = std::max(0.0, std::fabs(o[k]) - h[k]);
        out2 += e * e;
    }
    return std::sqrt(out2);
}

// How far the surface of the sphere, with its centre `t` along the ray, is from box `b` (negative
// when it cuts into it).
double GapAt(const BoxSpec& b, const Ray& r, double t, double radius) {
    const double len = std::sqrt(double(r.dir.x) * r.dir.x + double(r.dir.y) * r.dir.y +
                                 double(r.dir.z) * r.dir.z);
    const double yaw = b.yaw * 3.14159265358979323846 / 180.0;
    const double c = std::cos(yaw), s = std::sin(yaw);
    const double px = r.from.x + r.dir.x / len * t - b.center.x,
                 py = r.from.y + r.dir.y / len * t - b.center.y,
                 pz = r.from.z + r.dir.z / len * t - b.center.z;
    const double o[3] = {c * px - s * pz, py, s * px + c * pz};
    return DistanceOutside(b, o) - radius;
}

// The exact sphere cast, in double precision over every box: where the centre of a sphere of
// `radius` moving along the ray first touches a box, the box grown by the radius (the union of
// the box widened along each axis, a cylinder round each edge and a ball on each corner).
// A box the sphere overlaps at the start is not reported.
int ExactSphereCast(const std::vector<BoxSpec>& boxes, const Ray& r, double radius, double& best) {
    int found = -1;
    best = r.length;
    const double len = std::sqrt(double(r.dir.x) * r.dir.x + double(r.dir.y) * r.dir.y +
                                 double(r.dir.z) * r.dir.z);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const BoxSpec& b = boxes[i];
        const double yaw = b.yaw * 3.14159265358979323846 / 180.0;
        const double c = std::cos(yaw), s = std::sin(yaw);
        const double px = r.from.x - b.center.x, py = r.from.y - b.center.y,
                     pz = r.from.z - b.center.z;
        const double dx = r.dir.x / len, dy = r.dir.y / len, dz = r.dir.z / len;
        const double o[3] = {c * px - s * pz, py, s * px + c * pz};
        const double d[3] = {c * dx - s * dz, dy, s * dx + c * dz};
        const double h[3] = {b.half.x, b.half.y, b.half.z};
        // Overlapping at the start: the distance from the start to the box is within the radius.
        if (DistanceOutside(b, o) <= radius) continue;
        double t = 1e300;
        auto Take = [&](double candidate) {
            if (candidate >= 0) t = std::min(t, candidate);
        };
        for (int k = 0; k < 3; ++k) {  // the box widened along axis k
            double w[3] = {h[0], h[1], h[2]};
            w[k] += radius;
            Take(EntryIntoBox(o, d, w));
        }
        for (int k = 0; k < 3; ++k) {  // the four edges along axis k
            const int u = (k + 1) % 3, v = (k + 2) % 3;
            const double a = d[u] * d[u] + d[v] * d[v];
            for (int su = -1; su <= 1; su += 2)
                for (int sv = -1; sv <= 1; sv += 2) {
                    if (a < 1e-15) continue;  // along the edge: met at a corner or face
                    const double mu = o[u] - su * h[u], mv = o[v] - sv * h[v];
                    const double bb = mu * d[u] + mv * d[v];
                    const double cc = mu * mu + mv * mv - radius * radius;
                    const double disc = bb * bb - a * cc;
                    if (disc < 0) continue;
                    const double te = (-bb - std::sqrt(disc)) / a;
                    if (te >= 0 && std::fabs(o[k] + te * d[k]) <= h[k]) Take(te);
                }
        }
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {corner & 1 ? h[0] : -h[0], corner & 2 ? h[1] : -h[1],
                                 corner & 4 ? h[2] : -h[2]};
            Take(EntryIntoBall(o, d, p, radius));
        }
        if (t > best) continue;
        best = t;
        found = static_cast<int>(i);
    }
    return found;
}

// Both sides beside the exact answer, ray by ray.
struct RayChecks {
    Agreement layerVsExact, rawVsExact, layerVsRaw;
    void Report(benchmark::State& state) const {
        layerVsExact.Report(state, "layer_vs_exact_");
        rawVsExact.Report(state, "raw_vs_exact_");
        layerVsRaw.Report(state, "layer_vs_raw_");
    }
};

RayChecks CheckRays(LayerWorld& layer, RawWorld& raw, const std::vector<BoxSpec>& boxes,
                    const std::vector<Ray>& rays) {
    RayChecks a;
    for (const Ray& r : rays) {
        RayHit hit;
        const bool layerHit = layer.physics->Raycast(r.from, r.dir, hit, r.length);
        const int layerBox = layerHit ? layer.index.at(hit.collider.Get()) : -1;
        const btVector3 from = Bt(r.from), to = Bt(r.from + r.dir * r.length);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        raw.world.rayTest(from, to, cb);
        const int rawBox = cb.hasHit() ? cb.m_collisionObject->getUserIndex() : -1;
        const double rawDist = cb.m_closestHitFraction * r.length;
        double exact = 0.0;
        const int exactBox = ExactNearest(boxes, r, exact);
        a.layerVsExact.Compare(layerBox, hit.distance, exactBox, exact);
        a.rawVsExact.Compare(rawBox, rawDist, exactBox, exact);
        a.layerVsRaw.Compare(layerBox, hit.distance, rawBox, rawDist);
    }
    return a;
}

void RayBench(benchmark::State& state, const std::vector<Ray>& rays) {
    Site& site = TheSite();
    const RayChecks agreement = CheckRays(site.layer, site.raw, SiteBoxes(), rays);
    double layerUs = 0, rawUs = 0, count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const Ray& r : rays) {
            RayHit hit;
            site.layer.physics->Raycast(r.from, r.dir, hit, r.length);
            benchmark::DoNotOptimize(hit.distance);
        }
        auto t1 = Clock::now();
        for (const Ray& r : rays) {
            const btVector3 from = Bt(r.from), to = Bt(r.from + r.dir * r.length);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            site.raw.world.rayTest(from, to, cb);
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += static_cast<double>(rays.size());
    }
    Report(state, layerUs, rawUs, count);
    agreement.Report(state);
    const Agreement& e = agreement.layerVsExact;
    ReportCheck(state, e.hitMiss + e.collider + e.distance == 0,
                Said("%d rays vs exact: %d hit/miss, %d box, %d distance (>1 mm) mismatches",
                     static_cast<int>(rays.size()), e.hitMiss, e.collider, e.distance));
}

void BM_SightLines30m(benchmark::State& state) {
    static const auto rays = SightLines(5000);
    RayBench(state, rays);
}

void BM_GroundProbes4m(benchmark::State& state) {
    static const auto rays = GroundProbes(5000);
    RayBench(state, rays);
}

void BM_SphereCasts(benchmark::State& state) {
    static const auto rays = SightLines(2000);
    constexpr float kRadius = 0.3f;
    Site& site = TheSite();
    btSphereShape sphere(kRadius);
    auto RawCast = [&](const Ray& r, btCollisionWorld::ClosestConvexResultCallback& cb) {
        const btVector3 from = Bt(r.from), to = Bt(r.from + r.dir * r.length);
        site.raw.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                       btTransform(btQuaternion::getIdentity(), to), cb);
    };
    // Cast by cast, both sides beside the exact sweep.
    const std::vector<BoxSpec> boxes = SiteBoxes();
    RayChecks checks;
    double layerWorst = 0;  // the layer's largest distance error on the right box, m
    double worstGap = 0;    // and how far its sphere is from touching that box there, m
    int offSurface = 0;     // casts whose sphere stopped more than 1 mm off the box
    for (const Ray& r : rays) {
        RayHit hit;
        const bool layerHit = site.layer.physics->SphereCast(r.from, kRadius, r.dir, hit, r.length);
        const int layerBox = layerHit ? site.layer.index.at(hit.collider.Get()) : -1;
        btCollisionWorld::ClosestConvexResultCallback cb(Bt(r.from), Bt(r.from + r.dir * r.length));
        RawCast(r, cb);
        const int rawBox = cb.hasHit() ? cb.m_hitCollisionObject->getUserIndex() : -1;
        const double rawDist = cb.m_closestHitFraction * r.length;
        double exact = 0.0;
        const int exactBox = ExactSphereCast(boxes, r, kRadius, exact);
        checks.layerVsExact.Compare(layerBox, hit.distance, exactBox, exact);
        checks.rawVsExact.Compare(rawBox, rawDist, exactBox, exact);
        checks.layerVsRaw.Compare(layerBox, hit.distance, rawBox, rawDist);
        if (layerBox >= 0 && layerBox == exactBox && std::fabs(hit.distance - exact) > 1e-3) {
            // Along a cast that grazes a face or edge at an angle a, an error e across the
            // surface moves the first touch by e / sin(a); what a game sees is the error across:
            // how far the layer's sphere is from touching the box where it stopped.
            const double gap =
                GapAt(boxes[static_cast<size_t>(layerBox)], r, hit.distance, kRadius);
            worstGap = std::max(worstGap, std::fabs(gap));
            if (std::fabs(gap) > 1e-3) ++offSurface;
        }
        if (layerBox >= 0 && layerBox == exactBox)
            layerWorst = std::max(layerWorst, std::fabs(hit.distance - exact));
    }
    double layerUs = 0, rawUs = 0, count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const Ray& r : rays) {
            RayHit hit;
            site.layer.physics->SphereCast(r.from, kRadius, r.dir, hit, r.length);
            benchmark::DoNotOptimize(hit.distance);
        }
        auto t1 = Clock::now();
        for (const Ray& r : rays) {
            btCollisionWorld::ClosestConvexResultCallback cb(Bt(r.from),
                                                             Bt(r.from + r.dir * r.length));
            RawCast(r, cb);
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += static_cast<double>(rays.size());
    }
    Report(state, layerUs, rawUs, count);
    checks.Report(state);
    state.counters["layer_worst_distance_error_mm"] = layerWorst * 1e3;
    const Agreement& e = checks.layerVsExact;
    state.counters["layer_grazing_gap_um"] = worstGap * 1e6;
    ReportCheck(
        state, e.hitMiss + e.collider + offSurface == 0,
        Said("%d of %d casts hit as the exact sweep; %d grazing ones %.2f mm off along "
             "the cast, their sphere %.3f mm off the box; %d beyond 1 mm off it",
             static_cast<int>(rays.size()) - e.hitMiss - e.collider, static_cast<int>(rays.size()),
             e.distance, layerWorst * 1e3, worstGap * 1e3, offSurface));
}

void BM_IdleSiteStep(benchmark::State& state) {
    Site& site = TheSite();
    double layerUs = 0, rawUs = 0, count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        site.layer.Step();
        auto t1 = Clock::now();
        site.raw.Step();
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += 1;
    }
    Report(state, layerUs, rawUs, count);
}

// How far the stacked boxes of the two sides are apart, body by body: the largest distance
// between their positions and the largest angle between their turns.
struct PoseDivergence {
    double metres = 0, degrees = 0;
    int beyond1mm = 0;
};

PoseDivergence ComparePoses(RawWorld& raw, LayerWorld& layer) {
    PoseDivergence d;
    for (size_t i = 1; i < raw.bodies.size(); ++i) {
        const btTransform& t = raw.bodies[i]->getWorldTransform();
        const Transform& q = layer.objects[i]->GetTransform();
        const double dist =
            Distance(Vec3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()), q.Position());
        const btQuaternion r = t.getRotation();
        const Quat l = q.Rotation();
        // The angle between two unit turns from their chord (q and -q are the same turn).
        double plus = 0, minus = 0;
        const double a[4] = {r.x(), r.y(), r.z(), r.w()}, b[4] = {l.x, l.y, l.z, l.w};
        for (int k = 0; k < 4; ++k) {
            plus += (a[k] - b[k]) * (a[k] - b[k]);
            minus += (a[k] + b[k]) * (a[k] + b[k]);
        }
        const double chord = std::min(2.0, std::sqrt(std::min(plus, minus)));
        d.metres = std::max(d.metres, dist);
        d.degrees =
            std::max(d.degrees, 4.0 * std::asin(chord / 2.0) * 180.0 / 3.14159265358979323846);
        if (dist > 1e-3) ++d.beyond1mm;
    }
    return d;
}

// 1,000 boxes in 100 stacks of ten on a ground box, kept awake.
void BM_StackedBoxesStep(benchmark::State& state) {
    RawWorld raw;
    LayerWorld layer;
    const BoxSpec ground{Vec3(0, -0.5f, 0), Vec3(60, 0.5f, 60), 0.0f};
    raw.Add(ground, 0.0f);
    layer.Add(ground, 0.0f);
    for (int sx = 0; sx < 10; ++sx)
        for (int sz = 0; sz < 10; ++sz)
            for (int k = 0; k < 10; ++k) {
                const BoxSpec s{Vec3(sx * 3.0f - 15.0f, 0.5f + k * 1.0f, sz * 3.0f - 15.0f),
                                Vec3(0.5f), 0.0f};
                btRigidBody* b = raw.Add(s, 1.0f);
                b->setSleepingThresholds(0.0f, 0.0f);
                layer.Add(s, 1.0f);
            }
    int firstApart = -1;  // the first step after which any pose differs at all
    auto Track = [&](int step) {
        if (firstApart < 0 && ComparePoses(raw, layer).metres > 0.0) firstApart = step;
    };
    int steps = 0;
    for (int i = 0; i < 30; ++i) {  // let the stacks settle
        raw.Step();
        layer.Step();
        if (i == 0) raw.RebuildTrees();
        Track(++steps);
    }
    double layerUs = 0, rawUs = 0, count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer.Step();
        auto t1 = Clock::now();
        raw.Step();
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += 1;
        Track(++steps);
    }
    Report(state, layerUs, rawUs, count);
    const PoseDivergence d = ComparePoses(raw, layer);
    state.counters["pose_mismatch_1mm"] = d.beyond1mm;
    state.counters["max_pose_apart_mm"] = d.metres * 1e3;
    state.counters["max_turn_apart_deg"] = d.degrees;
    state.counters["first_step_apart"] = firstApart;
    if (firstApart < 0)
        ReportCheck(
            state, true,
            Said("all %d poses equal raw Bullet's bit for bit after %d steps", 1000, steps));
    else
        ReportCheck(state, false,
                    Said("poses apart from step %d; after %d steps %d boxes beyond 1 mm, up to "
                         "%.1f mm and %.1f deg",
                         firstApart, steps, d.beyond1mm, d.metres * 1e3, d.degrees));
    state.counters["layer/raw"] = layerUs / rawUs;
    state.counters["layer_us_per_box"] = layerUs / count / 1000.0;
    state.counters["raw_us_per_box"] = rawUs / count / 1000.0;
}

// 10,000 idle static boxes on a 100 x 100 grid and nothing else: the step should cost
// (close to) nothing on both sides.
std::vector<BoxSpec> GridBoxes(int n) {
    std::vector<BoxSpec> out;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i)
        out.push_back({Vec3((i % side) * 3.0f, 0.5f, (i / side) * 3.0f), Vec3(0.5f), 0.0f});
    return out;
}

// Raw Bullet is timed twice: its step call as it is (which walks every object), and as a
// program that keeps its own count of awake bodies would call it: not at all while none is.
// The layer does the latter, so the second figure is the like-for-like one.
void BM_IdleStaticsStep10k(benchmark::State& state) {
    RawWorld raw;
    LayerWorld layer;
    for (const BoxSpec& s : GridBoxes(10000)) {
        raw.Add(s, 0.0f);
        layer.Add(s, 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        raw.Step();
        layer.Step();
    }
    double layerUs = 0, rawUs = 0, rawSkipUs = 0, count = 0;
    int awake = 0;  // the raw program's count of awake dynamic bodies: there are none
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer.Step();
        auto t1 = Clock::now();
        raw.Step();
        auto t2 = Clock::now();
        if (awake > 0) raw.Step();
        benchmark::DoNotOptimize(awake);
        auto t3 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        rawSkipUs += Us(t3 - t2);
        count += 1;
    }
    Report(state, layerUs, rawUs, count);
    state.counters["layer/raw"] = layerUs / rawUs;
    state.counters["raw_skipping_us"] = rawSkipUs / count;
    state.counters["layer/raw_skipping"] = layerUs / rawSkipUs;
}

// Unloading a scene of N static colliders (the layer: the scene change that destroys them;
// raw: removing and freeing the same bodies), at two sizes to show it grows linearly.
void BM_UnloadColliders(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<BoxSpec> boxes = GridBoxes(n);
    double layerUs = 0, rawUs = 0, engineUs = 0, count = 0;
    int left = 0;  // bodies the layer still held after an unload
    for (auto _ : state) {
        state.PauseTiming();
        // The same scene in a world without physics: what the engine's own object teardown
        // costs, the part of the layer's figure that is not physics.
        {
            auto bare = std::make_unique<World>(1);
            bare->RegisterScene("Yard", [&](World& w) {
                for (const BoxSpec& s : boxes) {
                    Object* o = w.CreateObject("Box");
                    o->GetTransform().SetPositionAndRotation(s.center, AngleAxis(s.yaw, Axis::Up));
                    o->AddComponent<BoxCollider>()->SetSize(s.half * 2.0f);
                }
            });
            bare->RegisterScene("Empty", [](World&) {});
            bare->LoadSceneNow("Yard");
            auto e0 = Clock::now();
            bare->LoadSceneNow("Empty");
            engineUs += Us(Clock::now() - e0);
        }
        auto raw = std::make_unique<RawWorld>();
        LayerWorld layer;
        layer.world->RegisterScene("Yard", [&](World&) {
            for (const BoxSpec& s : boxes) layer.Add(s, 0.0f);
        });
        layer.world->RegisterScene("Empty", [](World&) {});
        layer.world->LoadSceneNow("Yard");
        for (const BoxSpec& s : boxes) raw->Add(s, 0.0f);
        layer.Step();
        raw->Step();
        // The memory the set-up freed is merged back first, so that neither side pays for
        // it in its first large allocation.
        malloc_trim(0);
        state.ResumeTiming();
        auto t0 = Clock::now();
        layer.world->LoadSceneNow("Empty");
        auto t1 = Clock::now();
        raw.reset();
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += 1;
        left = std::max(left, static_cast<int>(layer.physics->BodyCount()));
    }
    ReportCheck(
        state, left == 0,
        Said("%d colliders unloaded, %d bodies left in the layer (raw Bullet: none)", n, left));
    state.counters["layer_ms"] = layerUs / count / 1000.0;
    state.counters["raw_ms"] = rawUs / count / 1000.0;
    state.counters["layer_ns_per_collider"] = layerUs * 1000.0 / count / n;
    state.counters["engine_without_physics_ms"] = engineUs / count / 1000.0;
    state.counters["physics_part_ms"] = (layerUs - engineUs) / count / 1000.0;
}

// The first step after loading a scene of N static colliders, with a ground probe in it as a
// vehicle's wheels make: the layer builds its query tree inside the load, so this step
// builds nothing. Raw: Bullet's first step and the same probe after adding the same bodies.
// Both probes must find the same box at the same distance.
void BM_FirstStepAfterLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<BoxSpec> boxes = GridBoxes(n);
    const Ray probe = {boxes[n / 2].center + Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f};
    double layerUs = 0, rawUs = 0, loadUs = 0, count = 0, worstLayerUs = 0, worstRawUs = 0;
    int treeBuildsInStep = 0, disagreements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LayerWorld layer;
        layer.world->RegisterScene("Yard", [&](World&) {
            for (const BoxSpec& b : boxes) layer.Add(b, 0.0f);
        });
        auto raw = std::make_unique<RawWorld>();
        for (const BoxSpec& b : boxes) raw->Add(b, 0.0f);
        state.ResumeTiming();
        auto t0 = Clock::now();
        layer.world->LoadSceneNow("Yard");
        auto t1 = Clock::now();
        const uint64_t built = layer.physics->StaticTreeBuilds();
        layer.Step();
        RayHit hit;
        const bool layerHit = layer.physics->Raycast(probe.from, probe.dir, hit, probe.length);
        auto t2 = Clock::now();
        raw->Step();
        const btVector3 from = Bt(probe.from), to = Bt(probe.from + probe.dir * probe.length);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        raw->world.rayTest(from, to, cb);
        auto t3 = Clock::now();
        treeBuildsInStep += static_cast<int>(layer.physics->StaticTreeBuilds() - built);
        const int layerBox = layerHit ? layer.index.at(hit.collider.Get()) : -1;
        const int rawBox = cb.hasHit() ? cb.m_collisionObject->getUserIndex() : -1;
        if (layerBox != rawBox ||
            (layerHit && std::fabs(hit.distance - cb.m_closestHitFraction * probe.length) > 1e-3))
            ++disagreements;
        loadUs += Us(t1 - t0);
        layerUs += Us(t2 - t1);
        rawUs += Us(t3 - t2);
        count += 1;
        // The rest of the first second: Bullet moves the resting bodies into its second
        // broadphase tree a few steps in, which must not show as a hitch either.
        state.PauseTiming();
        for (int i = 1; i * kDt < 1.0f; ++i) {
            auto s0 = Clock::now();
            layer.Step();
            auto s1 = Clock::now();
            raw->Step();
            auto s2 = Clock::now();
            worstLayerUs = std::max(worstLayerUs, Us(s1 - s0));
            worstRawUs = std::max(worstRawUs, Us(s2 - s1));
        }
        raw.reset();
        state.ResumeTiming();
    }
    state.counters["layer_worst_later_step_ms"] = worstLayerUs / 1000.0;
    state.counters["raw_worst_later_step_ms"] = worstRawUs / 1000.0;
    state.counters["layer_first_step_ms"] = layerUs / count / 1000.0;
    state.counters["raw_first_step_ms"] = rawUs / count / 1000.0;
    state.counters["layer_load_ms"] = loadUs / count / 1000.0;
    state.counters["tree_builds_in_first_step"] = treeBuildsInStep;
    state.counters["probe_mismatch_vs_raw"] = disagreements;
    ReportCheck(state, treeBuildsInStep == 0 && disagreements == 0,
                Said("%d query-tree builds in the first steps, %d of %d ground probes not "
                     "the box raw Bullet hits within 1 mm",
                     treeBuildsInStep, disagreements, static_cast<int>(count)));
}

// RaycastAll into a vector against the buffer form, 10,000 colliders: rays along the rows
// of the grid pass through ten boxes each. Raw Bullet's all-hits cast is checked for the
// same set of boxes.
void BM_RaycastAllVector(benchmark::State& state) {
    RawWorld raw;
    LayerWorld layer;
    for (const BoxSpec& s : GridBoxes(10000)) {
        raw.Add(s, 0.0f);
        layer.Add(s, 0.0f);
    }
    layer.Step();
    raw.Step();
    std::vector<Ray> rays;
    for (int row = 0; row < 100; ++row)
        rays.push_back({Vec3(-1.0f, 0.5f, row * 3.0f + 0.1f), Vec3(1, 0, 0), 30.0f});
    int setMismatches = 0;
    for (const Ray& r : rays) {
        std::vector<RayHit> hits = layer.physics->RaycastAll(r.from, r.dir, r.length);
        const btVector3 from = Bt(r.from), to = Bt(r.from + r.dir * r.length);
        btCollisionWorld::AllHitsRayResultCallback cb(from, to);
        raw.world.rayTest(from, to, cb);
        std::vector<int> a, b;
        for (const RayHit& h : hits) a.push_back(layer.index.at(h.collider.Get()));
        for (int i = 0; i < cb.m_collisionObjects.size(); ++i)
            b.push_back(cb.m_collisionObjects[i]->getUserIndex());
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) ++setMismatches;
    }
    std::vector<RayHit> buffer(64);
    double vecUs = 0, bufUs = 0, count = 0;
    size_t total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const Ray& r : rays) {
            std::vector<RayHit> hits = layer.physics->RaycastAll(r.from, r.dir, r.length);
            total += hits.size();
            benchmark::DoNotOptimize(hits.data());
        }
        auto t1 = Clock::now();
        for (const Ray& r : rays) {
            total += static_cast<size_t>(layer.physics->RaycastAll(
                r.from, r.dir, buffer.data(), static_cast<int>(buffer.size()), r.length));
            benchmark::DoNotOptimize(buffer.data());
        }
        auto t2 = Clock::now();
        vecUs += Us(t1 - t0);
        bufUs += Us(t2 - t1);
        count += static_cast<double>(rays.size());
    }
    state.counters["vector_us"] = vecUs / count;
    state.counters["buffer_us"] = bufUs / count;
    state.counters["vector/buffer"] = vecUs / bufUs;
    state.counters["hit_set_mismatch"] = setMismatches;
    ReportCheck(state, setMismatches == 0,
                Said("%d rays: %d hit sets differ from raw Bullet's", static_cast<int>(rays.size()),
                     setMismatches));
}

}  // namespace

BENCHMARK(BM_SightLines30m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundProbes4m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCasts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleSiteStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackedBoxesStep)->Unit(benchmark::kMillisecond)->Iterations(800);

BENCHMARK(BM_IdleStaticsStep10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnloadColliders)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstStepAfterLoad)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RaycastAllVector)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
