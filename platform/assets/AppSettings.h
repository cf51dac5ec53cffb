// The app's settings as a subsystem of the world, for game code and scene files
// ({"setting": KEY}): `world.GetSubsystem<AppSettings>()->Values().Find("someKey")`.
#pragma once

#include "platform/assets/Settings.h"
#include "platform/core/Subsystem.h"

namespace Engine {

class AppSettings final : public Subsystem {
public:
    explicit AppSettings(Settings values) : values_(std::move(values)) {}
    /// The settings of this run; fixed after start-up.
    const Settings& Values() const { return values_; }

private:
    Settings values_;
};

}  // namespace Engine
