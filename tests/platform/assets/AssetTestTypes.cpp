#include "tests/platform/assets/AssetTestTypes.h"

#include <filesystem>
#include <fstream>

#include "platform/core/AssetRegistry.h"

namespace AssetTests {

using namespace Engine;

SW_REFLECT(Probe) {
    type.Field("b", &Probe::b);
    type.Field("i", &Probe::i);
    type.Field("f", &Probe::f);
    type.Field("s", &Probe::s);
    type.Field("mood", &Probe::mood);
    type.Field("v2", &Probe::v2);
    type.Field("v3", &Probe::v3);
    type.Field("q", &Probe::q);
    type.Field("color", &Probe::color);
    type.Field("object", &Probe::object);
    type.Field("probe", &Probe::probe);
    type.Field("clip", &Probe::clip);
    type.Field("ints", &Probe::ints);
    type.Field("objects", &Probe::objects);
    type.Field("names", &Probe::names);
}

SW_REFLECT(Needy) {
    type.Field("target", &Needy::target, true);
}
SW_REFLECT(Other) {
    type.Field("n", &Other::n);
}
SW_REFLECT(DatabaseUser) {
    type.Field("database", &DatabaseUser::database);
}

void Probe::Notice(const char* what) {
    Notices().push_back(GetObject().Name() + ":" + what);
}

std::vector<std::string>& Probe::Notices() {
    static std::vector<std::string> notices;
    return notices;
}

void RegisterTestTypes() {
    TypeRegistry::Register<Probe>();
    TypeRegistry::Register<Needy>();
    TypeRegistry::Register<Other>();
    TypeRegistry::Register<DatabaseUser>();
    Resources::RegisterDataAsset<Database>();
    TypeRegistry::Add(Behaviour::StaticType());  // abstract: cannot be added from a file
    // Clips come only from code here; any file asks for one that does not exist.
    AssetRegistry::RegisterLoader(Clip::kAssetType,
                                  [](const std::string& file, std::string& error) {
                                      error = file + ": no such clip";
                                      return std::shared_ptr<void>();
                                  });
}

AssetTest::AssetTest() : oldRoot(AssetRegistry::Root()) {
    RegisterTestTypes();
    AssetRegistry::SetRoot(dir.Path());
    auto clip = std::make_shared<Clip>();
    clip->name = "horn";
    AssetRegistry::Put(Clip::kAssetType, "sounds/horn.clip", clip);
    resources = &Resources::Install(*world);
    Probe::Notices().clear();
}

AssetTest::~AssetTest() {
    world.reset();
    AssetRegistry::Clear();
    AssetRegistry::SetRoot(oldRoot);
}

void AssetTest::Write(const std::string& path, const std::string& text) {
    const std::filesystem::path p = File(path);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> AssetTest::LiveNames() const {
    std::vector<std::string> names;
    for (const auto& o : world->Objects())
        if (!o->Dormant()) names.push_back(o->Name());
    return names;
}

}  // namespace AssetTests
