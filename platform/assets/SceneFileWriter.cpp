// Writing live objects back into the scene file format.
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/assets/SceneFile.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {

using Json = nlohmann::json;

namespace {

// Writes live objects back into the file format: every object and component gets an id
// ("o3", "o3c1") so that references inside the written hierarchy survive.
class Writer {
public:
    // Works in two passes: every object and component is numbered before the first one is written,
    // so a reference can name an object that appears later in the text. The ids and the counter
    // are kept in the Writer, so each run needs a fresh one.
    std::string Run(const std::vector<const Object*>& roots) {
        for (const Object* r : roots) Number(*r);
        Json objects = Json::array();
        for (const Object* r : roots) objects.push_back(WriteObject(*r));
        return Json{{"objects", objects}}.dump(2);
    }

private:
    // Numbers a parent before its children. A root with two components and one child gives "o0",
    // "o0c0", "o0c1" and then "o1".
    void Number(const Object& o) {
        const size_t n = objects_++;
        ids_[Key(o.GetHandle())] = Log::Concat("o", n);
        size_t c = 0;
        for (const auto& comp : o.Components())
            ids_[Key(comp->GetHandle())] = Log::Concat("o", n, "c", c++);
        for (const Transform* child : o.GetTransform().Children()) Number(child->GetObject());
    }
    // Puts the generation in the upper half, so a reused index with a new generation gets a
    // different key. Generation 2 and index 5 give 0x0000000200000005. Objects and components
    // share the one map, so their handles must be distinct.
    static uint64_t Key(Handle h) { return (static_cast<uint64_t>(h.generation) << 32) | h.index; }

    static Json Floats(std::initializer_list<float> f) {
        Json a = Json::array();
        for (float v : f) a.push_back(v);
        return a;
    }

    // Empty handles, handles that no longer resolve and targets outside the written hierarchy all
    // become null, which ParseRef accepts as a reference to nothing.
    Json WriteRef(Handle h) const {
        if (!h) return nullptr;
        const auto it = ids_.find(Key(h));
        // A reference out of the written objects cannot be expressed in the file.
        if (it == ids_.end() || !HandleTable::Resolve(h)) return nullptr;
        // The id alone is enough for a component as well, since "o3c1" names one exact component
        // and the reader looks up both sorts in the same table.
        return Json{{"ref", it->second}};
    }

    // `addr` must point at a live value of the C++ type that `t.kind` stands for; the casts are
    // unchecked. The forms chosen are ones that ParseValue reads.
    Json WriteValue(const ValueType& t, const void* addr) const {
        switch (t.kind) {
            case FieldKind::Bool:
                return *static_cast<const bool*>(addr);
            case FieldKind::Int:
                return *static_cast<const int*>(addr);
            case FieldKind::Float:
                return *static_cast<const float*>(addr);
            case FieldKind::String:
                return *static_cast<const std::string*>(addr);
            case FieldKind::Enum: {
                const int v = *static_cast<const int*>(addr);
                // A value without a name is written as its number.
                const std::string_view name = t.enumInfo->Name(v);
                return name.empty() ? Json(v) : Json(std::string(name));
            }
            case FieldKind::Vec2: {
                const Vec2& v = *static_cast<const Vec2*>(addr);
                return Floats({v.x, v.y});
            }
            case FieldKind::Vec3: {
                const Vec3& v = *static_cast<const Vec3*>(addr);
                return Floats({v.x, v.y, v.z});
            }
            case FieldKind::Quat: {
                const Quat& q = *static_cast<const Quat*>(addr);
                // The same x, y, z, w order that ParseRotation expects of four numbers.
                return Floats({q.x, q.y, q.z, q.w});
            }
            case FieldKind::Color: {
                const Color& c = *static_cast<const Color*>(addr);
                // Written as floats, not as "#RRGGBBAA", which would round each channel to steps
                // of 1/255 and could not hold values outside 0 to 1.
                return Floats({c.r, c.g, c.b, c.a});
            }
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return WriteRef(*static_cast<const Handle*>(addr));
            case FieldKind::Asset: {
                const std::shared_ptr<void> a = t.getAsset(addr);
                // An asset without a known path cannot be named in the file and is written as
                // null.
                const std::string path = a ? AssetRegistry::PathOf(a.get()) : std::string();
                return path.empty() ? Json(nullptr) : Json(path);
            }
            case FieldKind::Record: {
                Json fields = Json::object();
                for (const FieldInfo& f : t.recordType()->fields)
                    fields[f.name] = WriteField(f, f.AddressIn(addr));
                return fields;
            }
            // Lists need the accessors in FieldInfo and go through WriteField.
            case FieldKind::List:
                break;
        }
        return nullptr;
    }

    // A field of a component or record: its value, or the array of a list's elements.
    Json WriteField(const FieldInfo& f, const void* addr) const {
        if (f.type.kind != FieldKind::List) return WriteValue(f.type, addr);
        Json list = Json::array();
        // `at` takes a non-const pointer, hence the cast; the elements are only read.
        for (size_t k = 0, n = f.list->size(addr); k < n; ++k)
            list.push_back(WriteValue(f.element, f.list->at(const_cast<void*>(addr), k)));
        return list;
    }

    Json WriteObject(const Object& o) const {
        const Transform& t = o.GetTransform();
        const Vec3 p = t.LocalPosition(), s = t.LocalScale();
        const Quat q = t.LocalRotation();
        // `at` throws for an unknown handle, so Number must have visited this object first. The
        // transform is the local one, because nesting under "children" supplies the parent's part.
        Json j = {{"id", ids_.at(Key(o.GetHandle()))},
                  {"name", o.Name()},
                  {"tag", o.Tag()},
                  {"layer", o.Layer()},
                  {"active", o.ActiveSelf()},
                  {"transform",
                   {{"position", Floats({p.x, p.y, p.z})},
                    {"rotation", Floats({q.x, q.y, q.z, q.w})},
                    {"scale", Floats({s.x, s.y, s.z})}}}};
        Json comps = Json::array();
        for (const auto& c : o.Components()) {
            // A component already marked for destruction is not carried into the file.
            if (c->DestroyPending()) continue;
            const TypeInfo& type = c->Type();
            Json fields = Json::object();
            type.ForEachField(
                [&](const FieldInfo& f) { fields[f.name] = WriteField(f, f.Address(c.get())); });
            Json entry = {
                {"type", type.name}, {"id", ids_.at(Key(c->GetHandle()))}, {"fields", fields}};
            // Only types derived from Behaviour get an "enabled" member.
            if (type.IsA(Behaviour::StaticType())) entry["enabled"] = c->Enabled();
            comps.push_back(entry);
        }
        if (!comps.empty()) j["components"] = comps;
        Json children = Json::array();
        // Recursive, like Number; SceneFile::Write rejects hierarchies that are too deep before
        // either runs.
        for (const Transform* child : t.Children())
            children.push_back(WriteObject(child->GetObject()));
        if (!children.empty()) j["children"] = children;
        return j;
    }

    std::unordered_map<uint64_t, std::string> ids_;
    size_t objects_ = 0;
};

// The first object deeper than the reader accepts, or null. Walks with a stack: the hierarchy
// handed in may be deeper than any recursion should go.
const Object* TooDeep(const std::vector<const Object*>& roots) {
    std::vector<std::pair<const Object*, int>> stack;
    for (const Object* r : roots) stack.push_back({r, 0});
    while (!stack.empty()) {
        const auto [o, depth] = stack.back();
        stack.pop_back();
        // Roots have depth 0 and an object at exactly kMaxDepth still passes. Each object is
        // tested before its children are pushed, so the walk goes at most one level past the
        // limit.
        if (depth > SceneFile::kMaxDepth) return o;
        for (const Transform* child : o->GetTransform().Children())
            stack.push_back({&child->GetObject(), depth + 1});
    }
    return nullptr;
}

}  // namespace

// `text` is cleared first, so it is empty after a failure. The depth check has to come before the
// Writer, whose methods recurse once per level.
bool SceneFile::Write(const std::vector<const Object*>& roots, std::string& text,
                      std::string& error) {
    text.clear();
    if (const Object* deep = TooDeep(roots)) {
        std::string path = deep->Name();
        // Names at most three ancestors, to keep the message short: E below A/B/C/D is shown as
        // "...B/C/D/E".
        int shown = 0;
        for (const Transform* p = deep->GetTransform().Parent(); p && shown < 3;
             p = p->Parent(), ++shown)
            path = p->GetObject().Name() + "/" + path;
        error = "cannot write \"..." + path + "\": it lies more than " + std::to_string(kMaxDepth) +
                " objects deep, more than a scene file may hold";
        return false;
    }
    text = Writer().Run(roots);
    return true;
}

// For callers that need no error text: a failure is logged and gives an empty string.
std::string SceneFile::Write(const std::vector<const Object*>& roots) {
    std::string text, error;
    if (!Write(roots, text, error)) Log::Error("[SceneFile] ", error);
    return text;
}

}  // namespace Engine
