// The reader of scene and template files: parses the JSON text into the intermediate form
// (SceneFileParser.cpp: objects, components, overrides; SceneFileValues.cpp: field values) and
// validates it (SceneFileValidation.cpp: parents, references, required fields, order).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/JsonTree.h"
#include "platform/assets/SceneFileData.h"
#include "platform/core/Fnv1a.h"

namespace Engine::SceneFileDetail {

using JValue = JsonTree::Value;

// Whether a member's key is `name`. Keys are short: compared byte by byte here rather than
// through a library call.
template <size_t N>
inline bool KeyIs(std::string_view key, const char (&name)[N]) {
    if (key.size() != N - 1) return false;
    for (size_t i = 0; i + 1 < N; ++i)
        if (key[i] != name[i]) return false;
    return true;
}

// An unresolved reference: by id or by path, optionally naming the component type.
struct PendingRef {
    bool byPath = false;
    std::string_view text;  // in the tree's text, read while the parser lives
    const TypeInfo* filter = nullptr;
    FieldKind kind = FieldKind::ObjectRef;
    const TypeInfo* refType = nullptr;  // the field's component class
    JsonTree::Value at;
};

struct PendingParent {
    int node;
    std::string_view id;
    JsonTree::Value at;
};

// An object's name under its parent (-1 for roots), for path references.
struct NameKey {
    int parent;
    std::string_view name;
    bool operator==(const NameKey&) const = default;
};
struct NameKeyHash {
    size_t operator()(const NameKey& k) const {
        return std::hash<std::string_view>()(k.name) ^
               (static_cast<size_t>(k.parent) * 0x9e3779b97f4a7c15ull);
    }
};

// Ids are short: FNV-1a over their bytes is quicker than the library's hash.
struct IdHash {
    size_t operator()(std::string_view s) const { return static_cast<size_t>(Fnv1a::Of(s)); }
};

struct IdTarget {
    int node;
    int comp;  // -1: the object itself
};

class Parser {
public:
    Parser(std::string_view label, const SceneFileContext& context,
           std::vector<std::string>& errors)
        : label_(label), context_(context), errors_(errors) {}

    std::unique_ptr<SceneFile::Data> Run(std::string_view text);

private:
    // ---- messages ----
    // Errors name the JSON pointer of a value (built only here), or of its member `key`
    // that is missing or wrong.
    void Error(JValue at, const std::string& what);
    void Error(JValue at, std::string_view key, const std::string& what);
    void ErrorAt(const std::string& where, const std::string& what);
    void Warn(JValue at, const std::string& what);
    // Warns about the members of `j` that are not among `known`.
    void WarnUnknown(JValue j, std::initializer_list<std::string_view> known);

    // ---- nodes ----
    int NewNode(int parent, JValue at);
    void ParseNode(JValue j, int parent, int depth);
    int Instantiate(JValue path, int parent, JValue node);
    // The members of an object entry or override that set the object's own properties.
    struct Props {
        JValue name, tag, layer, active, transform;
    };
    static Props FindProps(JValue j);
    void ParseObjectProps(const Props& p, int n);
    void ParseTransform(JValue t, int n);
    void DefineId(JValue id, IdTarget target);
    static const SceneFile::Data& TemplateData(const SceneFile& f);

    // ---- components ----
    void ParseComponent(JValue j, int n);
    void ParseEnabled(JValue v, Comp& c);
    void ParseFields(JValue j, const TypeInfo& type, std::vector<Assign>& out, int depth);
    // The component type of that name (TypeRegistry::Find, the types found kept).
    const TypeInfo* TypeNamed(std::string_view name);
    std::vector<std::pair<std::string_view, const TypeInfo*>> types_;  // names in the text
    // The field of that name of a type or its bases (a quicker TypeInfo::FindField).
    static const FieldInfo* FieldNamed(const TypeInfo& type, std::string_view name);
    void ParseOverrides(JValue j, int root, size_t end);
    int FindComponent(JValue type, JValue o, int n);
    int FindInInstance(int root, size_t end, std::string_view path) const;

    // ---- values ----
    bool ParseFloat(JValue v, float& out);
    bool ParseFloats(JValue v, size_t minN, size_t maxN, Value& out);
    bool ParseRotation(JValue v, Value& out);
    bool ParseColor(JValue v, Value& out);
    bool ParseValue(JValue v, const ValueType& t, Value& out, int depth);
    static const char* ExpectedText(const ValueType& t);
    bool ParseSetting(JValue key, Value& out);
    bool ParseEnum(JValue v, const EnumInfo& e, Value& out);
    bool ParseRef(JValue v, const ValueType& t, Value& out);
    bool ParseAsset(JValue v, const ValueType& t, Value& out);
    bool ParseList(JValue v, const FieldInfo& f, Value& out, int depth);
    bool ParseRecord(JValue v, const ValueType& t, Value& out, int depth);

    // ---- resolution ----
    void ResolveParents();
    void CheckDepth();
    int FindByPath(std::string_view path);
    void ResolveRefs();
    // Each node's children in file order, and the roots (built when a path or the final
    // order needs them).
    void BuildChildren();
    // Whether a component type has fields that must be set (cached per type).
    bool NeedsCheck(const TypeInfo& type);
    void CheckRequired();
    // Reports `f` when it is required and not set by the values `given` to its owner, and goes
    // into the records it holds. `prefix` names the records on the way ("gait/lead/").
    void CheckRequiredField(const FieldInfo& f, const std::vector<const Assign*>& given,
                            const Comp& c, const Node& node, const std::string& prefix, int depth);
    void Reorder(SceneFile::Data& data);

    JsonTree tree_;
    std::string label_;
    const SceneFileContext& context_;
    std::vector<std::string>& errors_;
    size_t errorCount_ = 0;
    bool tooBig_ = false;
    std::vector<Node> nodes_;
    std::vector<PendingRef> refs_;
    std::vector<PendingParent> parents_;
    std::unordered_map<std::string_view, IdTarget, IdHash> ids_;  // keys in the tree's text
    std::vector<uint32_t> childStart_;  // node n's children: childList_[childStart_[n]..[n+1])
    std::vector<int> childList_;
    std::vector<int> roots_;
    bool childrenBuilt_ = false;
    std::vector<std::pair<const TypeInfo*, bool>> checked_;  // NeedsCheck's answers
    std::unordered_map<NameKey, int, NameKeyHash> byName_;   // built at the first path reference
    std::vector<int> depth_;  // of each node in its whole parent chain, root = 0
};

}  // namespace Engine::SceneFileDetail
