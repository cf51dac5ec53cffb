// The intermediate form of a scene file: what parsing and validation produce and what building
// a world and copying templates read. Internal to the scene file reader.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/SceneFile.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {

namespace SceneFileDetail {

// Guards against files that would exhaust memory or the stack.
constexpr size_t kMaxObjects = 250000;
constexpr int kMaxNesting = 64;

struct Value {
    FieldKind kind = FieldKind::Int;
    bool b = false;
    int i = 0;
    float f[4] = {0, 0, 0, 0};
    std::string s;
    std::shared_ptr<void> asset;
    int refNode = -1;  // resolved reference: node index, and component index or -1
    int refComp = -1;
    int pending = -1;  // while parsing: index of the unresolved reference
    std::vector<Value> items;
};

struct Assign {
    const FieldInfo* field = nullptr;
    Value value;
};

struct Comp {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<Assign> fields;
    std::string where;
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
    std::string where;
};

// Calls f for every value of a node list, list elements included.
template <class F>
void ForEachValue(std::vector<Node>& nodes, size_t from, F&& f) {
    for (size_t n = from; n < nodes.size(); ++n)
        for (Comp& c : nodes[n].comps)
            for (Assign& a : c.fields) {
                f(a.value, a);
                for (Value& item : a.value.items) f(item, a);
            }
}

bool IsRefKind(FieldKind k);
std::string Child(const std::string& where, std::string_view key);
std::string Child(const std::string& where, size_t index);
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
