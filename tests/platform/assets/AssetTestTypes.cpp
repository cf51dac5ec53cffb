/*
 * Describes the test types to the reflection system, sets up a fixture around a private asset
 * folder, and compares object trees field by field. The fixture's constructor registers the types,
 * moves the asset root and installs Resources in the world; its destructor undoes the registry
 * changes. For a round trip, a tree is written to text, parsed and built as a copy. MapTree then
 * pairs originals with copies, and ExpectSameTree uses the finished pairs to judge references.
 * Probe notices go to one list shared by the whole process.
 */
#include "tests/platform/assets/AssetTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/assets/SceneFile.h"
#include "platform/core/World.h"

#include "platform/core/AssetRegistry.h"

namespace AssetTests {

using namespace Engine;

// The strings are the keys under "fields" in the scene and template files, so renaming one breaks
// the JSON in the tests.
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

SW_REFLECT_RECORD(Limb) {
    type.Field("bone", &Limb::bone);
    type.Field("weight", &Limb::weight);
    type.Field("target", &Limb::target);
    type.Field("points", &Limb::points);
}
SW_REFLECT_RECORD(Anchor) {
    // The extra true marks the reference as required in a file; slack may be left out and keeps
    // its default.
    type.Field("to", &Anchor::to, true);
    type.Field("slack", &Anchor::slack);
}
SW_REFLECT_RECORD(Gait) {
    type.Field("speed", &Gait::speed);
    type.Field("mood", &Gait::mood);
    type.Field("lead", &Gait::lead);
    type.Field("limbs", &Gait::limbs);
}
SW_REFLECT(Rig) {
    type.Field("gait", &Rig::gait);
    type.Field("limbs", &Rig::limbs);
    type.Field("partner", &Rig::partner);
    type.Field("anchors", &Rig::anchors);
    type.Field("secret", &Rig::secret);
    type.Op("Wave", &Rig::Wave);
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

// Takes the owner's name at the moment of the call, giving entries such as "Crate:destroy".
void Probe::Notice(const char* what) {
    Notices().push_back(GetObject().Name() + ":" + what);
}

// The list is created on first use and outlives each test, which is why the fixture empties it.
std::vector<std::string>& Probe::Notices() {
    static std::vector<std::string> notices;
    return notices;
}

// Runs again for each fixture object, so the same types are registered repeatedly within one
// process.
void RegisterTestTypes() {
    TypeRegistry::Register<Probe>();
    TypeRegistry::Register<Needy>();
    TypeRegistry::Register<Rig>();
    TypeRegistry::Register<Other>();
    TypeRegistry::Register<DatabaseUser>();
    Resources::RegisterDataAsset<Database>();
    TypeRegistry::Add(Behaviour::StaticType());  // abstract: cannot be added from a file
    // Clips come only from code here; any file asks for one that does not exist.
    AssetRegistry::RegisterLoader(Clip::kAssetType,
                                  [](const std::string& file, std::string& error) {
                                      // Failure is reported twice over: the text goes into error
                                      // and the returned pointer is null.
                                      error = file + ": no such clip";
                                      return std::shared_ptr<void>();
                                  });
}

// The initialiser saves the old root before the body replaces it; the destructor needs that value.
AssetTest::AssetTest() : oldRoot(AssetRegistry::Root()) {
    RegisterTestTypes();
    AssetRegistry::SetRoot(dir.Path());
    auto clip = std::make_shared<Clip>();
    clip->name = "horn";
    // With this entry in place "sounds/horn.clip" is found in the registry, while another clip
    // path ends in the failing loader.
    AssetRegistry::Put(Clip::kAssetType, "sounds/horn.clip", clip);
    resources = &Resources::Install(*world);
    Probe::Notices().clear();
}

// The world goes first, so components drop their assets before the registry is emptied. The member
// dir is destroyed after this body, when the root no longer points into it.
AssetTest::~AssetTest() {
    world.reset();
    AssetRegistry::Clear();
    AssetRegistry::SetRoot(oldRoot);
}

// Creates missing parent folders and replaces an existing file. Binary mode keeps line ends as
// given, and the temporary stream closes at the end of its statement, so the text can be loaded
// straight afterwards.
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

namespace {

// Declared ahead because the two functions call each other: a record has fields, and a list field
// may hold records.
bool SameField(const FieldInfo& f, const void* a, const void* b,
               const std::map<Entity*, Entity*>& counterpart);

// Equal values of one field kind; references must point at corresponding objects.
bool SameValue(const ValueType& t, const void* a, const void* b,
               const std::map<Entity*, Entity*>& counterpart) {
    // Compares bytes, not numbers: 0.0 and -0.0 differ, while two NaNs with the same bits are
    // equal.
    auto same = [](const auto* x, const auto* y) { return std::memcmp(x, y, sizeof *x) == 0; };
    switch (t.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
        case FieldKind::Int:
        // Enumerations are read through an int, so a reflected enum must have the size of an int.
        case FieldKind::Enum:
            return *static_cast<const int*>(a) == *static_cast<const int*>(b);
        case FieldKind::Float:
            return same(static_cast<const float*>(a), static_cast<const float*>(b));
        case FieldKind::String:
            return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
        case FieldKind::Vec2:
            return same(static_cast<const Vec2*>(a), static_cast<const Vec2*>(b));
        case FieldKind::Vec3:
            return same(static_cast<const Vec3*>(a), static_cast<const Vec3*>(b));
        case FieldKind::Quat:
            return same(static_cast<const Quat*>(a), static_cast<const Quat*>(b));
        case FieldKind::Color:
            return same(static_cast<const Color*>(a), static_cast<const Color*>(b));
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // A handle that resolves to null counts as unset, and two unset references are equal.
            Entity* x = HandleTable::Resolve(*static_cast<const Handle*>(a));
            Entity* y = HandleTable::Resolve(*static_cast<const Handle*>(b));
            if (!x) return !y;
            auto it = counterpart.find(x);
            // A target outside the mapped tree has no entry and compares unequal, even if both
            // sides point at the same object.
            return it != counterpart.end() && it->second == y;
        }
        case FieldKind::Asset:
            return t.getAsset(a) == t.getAsset(b);
        case FieldKind::Record: {
            // SameField stands on the left of && so that it still runs after a mismatch and the
            // remaining fields are reported too.
            bool equal = true;
            for (const FieldInfo& f : t.recordType()->fields)
                equal = SameField(f, f.AddressIn(a), f.AddressIn(b), counterpart) && equal;
            return equal;
        }
        // SameField handles list fields itself; a list gets here just as an element of another
        // list, and that counts as unequal.
        case FieldKind::List:
            return false;
    }
    return false;
}

// Reports a mismatch and also returns it, so one difference shows at each level. A wrong weight in
// a Rig's gait.lead fails for "weight", then "lead", then "gait".
bool SameField(const FieldInfo& f, const void* a, const void* b,
               const std::map<Entity*, Entity*>& counterpart) {
    if (f.type.kind != FieldKind::List) {
        const bool equal = SameValue(f.type, a, b, counterpart);
        EXPECT_TRUE(equal) << "field " << f.name;
        return equal;
    }
    const size_t n = f.list->size(a);
    // Stops before the element loop, which would otherwise index past the end of the shorter list.
    if (n != f.list->size(b)) {
        ADD_FAILURE() << "list " << f.name << ": " << n << " against " << f.list->size(b);
        return false;
    }
    bool equal = true;
    for (size_t k = 0; k < n; ++k) {
        // The accessor takes a non-const pointer; the elements are read here, not changed.
        const bool same = SameValue(f.element, f.list->at(const_cast<void*>(a), k),
                                    f.list->at(const_cast<void*>(b), k), counterpart);
        EXPECT_TRUE(same) << "list " << f.name << " element " << k;
        equal = equal && same;
    }
    return equal;
}

}  // namespace

// A failed ASSERT leaves just the current call, so the rest of that object is skipped while the
// caller goes on with its siblings. The nested traces show the path of names from the root.
void ExpectSameTree(const Object& a, const Object& b,
                    const std::map<Entity*, Entity*>& counterpart) {
    SCOPED_TRACE(a.Name());
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Tag(), b.Tag());
    EXPECT_EQ(a.Layer(), b.Layer());
    EXPECT_EQ(a.ActiveSelf(), b.ActiveSelf());
    EXPECT_EQ(a.GetTransform().LocalPosition(), b.GetTransform().LocalPosition());
    EXPECT_EQ(a.GetTransform().LocalRotation(), b.GetTransform().LocalRotation());
    EXPECT_EQ(a.GetTransform().LocalScale(), b.GetTransform().LocalScale());
    ASSERT_EQ(a.Components().size(), b.Components().size());
    for (size_t c = 0; c < a.Components().size(); ++c) {
        const Component* ca = a.Components()[c].get();
        const Component* cb = b.Components()[c].get();
        // One set of field descriptions is applied to both components below, which is valid just
        // when both have the same type object.
        ASSERT_EQ(&ca->Type(), &cb->Type());
        EXPECT_EQ(ca->Enabled(), cb->Enabled());
        ca->Type().ForEachField(
            [&](const FieldInfo& f) { SameField(f, f.Address(ca), f.Address(cb), counterpart); });
    }
    ASSERT_EQ(a.GetTransform().ChildCount(), b.GetTransform().ChildCount());
    for (size_t k = 0; k < a.GetTransform().ChildCount(); ++k)
        ExpectSameTree(a.GetTransform().Child(k)->GetObject(),
                       b.GetTransform().Child(k)->GetObject(), counterpart);
}

// Pairs by position and stops at the shorter side, leaving ExpectSameTree to report a difference
// in shape. The whole map must be filled before comparing, since a reference may point to an
// object later in the tree.
void MapTree(Object& a, Object& b, std::map<Entity*, Entity*>& counterpart) {
    counterpart[&a] = &b;
    for (size_t c = 0; c < a.Components().size() && c < b.Components().size(); ++c)
        counterpart[a.Components()[c].get()] = b.Components()[c].get();
    for (size_t k = 0; k < a.GetTransform().ChildCount() && k < b.GetTransform().ChildCount(); ++k)
        MapTree(a.GetTransform().Child(k)->GetObject(), b.GetTransform().Child(k)->GetObject(),
                counterpart);
}

void AssetTest::ExpectWritesBackEqual(Object& root, size_t objects) {
    const std::string text = SceneFile::Write({&root});
    std::vector<std::string> errors;
    // The name is not a file on disk; it labels messages from the parser, and the log is searched
    // for it below.
    auto again = SceneFile::Parse(text, "written.json", resources->Context(), errors);
    ASSERT_TRUE(again) << (errors.empty() ? "" : errors.front()) << "\n" << text;
    EXPECT_EQ(again->ObjectCount(), objects);
    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_FALSE(log.Contains("written.json"));  // not even a warning
    // One root was written, so the first built object is the whole copy. Being dormant, it runs no
    // component code.
    Object* copy = again->Build(*world, true).front();
    std::map<Entity*, Entity*> counterpart;
    MapTree(root, *copy, counterpart);
    ExpectSameTree(root, *copy, counterpart);
    // Written again, the copy gives the same text.
    EXPECT_EQ(SceneFile::Write({copy}), text);
}

}  // namespace AssetTests
