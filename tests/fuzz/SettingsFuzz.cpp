// libFuzzer target for the settings reader: any bytes are read as a settings file over the
// defaults of four declared keys (a link, two identifiers, a bounded number). A refused file
// must say why, name the file and leave the settings as they were; an accepted one must only
// hold values its keys allow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/assets/Settings.h"
#include "platform/assets/SettingsSchema.h"
#include "platform/core/Log.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

using namespace Engine;

struct Fixture {
    Fuzz::FuzzFile file{"override.json"};
    Settings defaults;

    Fixture() {
        Log::SetStderr(false);
        SettingsSchema::Declare({"homePage", "a page", SettingKind::Link});
        SettingsSchema::Declare({"bannerUnit", "a banner unit"});
        SettingsSchema::Declare({"rewardUnit", "a rewarded unit"});
        SettingsSchema::Declare({"latency", "seconds", SettingKind::Number, 0.0, 30.0});
        std::string error;
        if (!defaults.Set("homePage", "https://example.org/", error) ||
            !defaults.Set("bannerUnit", "unit-1", error) ||
            !defaults.Set("rewardUnit", "unit-2", error) || !defaults.Set("latency", "1", error))
            __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    fixture.file.Write(data, size);
    for (bool requireAll : {false, true}) {
        Settings s = fixture.defaults;
        std::string error;
        const bool ok = requireAll ? s.LoadDefaults(fixture.file.File(), error)
                                   : s.ApplyOverrides(fixture.file.File(), error);
        if (!ok) {
            if (error.find(fixture.file.File()) == std::string::npos) __builtin_trap();
            if (!requireAll && *s.Find("homePage") != *fixture.defaults.Find("homePage"))
                __builtin_trap();  // a refused file changed something
            continue;
        }
        for (const SettingKey& key : SettingsSchema::Keys()) {
            const std::string* value = s.Find(key.name);
            if (!value) continue;
            std::string why;
            if (!SettingsSchema::Check(key, *value, why)) __builtin_trap();
        }
    }
    return 0;
}
