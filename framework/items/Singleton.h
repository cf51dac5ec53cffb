// The base of the scene components of which a scene holds exactly one (the orbit camera, the
// HUD manager). Others never keep references of their own to them: they ask for the instance,
// which is found by type the first time and cached. The cache belongs to the world and is a
// weak reference, so two worlds each find their own instance, and once the instance goes with
// its scene the next request searches again.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace Gaitwork::Core::Helpers {

template <class T>
class Singleton : public Engine::Behaviour {
public:
    /// The single live instance of T in `world`, or null (with an error in the log).
    static T* Instance(Engine::World& world) {
        Engine::Ref<T>& cache = world.Local<Cache>().instance;
        if (T* cached = cache.Get()) return cached;
        std::vector<T*> found = world.FindObjectsOfType<T>();
        if (!found.empty()) {
            cache = found.front();
            if (found.size() > 1) {
                Engine::Log::Error(
                    "[Gaitwork.Core.Helpers.Singleton] Something went wrong - there should never "
                    "be more than 1 singleton in the scene! The first instance found will be "
                    "used, and all others will be destroyed.");
                for (size_t i = 1; i < found.size(); ++i) world.Destroy(found[i]);
            }
        }
        T* now = cache.Get();
        if (!now)
            Engine::Log::Error(
                "[Gaitwork.Core.Helpers.Singleton] Something went wrong - specified Singleton "
                "does not found!");
        return now;
    }
    /// An instance is cached in `world` and still alive; never searches.
    static bool IsInitialized(Engine::World& world) {
        return world.Local<Cache>().instance.Get() != nullptr;
    }

private:
    // The world's cached instance of T.
    struct Cache {
        Engine::Ref<T> instance;
    };
};

}  // namespace Gaitwork::Core::Helpers
