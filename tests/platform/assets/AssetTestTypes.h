// Component and data types exercised by the scene, template and data asset tests, and a
// fixture with a private asset folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/assets/DataReader.h"
#include "platform/assets/Resources.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

namespace AssetTests {

SW_ENUM(Mood, Calm, Angry = 5, Sleepy)

/// A stand-in asset class put into the registry by code.
struct Clip {
    static constexpr const char* kAssetType = "TestClip";
    std::string name;
};

/// Every kind of field the reflection knows, and a record of its lifecycle notices.
class Probe : public Engine::Behaviour {
    SW_COMPONENT(Probe, Engine::Behaviour)
public:
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;
    Mood mood = Mood::Calm;
    Engine::Vec2 v2{0.0f};
    Engine::Vec3 v3{0.0f};
    Engine::Quat q = Engine::Identity();
    Engine::Color color;
    Engine::Ref<Engine::Object> object;
    Engine::Ref<Probe> probe;
    Engine::Asset<Clip> clip;
    std::vector<int> ints;
    std::vector<Engine::Ref<Engine::Object>> objects;
    std::vector<std::string> names;

    void OnCreate() override { Notice("create"); }
    void OnEnable() override { Notice("enable"); }
    void OnStart() override { Notice("start"); }
    void OnDestroy() override { Notice("destroy"); }
    void Notice(const char* what);

    /// Notices of every probe, "NAME:what", in order; cleared by the fixture.
    static std::vector<std::string>& Notices();
};

/// A record: values, a reference and a list, used inside components and other records.
struct Limb {
    SW_RECORD(Limb)
    std::string bone;
    float weight = 1.0f;
    Engine::Ref<Engine::Object> target;
    std::vector<Engine::Vec3> points;
};

/// A record with a reference it cannot do without.
struct Anchor {
    SW_RECORD(Anchor)
    Engine::Ref<Engine::Object> to;
    float slack = 0.0f;
};

/// A record holding a record and a list of records.
struct Gait {
    SW_RECORD(Gait)
    float speed = 2.0f;
    Mood mood = Mood::Calm;
    Limb lead;
    std::vector<Limb> limbs;
};

/// A component with a record field, a list of records, and a private field and operation
/// that only its reflection names.
class Rig : public Engine::Behaviour {
    SW_COMPONENT(Rig, Engine::Behaviour)
public:
    Gait gait;
    std::vector<Limb> limbs;
    Engine::Ref<Rig> partner;
    std::vector<Anchor> anchors;
    int Secret() const { return secret; }
    /// Calls of the private operation "Wave", with their arguments.
    std::vector<int> waves;

private:
    void Wave(int times) { waves.push_back(times); }
    int secret = 0;
};

/// A component whose reference must be set in a file.
class Needy : public Engine::Component {
    SW_COMPONENT(Needy, Engine::Component)
public:
    Engine::Ref<Engine::Object> target;
};

/// A component of another class, for reference type checks.
class Other : public Engine::Component {
    SW_COMPONENT(Other, Engine::Component)
public:
    int n = 0;
};

/// A data record with a nested record, an enumeration, an asset and a list.
struct Entry {
    struct Limits {
        int most = 0;
        void Read(Engine::DataReader& r) { r.Read("most", most); }
    };
    std::string name;
    int id = 0;
    Mood mood = Mood::Calm;
    float weight = 1.0f;
    Limits limits;
    Engine::Asset<Clip> sound;
    std::vector<std::string> tags;
    void Read(Engine::DataReader& r) {
        r.Read("name", name);
        r.Read("mood", mood);
        r.Read("weight", weight);
        r.Read("limits", limits);
        r.Read("sound", sound);
        r.Read("tags", tags);
    }
};

/// A data asset: a list of shared entries, numbered when loaded.
struct Database {
    static constexpr const char* kAssetType = "TestDatabase";
    std::vector<std::shared_ptr<Entry>> entries;
    Engine::Asset<Database> next;  // another database, by asset path
    void Read(Engine::DataReader& r) {
        r.Read("entries", entries);
        r.Read("next", next);
    }
    void OnLoaded() {
        for (size_t k = 0; k < entries.size(); ++k) entries[k]->id = static_cast<int>(k);
    }
};

/// A component holding a data asset.
class DatabaseUser : public Engine::Component {
    SW_COMPONENT(DatabaseUser, Engine::Component)
public:
    Engine::Asset<Database> database;
};

void RegisterTestTypes();

/// Pairs every object and component of `a` with the one at the same place in `b`.
void MapTree(Engine::Object& a, Engine::Object& b,
             std::map<Engine::Entity*, Engine::Entity*>& counterpart);
/// Walks two hierarchies side by side: same shape, properties and field values (records and
/// lists included); references must point at counterparts.
void ExpectSameTree(const Engine::Object& a, const Engine::Object& b,
                    const std::map<Engine::Entity*, Engine::Entity*>& counterpart);

/// A world with Resources installed over a private asset folder.
class AssetTest : public Testing::EngineTest {
protected:
    AssetTest();
    ~AssetTest() override;
    /// Writes a file under the asset folder ("scenes/A.json").
    void Write(const std::string& path, const std::string& text);
    std::string File(const std::string& path) const { return dir.Path() + "/" + path; }
    /// Names of the live (non-dormant) objects, in creation order.
    std::vector<std::string> LiveNames() const;
    /// Writes `root` with SceneFile::Write, reads the text back (no error, no warning),
    /// builds it dormant and checks that the copy has `objects` objects equal to the original
    /// in every property and field, bit for bit, with references to corresponding objects, and
    /// that the copy writes the same text.
    void ExpectWritesBackEqual(Engine::Object& root, size_t objects);

    Testing::TempDir dir;
    std::string oldRoot;
    Engine::Resources* resources = nullptr;
};

}  // namespace AssetTests
