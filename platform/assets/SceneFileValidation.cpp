// Validation of a parsed scene file: parents named by id, cycles, references by id and path,
// required fields, and the final order (parents before children).
#include <algorithm>
#include <cstdint>

#include "platform/assets/SceneFileParser.h"

namespace Engine::SceneFileDetail {

void Parser::ResolveParents() {
    for (const PendingParent& p : parents_) {
        const auto it = ids_.find(p.id);
        if (it == ids_.end()) {
            Error(p.at, "no object has the id " + Quoted(p.id));
            continue;
        }
        if (it->second.comp >= 0) {
            Error(p.at, "the id " + Quoted(p.id) + " names a component, not an object");
            continue;
        }
        nodes_[p.node].parent = it->second.node;
    }
    // Every chain is walked once: a node's depth is known once its parent's is.
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state(nodes_.size(), kNew);
    depth_.assign(nodes_.size(), 0);
    std::vector<int> path;
    for (size_t start = 0; start < nodes_.size(); ++start) {
        path.clear();
        int at = static_cast<int>(start);
        while (at >= 0 && state[at] == kNew) {
            state[at] = kOnPath;
            path.push_back(at);
            at = nodes_[at].parent;
        }
        if (at >= 0 && state[at] == kOnPath) {
            // The walk came back onto itself: the nodes from `at` on form a cycle.
            int first = at;
            for (auto it = std::find(path.begin(), path.end(), at); it != path.end(); ++it)
                first = std::min(first, *it);
            Error(nodes_[first].at, "parent",
                  "object " + Quoted(nodes_[first].name) + " would be its own ancestor");
            return;
        }
        int d = at >= 0 ? depth_[at] + 1 : 0;
        for (auto it = path.rbegin(); it != path.rend(); ++it, ++d) {
            depth_[*it] = d;
            state[*it] = kDone;
        }
    }
}

void Parser::CheckDepth() {
    // The whole chain counts, whether it is built by nesting, by "parent" ids or by templates.
    for (size_t n = 0; n < nodes_.size(); ++n)
        if (depth_[n] > kMaxNesting) {
            Error(nodes_[n].at, "objects are nested more than " + std::to_string(kMaxNesting) +
                                    " deep (counting parents named by id and template objects)");
            return;
        }
}

int Parser::FindByPath(std::string_view path) const {
    int at = -1;
    while (true) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        int found = -1;
        const auto& list = at < 0 ? roots_ : children_[at];
        for (int n : list)
            if (nodes_[n].name == name) {
                found = n;
                break;
            }
        if (found < 0) return -1;
        at = found;
        if (slash == std::string_view::npos) return at;
        path = path.substr(slash + 1);
    }
}

void Parser::ResolveRefs() {
    children_.assign(nodes_.size(), {});
    roots_.clear();
    for (size_t n = 0; n < nodes_.size(); ++n) {
        if (nodes_[n].parent < 0)
            roots_.push_back(static_cast<int>(n));
        else
            children_[nodes_[n].parent].push_back(static_cast<int>(n));
    }
    ForEachValue(nodes_, 0, [this](Value& v) {
        if (v.pending < 0) return;
        const PendingRef& p = refs_[v.pending];
        v.pending = -1;
        IdTarget target{-1, -1};
        if (p.byPath) {
            target.node = FindByPath(p.text);
            if (target.node < 0) {
                Error(p.at, "no object at path " + Quoted(p.text));
                return;
            }
        } else {
            const auto it = ids_.find(p.text);
            if (it == ids_.end()) {
                Error(p.at, "no object or component has the id " + Quoted(p.text));
                return;
            }
            target = it->second;
        }
        if (p.kind == FieldKind::ObjectRef) {
            if (target.comp >= 0) {
                Error(p.at, "the id " + Quoted(p.text) +
                                " names a component; this field takes an object");
                return;
            }
            v.refNode = target.node;
            return;
        }
        const TypeInfo* want = p.filter ? p.filter : p.refType;
        const Node& node = nodes_[target.node];
        if (target.comp >= 0) {
            const TypeInfo* have = node.comps[target.comp].type;
            if (want && !have->IsA(*want)) {
                Error(p.at, "the id " + Quoted(p.text) + " names a " + Quoted(have->name) +
                                ", not a " + Quoted(want->name));
                return;
            }
        } else {
            for (size_t c = 0; c < node.comps.size() && target.comp < 0; ++c)
                if (!want || node.comps[c].type->IsA(*want)) target.comp = static_cast<int>(c);
            if (target.comp < 0) {
                Error(p.at, "object " + Quoted(node.name) + " has no component " +
                                Quoted(want ? want->name : "?"));
                return;
            }
        }
        v.refNode = target.node;
        v.refComp = target.comp;
    });
}

void Parser::CheckRequired() {
    for (const Node& node : nodes_)
        for (const Comp& c : node.comps)
            c.type->ForEachField([&](const FieldInfo& f) {
                if (!f.required) return;
                const Assign* last = nullptr;
                for (const Assign& a : c.fields)
                    if (a.field == &f) last = &a;
                bool set = last != nullptr;
                if (set && f.type.kind == FieldKind::List) {
                    set = !last->value.items.empty();
                    for (const Value& item : last->value.items)
                        set = set && (!IsRefKind(item.kind) || item.refNode >= 0) &&
                              (item.kind != FieldKind::Asset || item.asset);
                } else if (set && IsRefKind(f.type.kind)) {
                    set = last->value.refNode >= 0;
                } else if (set && f.type.kind == FieldKind::Asset) {
                    set = last->value.asset != nullptr;
                }
                if (!set)
                    Error(c.at, "component " + Quoted(c.type->name) + " of object " +
                                    Quoted(node.name) + " needs its field " + Quoted(f.name) +
                                    " set");
            });
}

void Parser::Reorder(SceneFile::Data& data) {
    std::vector<int> order;
    order.reserve(nodes_.size());
    std::vector<int> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        order.push_back(n);
        for (auto it = children_[n].rbegin(); it != children_[n].rend(); ++it) stack.push_back(*it);
    }
    std::vector<int> newIndex(nodes_.size(), -1);
    for (size_t k = 0; k < order.size(); ++k) newIndex[order[k]] = static_cast<int>(k);
    data.nodes.reserve(order.size());
    for (int old : order) {
        data.nodes.push_back(std::move(nodes_[old]));
        Node& n = data.nodes.back();
        // Places in this file's text mean nothing once it is gone.
        n.at = {};
        for (Comp& c : n.comps) c.at = {};
        if (n.parent >= 0) n.parent = newIndex[n.parent];
    }
    ForEachValue(data.nodes, 0, [&](Value& v) {
        if (v.refNode >= 0) v.refNode = newIndex[v.refNode];
    });
    data.roots = roots_.size();
}

}  // namespace Engine::SceneFileDetail
