// The intermediate form of a scene file: what parsing and validation produce and what building
// a world and copying templates read. Internal to the scene file reader.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/JsonTree.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {

namespace SceneFileDetail {

// Guards against files that would exhaust memory or the stack.
constexpr size_t kMaxObjects = 250000;
constexpr int kMaxNesting = SceneFile::kMaxDepth;
constexpr int kMaxRecordNesting = 32;
// Transform values beyond these overflow to infinity once a few levels are composed.
constexpr float kMaxPosition = 1e9f;
constexpr float kMaxScale = 1e6f;

struct Assign;

struct Value {
    // Made by the thousand as a file is read: members set one by one, not the whole value
    // cleared first. Defined below, once Assign is complete: the constructor's clean-up
    // path destroys the record list.
    Value() noexcept;
    FieldKind kind = FieldKind::Int;
    bool b = false;
    int i = 0;
    float f[4] = {0, 0, 0, 0};
    int refNode = -1;  // resolved reference: node index, and component index or -1
    int refComp = -1;
    int pending = -1;  // while parsing: index of the unresolved reference
    std::string s;
    std::shared_ptr<void> asset;
    std::vector<Value> items;    // List: the elements
    std::vector<Assign> record;  // Record: the fields set, in the order read
};

struct Assign {
    Assign() noexcept {}
    const FieldInfo* field = nullptr;
    Value value;
};

inline Value::Value() noexcept {}

struct Comp {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<Assign> fields;
    JsonTree::Value at;  // while parsing: the entry in the file (or the template instance)
};

struct Node {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    int parent = -1;
    Vec3 position{0.0f};
    Quat rotation = Identity();
    Vec3 scale{1.0f};
    std::vector<Comp> comps;
    JsonTree::Value at;  // while parsing: the entry in the file (or the template instance)
};

// Calls f for a value and every value inside it (list elements, record fields). Records nest
// at most kMaxRecordNesting deep, which bounds the recursion.
template <class F>
void ForEachValueIn(Value& v, F& f) {
    f(v);
    for (Value& item : v.items) ForEachValueIn(item, f);
    for (Assign& a : v.record) ForEachValueIn(a.value, f);
}

// Calls f for every value of a node list, list elements and record fields included.
template <class F>
void ForEachValue(std::vector<Node>& nodes, size_t from, F&& f) {
    for (size_t n = from; n < nodes.size(); ++n)
        for (Comp& c : nodes[n].comps)
            for (Assign& a : c.fields) ForEachValueIn(a.value, f);
}

bool IsRefKind(FieldKind k);
/// A string for a message: at most 80 characters, control characters shown as '?'.
std::string Quoted(std::string_view s);

}  // namespace SceneFileDetail

struct SceneFile::Data {
    using Node = SceneFileDetail::Node;
    std::string label;
    std::vector<Node> nodes;
    size_t roots = 0;
};

}  // namespace Engine
