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

void Parser::BuildChildren() {
    if (childrenBuilt_) return;
    childrenBuilt_ = true;
    // Counted, then placed: one list for all, in file order within each parent.
    roots_.clear();
    childStart_.assign(nodes_.size() + 1, 0);
    for (const Node& node : nodes_)
        if (node.parent >= 0) ++childStart_[node.parent + 1];
    for (size_t n = 0; n < nodes_.size(); ++n) childStart_[n + 1] += childStart_[n];
    childList_.resize(childStart_.back());
    std::vector<uint32_t> fill(childStart_.begin(), childStart_.end() - 1);
    for (size_t n = 0; n < nodes_.size(); ++n) {
        if (nodes_[n].parent < 0)
            roots_.push_back(static_cast<int>(n));
        else
            childList_[fill[nodes_[n].parent]++] = static_cast<int>(n);
    }
}

int Parser::FindByPath(std::string_view path) {
    if (byName_.empty()) {
        // The first object of each name below each parent (-1: among the roots), so that a
        // file of many objects and many path references is not searched once per reference.
        BuildChildren();
        byName_.reserve(nodes_.size());
        for (int n : roots_) byName_.emplace(NameKey{-1, nodes_[n].name}, n);
        for (size_t p = 0; p < nodes_.size(); ++p)
            for (uint32_t c = childStart_[p]; c < childStart_[p + 1]; ++c)
                byName_.emplace(NameKey{static_cast<int>(p), nodes_[childList_[c]].name},
                                childList_[c]);
    }
    int at = -1;
    while (true) {
        const size_t slash = path.find('/');
        const auto it = byName_.find(NameKey{at, path.substr(0, slash)});
        if (it == byName_.end()) return -1;
        at = it->second;
        if (slash == std::string_view::npos) return at;
        path = path.substr(slash + 1);
    }
}

namespace {

// Ids are short: compared byte by byte rather than through a library call.
bool SameId(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

void Parser::ResolveRefs() {
    if (refs_.empty()) return;
    std::string_view lastId;
    IdTarget lastTarget{-1, -1};
    ForEachValue(nodes_, 0, [&](Value& v) {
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
        } else if (SameId(p.text, lastId)) {
            target = lastTarget;  // references in a row often name one object
        } else {
            const auto it = ids_.find(p.text);
            if (it == ids_.end()) {
                Error(p.at, "no object or component has the id " + Quoted(p.text));
                return;
            }
            target = it->second;
            lastId = p.text;
            lastTarget = target;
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

namespace {

// Whether a record type holds required fields, in itself or in the records it holds.
bool HasRequired(const TypeInfo& type, int depth = 0) {
    if (depth > kMaxRecordNesting) return false;
    for (const FieldInfo& f : type.fields) {
        if (f.required) return true;
        const ValueType& t = f.type.kind == FieldKind::List ? f.element : f.type;
        if (t.kind == FieldKind::Record && HasRequired(*t.recordType(), depth + 1)) return true;
    }
    return false;
}

// Whether the last value given to a required field sets it: a reference to an object, an
// asset, or a non-empty list of such.
bool IsSet(const FieldInfo& f, const Assign* last) {
    if (!last) return false;
    if (f.type.kind == FieldKind::List) {
        bool set = !last->value.items.empty();
        for (const Value& item : last->value.items)
            set = set && (!IsRefKind(item.kind) || item.refNode >= 0) &&
                  (item.kind != FieldKind::Asset || item.asset);
        return set;
    }
    if (IsRefKind(f.type.kind)) return last->value.refNode >= 0;
    if (f.type.kind == FieldKind::Asset) return last->value.asset != nullptr;
    return true;
}

}  // namespace

bool Parser::NeedsCheck(const TypeInfo& type) {
    for (const auto& [t, needs] : checked_)
        if (t == &type) return needs;
    bool needs = false;
    type.ForEachField([&](const FieldInfo& f) {
        const ValueType& t = f.type.kind == FieldKind::List ? f.element : f.type;
        needs =
            needs || f.required || (t.kind == FieldKind::Record && HasRequired(*t.recordType()));
    });
    checked_.emplace_back(&type, needs);
    return needs;
}

void Parser::CheckRequired() {
    for (const Node& node : nodes_)
        for (const Comp& c : node.comps) {
            if (!NeedsCheck(*c.type)) continue;
            std::vector<const Assign*> fields;
            fields.reserve(c.fields.size());
            for (const Assign& a : c.fields) fields.push_back(&a);
            c.type->ForEachField(
                [&](const FieldInfo& f) { CheckRequiredField(f, fields, c, node, "", 0); });
        }
}

void Parser::CheckRequiredField(const FieldInfo& f, const std::vector<const Assign*>& given,
                                const Comp& c, const Node& node, const std::string& prefix,
                                int depth) {
    const Assign* last = nullptr;
    for (const Assign* a : given)
        if (a->field == &f) last = a;
    if (f.required && !IsSet(f, last))
        Error(c.at, "component " + Quoted(c.type->name) + " of object " + Quoted(node.name) +
                        " needs its field " + Quoted(prefix + f.name) + " set");
    const bool list = f.type.kind == FieldKind::List;
    const ValueType& t = list ? f.element : f.type;
    if (t.kind != FieldKind::Record || depth >= kMaxRecordNesting || !HasRequired(*t.recordType()))
        return;
    const TypeInfo& record = *t.recordType();
    const auto checkRecord = [&](const std::vector<const Assign*>& inner, const std::string& at) {
        for (const FieldInfo& rf : record.fields)
            CheckRequiredField(rf, inner, c, node, at, depth + 1);
    };
    if (list) {
        // A list is given whole: the elements of the last value are the list.
        if (!last) return;
        for (size_t k = 0; k < last->value.items.size(); ++k) {
            std::vector<const Assign*> inner;
            for (const Assign& a : last->value.items[k].record) inner.push_back(&a);
            checkRecord(inner, prefix + f.name + "/" + std::to_string(k) + "/");
        }
        return;
    }
    // A record is changed field by field (a template's value, then overrides): every value
    // given to it counts.
    std::vector<const Assign*> inner;
    for (const Assign* a : given)
        if (a->field == &f)
            for (const Assign& ra : a->value.record) inner.push_back(&ra);
    checkRecord(inner, prefix + f.name + "/");
}

void Parser::Reorder(SceneFile::Data& data) {
    if (parents_.empty()) {
        // Without parents named by id the objects were made parents first, each subtree in
        // one run, children in file order: the order wanted already.
        size_t roots = 0;
        for (Node& n : nodes_) {
            roots += n.parent < 0;
            n.at = {};  // places in this file's text mean nothing once it is gone
            for (Comp& c : n.comps) c.at = {};
        }
        data.nodes = std::move(nodes_);
        data.roots = roots;
        return;
    }
    BuildChildren();
    std::vector<int> order;
    order.reserve(nodes_.size());
    std::vector<int> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        order.push_back(n);
        for (uint32_t c = childStart_[n + 1]; c-- > childStart_[n];) stack.push_back(childList_[c]);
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
