// Field values of scene files: numbers, vectors, rotations, colours, enumerations, settings,
// references (kept pending until validation resolves them), assets and lists.
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/assets/JsonText.h"
#include "platform/assets/SceneFileParser.h"
#include "platform/core/AssetRegistry.h"

namespace Engine::SceneFileDetail {

using JsonText::JsonTypeName;

bool Parser::GetInt(const Json& v, int& out) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const auto s = v.get<int64_t>();
        if (s < INT_MIN || s > INT_MAX) return false;
        out = static_cast<int>(s);
        return true;
    }
    return false;
}

bool Parser::ParseFloat(const Json& v, const std::string& where, float& out) {
    if (!v.is_number()) {
        Error(where, std::string("expected a number, got ") + JsonTypeName(v));
        return false;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        Error(where, "the number is too large for a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool Parser::ParseFloats(const Json& v, const std::string& where, size_t minN, size_t maxN,
                         Value& out) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) {
        const std::string count = minN == maxN
                                      ? std::to_string(minN)
                                      : std::to_string(minN) + " to " + std::to_string(maxN);
        Error(where, "expected an array of " + count + " numbers, got " +
                         (v.is_array() ? std::to_string(v.size()) + " elements" : JsonTypeName(v)));
        return false;
    }
    for (size_t k = 0; k < v.size(); ++k)
        if (!ParseFloat(v[k], Child(where, k), out.f[k])) return false;
    return true;
}

bool Parser::ParseRotation(const Json& v, const std::string& where, Value& out) {
    if (!ParseFloats(v, where, 3, 4, out)) return false;
    Quat q;
    if (v.size() == 3) {
        q = Euler(out.f[0], out.f[1], out.f[2]);
    } else {
        q = QuatXYZW(out.f[0], out.f[1], out.f[2], out.f[3]);
        const float len = std::sqrt(glm::dot(q, q));
        if (!(len > 1e-6f) || !std::isfinite(len)) {
            Error(where, "a rotation quaternion cannot be zero");
            return false;
        }
        // Nearly unit quaternions are taken as written, so that written files read back
        // bit for bit; others are normalised.
        if (std::fabs(len - 1.0f) > 1e-3f) {
            Warn(where, "quaternion is not of unit length; normalised");
            q = q / len;
        }
    }
    out.f[0] = q.x;
    out.f[1] = q.y;
    out.f[2] = q.z;
    out.f[3] = q.w;
    return true;
}

bool Parser::ParseColor(const Json& v, const std::string& where, Value& out) {
    out.f[3] = 1.0f;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        const bool shape = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                           s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shape) {
            Error(where, "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\", not " + Quoted(s));
            return false;
        }
        for (size_t k = 0; k * 2 + 1 < s.size(); ++k)
            out.f[k] = static_cast<float>(std::stoi(s.substr(1 + k * 2, 2), nullptr, 16)) / 255.0f;
        return true;
    }
    if (!ParseFloats(v, where, 3, 4, out)) return false;
    if (v.size() == 3) out.f[3] = 1.0f;
    return true;
}

bool Parser::ParseValue(const Json& v, const std::string& where, const ValueType& t, Value& out) {
    out.kind = t.kind;
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) break;
            out.b = v.get<bool>();
            return true;
        case FieldKind::Int:
            if (v.is_number_integer()) {
                if (GetInt(v, out.i)) return true;
                Error(where, "the number is outside the range of a 32-bit integer");
                return false;
            }
            break;
        case FieldKind::Float:
            return ParseFloat(v, where, out.f[0]);
        case FieldKind::String:
            if (v.is_string()) {
                out.s = v.get<std::string>();
                return true;
            }
            if (v.is_object() && v.size() == 1 && v.contains("setting"))
                return ParseSetting(v["setting"], Child(where, "setting"), out);
            break;
        case FieldKind::Enum:
            return ParseEnum(v, where, *t.enumInfo, out);
        case FieldKind::Vec2:
            return ParseFloats(v, where, 2, 2, out);
        case FieldKind::Vec3:
            return ParseFloats(v, where, 3, 3, out);
        case FieldKind::Quat:
            return ParseRotation(v, where, out);
        case FieldKind::Color:
            return ParseColor(v, where, out);
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return ParseRef(v, where, t, out);
        case FieldKind::Asset:
            return ParseAsset(v, where, t, out);
        case FieldKind::List:
            break;
    }
    Error(where, std::string("expected ") + ExpectedText(t) + ", got " + JsonTypeName(v));
    return false;
}

const char* Parser::ExpectedText(const ValueType& t) {
    switch (t.kind) {
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::String:
            return "a string";
        default:
            return FieldKindName(t.kind);
    }
}

bool Parser::ParseSetting(const Json& key, const std::string& where, Value& out) {
    if (!key.is_string()) {
        Error(where, "a setting is named by its key (a string)");
        return false;
    }
    const std::string* value =
        context_.settings ? context_.settings(key.get<std::string>()) : nullptr;
    if (!value) {
        Error(where, "there is no setting " + Quoted(key.get<std::string>()));
        return false;
    }
    out.s = *value;
    return true;
}

bool Parser::ParseEnum(const Json& v, const std::string& where, const EnumInfo& e, Value& out) {
    std::string names;
    for (const auto& [name, value] : e.values) names += (names.empty() ? "" : ", ") + name;
    if (v.is_string()) {
        if (e.Parse(v.get<std::string>(), out.i)) return true;
        Error(where, Quoted(v.get<std::string>()) + " is not a value of " + e.typeName + " (" +
                         names + ")");
        return false;
    }
    if (v.is_number_integer()) {
        if (GetInt(v, out.i) && e.Has(out.i)) return true;
        Error(where,
              "value " + v.dump() + " is out of range for " + e.typeName + " (" + names + ")");
        return false;
    }
    Error(where,
          std::string("expected a value name of ") + e.typeName + ", got " + JsonTypeName(v));
    return false;
}

bool Parser::ParseRef(const Json& v, const std::string& where, const ValueType& t, Value& out) {
    if (v.is_null()) return true;
    const char* form = "a reference is null, {\"ref\": ID} or {\"path\": \"A/B\"}";
    if (!v.is_object()) {
        Error(where, std::string(form) + ", not " + JsonTypeName(v));
        return false;
    }
    PendingRef p;
    p.kind = t.kind;
    p.refType = t.refType ? t.refType() : nullptr;
    p.where = where;
    const auto ref = v.find("ref");
    const auto path = v.find("path");
    if ((ref == v.end()) == (path == v.end())) {
        Error(where, form);
        return false;
    }
    const Json& text = ref != v.end() ? *ref : *path;
    if (!text.is_string() || text.get<std::string>().empty()) {
        Error(where, form);
        return false;
    }
    p.byPath = path != v.end();
    p.text = text.get<std::string>();
    if (const auto c = v.find("component"); c != v.end()) {
        if (t.kind != FieldKind::ComponentRef) {
            Error(Child(where, "component"), "an object reference does not name a component");
            return false;
        }
        p.filter = c->is_string() ? TypeRegistry::Find(c->get<std::string>()) : nullptr;
        if (!p.filter) {
            Error(Child(where, "component"),
                  "unknown component type " +
                      (c->is_string() ? Quoted(c->get<std::string>()) : c->dump()));
            return false;
        }
        if (p.refType && !p.filter->IsA(*p.refType)) {
            Error(Child(where, "component"),
                  Quoted(p.filter->name) + " is not a " + Quoted(p.refType->name));
            return false;
        }
    }
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "ref" && it.key() != "path" && it.key() != "component")
            Warn(Child(where, it.key()), "unknown key, ignored");
    out.pending = static_cast<int>(refs_.size());
    refs_.push_back(std::move(p));
    return true;
}

bool Parser::ParseAsset(const Json& v, const std::string& where, const ValueType& t, Value& out) {
    if (v.is_null()) return true;
    if (!v.is_string()) {
        Error(where, std::string("an asset is named by its path, not ") + JsonTypeName(v));
        return false;
    }
    std::string error;
    out.asset = AssetRegistry::LoadUntyped(t.assetType, v.get<std::string>(), error);
    if (!out.asset) {
        Error(where, error.empty() ? "cannot load asset " + Quoted(v.get<std::string>()) : error);
        return false;
    }
    return true;
}

bool Parser::ParseList(const Json& v, const std::string& where, const FieldInfo& f, Value& out) {
    out.kind = FieldKind::List;
    if (!v.is_array()) {
        Error(where, std::string("expected an array (list of ") + FieldKindName(f.element.kind) +
                         "), got " + JsonTypeName(v));
        return false;
    }
    bool ok = true;
    out.items.resize(v.size());
    for (size_t k = 0; k < v.size(); ++k)
        ok = ParseValue(v[k], Child(where, k), f.element, out.items[k]) && ok;
    return ok;
}

}  // namespace Engine::SceneFileDetail
