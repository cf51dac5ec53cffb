// Building a world from the intermediate form of a scene file.
#include "platform/assets/SceneFileData.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Engine {

namespace {

using SceneFileDetail::Assign;
using SceneFileDetail::Comp;
using SceneFileDetail::Node;
using SceneFileDetail::Value;

// Splits the work with WriteValue: this function knows the field and so the list operations, while
// WriteValue knows only a value type. Records lead from WriteValue back to here, so lists inside
// records are filled too.
void SetField(const FieldInfo& f, void* addr, const Value& v, const std::vector<Object*>& objects,
              const std::vector<size_t>& compBase, const std::vector<Component*>& comps);

// Writes one parsed value into a field, list element or record.
void WriteValue(const ValueType& t, void* addr, const Value& v, const std::vector<Object*>& objects,
                const std::vector<size_t>& compBase, const std::vector<Component*>& comps) {
    switch (t.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(addr) = v.b;
            break;
        // Enum fields are written through an int pointer, so they must be stored as an int.
        case FieldKind::Int:
        case FieldKind::Enum:
            *static_cast<int*>(addr) = v.i;
            break;
        case FieldKind::Float:
            *static_cast<float*>(addr) = v.f[0];
            break;
        case FieldKind::String:
            *static_cast<std::string*>(addr) = v.s;
            break;
        case FieldKind::Vec2:
            *static_cast<Vec2*>(addr) = Vec2(v.f[0], v.f[1]);
            break;
        case FieldKind::Vec3:
            *static_cast<Vec3*>(addr) = Vec3(v.f[0], v.f[1], v.f[2]);
            break;
        case FieldKind::Quat:
            *static_cast<Quat*>(addr) = QuatXYZW(v.f[0], v.f[1], v.f[2], v.f[3]);
            break;
        case FieldKind::Color:
            *static_cast<Color*>(addr) = Color{v.f[0], v.f[1], v.f[2], v.f[3]};
            break;
        case FieldKind::ObjectRef:
            // A Ref<Object> field is exactly a handle in memory.
            *static_cast<Handle*>(addr) =
                v.refNode >= 0 ? objects[v.refNode]->GetHandle() : Handle{};
            break;
        // compBase turns a pair of node and component index into a place in the flat list. With 2
        // components on node 0 and 3 on node 1, compBase[2] is 5, so component 1 of node 2 is
        // comps[6].
        case FieldKind::ComponentRef:
            *static_cast<Handle*>(addr) =
                v.refNode >= 0 ? comps[compBase[v.refNode] + v.refComp]->GetHandle() : Handle{};
            break;
        case FieldKind::Asset:
            t.setAsset(addr, v.asset);
            break;
        case FieldKind::Record:
            // Holds only the fields that were read from a file; the others keep what the record
            // already contains.
            for (const Assign& a : v.record)
                SetField(*a.field, a.field->AddressIn(addr), a.value, objects, compBase, comps);
            break;
        case FieldKind::List:
            break;
    }
}

void SetField(const FieldInfo& f, void* addr, const Value& v, const std::vector<Object*>& objects,
              const std::vector<size_t>& compBase, const std::vector<Component*>& comps) {
    if (f.type.kind != FieldKind::List) {
        WriteValue(f.type, addr, v, objects, compBase, comps);
        return;
    }
    const ListOps& list = *f.list;
    // The size is set before any element address is taken, as resizing may move the elements.
    list.resize(addr, v.items.size());
    for (size_t k = 0; k < v.items.size(); ++k)
        WriteValue(f.element, list.at(addr, k), v.items[k], objects, compBase, comps);
}

}  // namespace

// Only reads the parsed data, so one file can be built repeatedly. The first pass creates objects
// and components, the second fills in the fields.
std::vector<Object*> SceneFile::Build(World& world, bool dormant) const {
    const std::vector<Node>& nodes = data_->nodes;
    std::vector<Object*> objects(nodes.size(), nullptr);
    std::vector<size_t> compBase(nodes.size(), 0);
    std::vector<Component*> comps;
    std::vector<Object*> roots;
    // Everything is made dormant first, so that no component runs before every field of every
    // object is set; parents always come before their children.
    for (size_t n = 0; n < nodes.size(); ++n) {
        const Node& node = nodes[n];
        // Relies on the parent's smaller index: an entry not yet created would still be null here,
        // and the child would wrongly end up among the roots.
        Object* parent = node.parent >= 0 ? objects[node.parent] : nullptr;
        Object* o = world.CreateDormant(node.name, parent);
        objects[n] = o;
        if (!parent) roots.push_back(o);
        o->SetTag(node.tag);
        o->SetLayer(node.layer);
        if (!node.active) o->SetActive(false);
        Transform& t = o->GetTransform();
        t.SetLocalPositionAndRotation(node.position, node.rotation);
        t.SetLocalScale(node.scale);
        compBase[n] = comps.size();
        for (const Comp& c : node.comps) {
            Component* added = o->AddComponent(*c.type);
            comps.push_back(added);
            // The cast holds because ParseEnabled accepts the switch only for types derived from
            // Behaviour; for others `enabled` keeps its default of true.
            if (!c.enabled) static_cast<Behaviour*>(added)->SetEnabled(false);
        }
    }
    // Needs a pass of its own because a reference may point forward: a field on node 0 can name a
    // component of node 7, whose handle exists only after the first pass. Assignments run in
    // stored order, so the last one for a field wins.
    for (size_t n = 0; n < nodes.size(); ++n) {
        for (size_t ci = 0; ci < nodes[n].comps.size(); ++ci) {
            Component* c = comps[compBase[n] + ci];
            for (const Assign& a : nodes[n].comps[ci].fields)
                SetField(*a.field, a.field->Address(c), a.value, objects, compBase, comps);
        }
    }
    if (!dormant)
        for (Object* root : roots) world.Awaken(root);
    return roots;
}

}  // namespace Engine
