// The reader of scene and template files: parses the JSON text into the intermediate form
// (SceneFileParser.cpp: objects, components, overrides; SceneFileValues.cpp: field values) and
// validates it (SceneFileValidation.cpp: parents, references, required fields, order).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/SceneFileData.h"

namespace Engine::SceneFileDetail {

using Json = nlohmann::json;

// An unresolved reference: by id or by path, optionally naming the component type.
struct PendingRef {
    bool byPath = false;
    std::string text;
    const TypeInfo* filter = nullptr;
    FieldKind kind = FieldKind::ObjectRef;
    const TypeInfo* refType = nullptr;  // the field's component class
    std::string where;
};

struct PendingParent {
    int node;
    std::string id;
    std::string where;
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
    void Error(const std::string& where, const std::string& what);
    void Warn(const std::string& where, const std::string& what);
    void ReportSyntax(std::string_view text, const Json::parse_error& e);

    // ---- nodes ----
    int NewNode(int parent, const std::string& where);
    void ParseNode(const Json& j, const std::string& where, int parent, int depth);
    int Instantiate(const Json& path, const std::string& where, int parent,
                    const std::string& nodeWhere);
    void ParseObjectProps(const Json& j, const std::string& where, int n);
    void ParseTransform(const Json& t, const std::string& where, int n);
    void DefineId(const Json& id, const std::string& where, IdTarget target);
    static const SceneFile::Data& TemplateData(const SceneFile& f);

    // ---- components ----
    void ParseComponent(const Json& j, const std::string& where, int n);
    void ParseEnabled(const Json& v, const std::string& where, Comp& c);
    void ParseFields(const Json& j, const std::string& where, Comp& c);
    void ParseOverrides(const Json& j, const std::string& where, int root, size_t end);
    int FindComponent(const Json& type, const Json& o, const std::string& w, int n);
    int FindInInstance(int root, size_t end, std::string_view path) const;

    // ---- values ----
    static bool GetInt(const Json& v, int& out);
    bool ParseFloat(const Json& v, const std::string& where, float& out);
    bool ParseFloats(const Json& v, const std::string& where, size_t minN, size_t maxN, Value& out);
    bool ParseRotation(const Json& v, const std::string& where, Value& out);
    bool ParseColor(const Json& v, const std::string& where, Value& out);
    bool ParseValue(const Json& v, const std::string& where, const ValueType& t, Value& out);
    static const char* ExpectedText(const ValueType& t);
    bool ParseSetting(const Json& key, const std::string& where, Value& out);
    bool ParseEnum(const Json& v, const std::string& where, const EnumInfo& e, Value& out);
    bool ParseRef(const Json& v, const std::string& where, const ValueType& t, Value& out);
    bool ParseAsset(const Json& v, const std::string& where, const ValueType& t, Value& out);
    bool ParseList(const Json& v, const std::string& where, const FieldInfo& f, Value& out);

    // ---- resolution ----
    void ResolveParents();
    int FindByPath(std::string_view path) const;
    void ResolveRefs();
    void CheckRequired();
    void Reorder(SceneFile::Data& data);

    std::string label_;
    const SceneFileContext& context_;
    std::vector<std::string>& errors_;
    size_t errorCount_ = 0;
    bool tooBig_ = false;
    std::vector<Node> nodes_;
    std::vector<PendingRef> refs_;
    std::vector<PendingParent> parents_;
    std::unordered_map<std::string, IdTarget> ids_;
    std::vector<std::vector<int>> children_;
    std::vector<int> roots_;
};

}  // namespace Engine::SceneFileDetail
