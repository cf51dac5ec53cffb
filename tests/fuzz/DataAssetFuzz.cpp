// libFuzzer target for the data-asset reader: any bytes are read as a data asset of records
// with every kind of value the reader knows (numbers, text, enumerations, vectors, colours,
// nested records, lists of values and of shared records, other assets by path, another data
// asset). A refused file must say why and name the file; nothing may crash, leak or trip the
// sanitizers.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

using namespace Engine;

SW_ENUM(FuzzRarity, Common, Rare = 4, Epic)

struct FuzzIcon {
    static constexpr const char* kAssetType = "FuzzIcon";
};

struct FuzzLimits {
    int least = 0;
    float most = 1.0f;
    void Read(DataReader& r) {
        r.Read("least", least);
        r.Read("most", most);
        if (least > most) r.Error("least", "must not be above \"most\"");
    }
};

struct FuzzItem {
    bool stacks = false;
    int count = 0;
    float weight = 1.0f;
    std::string name;
    FuzzRarity rarity = FuzzRarity::Common;
    Vec2 size{0.0f};
    Vec3 offset{0.0f};
    Quat turn = Identity();
    Color tint;
    FuzzLimits limits;
    Asset<FuzzIcon> icon;
    std::vector<int> codes;
    std::vector<std::string> tags;
    std::vector<std::vector<float>> grid;
    void Read(DataReader& r) {
        r.Read("stacks", stacks);
        r.Read("count", count);
        r.Read("weight", weight);
        r.Read("name", name);
        r.Read("rarity", rarity);
        r.Read("size", size);
        r.Read("offset", offset);
        r.Read("turn", turn);
        r.Read("tint", tint);
        r.Read("limits", limits);
        r.Read("icon", icon);
        r.Read("codes", codes);
        r.Read("tags", tags);
        r.Read("grid", grid);
    }
};

struct FuzzDatabase {
    static constexpr const char* kAssetType = "FuzzDatabase";
    FuzzItem first;
    std::vector<FuzzItem> items;
    std::vector<std::shared_ptr<FuzzItem>> shared;
    Asset<FuzzDatabase> next;
    size_t loaded = 0;
    void Read(DataReader& r) {
        r.Read("first", first);
        r.Read("items", items);
        r.Read("shared", shared);
        r.Read("next", next);
    }
    void OnLoaded() { loaded = items.size() + shared.size(); }
};

struct Fixture {
    Fuzz::FuzzFile file{"resources/Fuzz.json"};

    Fixture() {
        Log::SetStderr(false);
        AssetRegistry::SetRoot(file.Dir());
        Resources::RegisterDataAsset<FuzzDatabase>();
        AssetRegistry::Put(FuzzIcon::kAssetType, "icons/key", std::make_shared<FuzzIcon>());
        AssetRegistry::RegisterLoader(FuzzIcon::kAssetType,
                                      [](const std::string& f, std::string& error) {
                                          error = f + ": no such icon";
                                          return std::shared_ptr<void>();
                                      });
        // Another data asset the input may name ("next": "resources/Other.json").
        std::ofstream(file.Dir() + "/resources/Other.json")
            << R"({"first": {"name": "other", "tags": ["a"]}, "items": [{"count": 2}]})";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    fixture.file.Write(data, size);
    LogCapture log;
    Asset<FuzzDatabase> db = Resources::Load<FuzzDatabase>("Fuzz");
    if (!db) {
        // A refusal is an error naming the file.
        if (!log.ContainsError("Fuzz.json")) __builtin_trap();
        return 0;
    }
    if (db->loaded != db->items.size() + db->shared.size()) __builtin_trap();
    for (const auto& item : db->shared)
        if (!item) __builtin_trap();
    return 0;
}
