// Field values of scene files: numbers, vectors, rotations, colours, enumerations, settings,
// references (kept pending until validation resolves them), assets and lists.
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/assets/JsonText.h"
#include "platform/assets/SceneFileParser.h"
#include "platform/core/AssetRegistry.h"

namespace Engine::SceneFileDetail {

// Turns one JSON value into a Value: ParseValue stamps the kind on the result and picks the parser
// for it. Plain values land directly in the Value, references become an index into the shared
// refs_ list, and records go back through ParseFields. A parser that fails reports the problem
// itself, so its caller passes the false on without a second message, and the output may by then
// be partly written. Lists enter through ParseList, which hands each element to ParseValue.
bool Parser::ParseFloat(JValue v, float& out) {
    double d = 0.0;
    if (!v.GetNumber(d)) {
        Error(v, std::string("expected a number, got ") + v.TypeName());
        return false;
    }
    // Written as a negated <= because a comparison with NaN is false, so NaN is refused here too.
    // The test must stay ahead of the cast: converting a double that float cannot represent is
    // undefined.
    if (!(std::fabs(d) <= JsonText::kMaxFloatValue)) {
        Error(v, JsonText::FloatRangeMessage(d));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// The length is checked before anything is written, so k stays below maxN and out.f needs room for
// maxN numbers. A shorter array leaves the remaining components untouched, and a bad number stops
// the loop with the earlier ones already stored.
bool Parser::ParseFloats(JValue v, size_t minN, size_t maxN, Value& out) {
    if (!v.IsArray() || v.Size() < minN || v.Size() > maxN) {
        const std::string count = minN == maxN
                                      ? std::to_string(minN)
                                      : std::to_string(minN) + " to " + std::to_string(maxN);
        Error(v, "expected an array of " + count + " numbers, got " +
                     (v.IsArray() ? std::to_string(v.Size()) + " elements" : v.TypeName()));
        return false;
    }
    size_t k = 0;
    for (const JValue e : v.GetElements())
        if (!ParseFloat(e, out.f[k++])) return false;
    return true;
}

// Three numbers are Euler angles and four are a quaternion in x, y, z, w order. Both end up as a
// quaternion in f[0] to f[3], so later code need not know which form was written.
bool Parser::ParseRotation(JValue v, Value& out) {
    if (!ParseFloats(v, 3, 4, out)) return false;
    Quat q;
    if (v.Size() == 3) {
        q = Euler(out.f[0], out.f[1], out.f[2]);
    } else {
        q = QuatXYZW(out.f[0], out.f[1], out.f[2], out.f[3]);
        const float len = std::sqrt(glm::dot(q, q));
        // A length this small gives no usable direction to divide by. The negated comparison also
        // catches NaN, and isfinite catches components whose squares overflow float.
        if (!(len > 1e-6f) || !std::isfinite(len)) {
            Error(v, "a rotation quaternion cannot be zero");
            return false;
        }
        // Nearly unit quaternions are taken as written, so that written files read back
        // bit for bit; others are normalised.
        if (std::fabs(len - 1.0f) > 1e-3f) {
            Warn(v, "quaternion is not of unit length; normalised");
            q = q / len;
        }
    }
    out.f[0] = q.x;
    out.f[1] = q.y;
    out.f[2] = q.z;
    out.f[3] = q.w;
    return true;
}

bool Parser::ParseColor(JValue v, Value& out) {
    // Opaque unless the value says otherwise: "#RRGGBB" fills only the first three components.
    out.f[3] = 1.0f;
    if (v.IsString()) {
        const std::string s(v.Str());
        // This guards the conversion below: with only hex digits after the '#', every pair is
        // complete and std::stoi cannot throw.
        const bool shape = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                           s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shape) {
            Error(v, "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\", not " + Quoted(s));
            return false;
        }
        // Seven characters give k = 0 to 2, nine also give k = 3 for alpha. "#FF8000" becomes
        // 255/255 = 1, 128/255 = about 0.502, and 0.
        for (size_t k = 0; k * 2 + 1 < s.size(); ++k)
            out.f[k] = static_cast<float>(std::stoi(s.substr(1 + k * 2, 2), nullptr, 16)) / 255.0f;
        return true;
    }
    if (!ParseFloats(v, 3, 4, out)) return false;
    if (v.Size() == 3) out.f[3] = 1.0f;
    return true;
}

// A case that breaks out of the switch gets the common "expected ..., got ..." error at the end;
// one that returns false has reported something more exact. The depth counts nested records, so it
// is passed on unchanged here and grows only in ParseRecord.
bool Parser::ParseValue(JValue v, const ValueType& t, Value& out, int depth) {
    out.kind = t.kind;
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.IsBool()) break;
            out.b = v.Bool();
            return true;
        case FieldKind::Int:
            if (v.IsInteger()) {
                // The value is known to be an integer here, so a failing GetInt means it does not
                // fit, which deserves a different message from a wrong type.
                if (v.GetInt(out.i)) return true;
                Error(v, "the number is outside the range of a 32-bit integer");
                return false;
            }
            break;
        case FieldKind::Float:
            return ParseFloat(v, out.f[0]);
        case FieldKind::String:
            if (v.IsString()) {
                out.s = v.Str();
                return true;
            }
            // A string may be given indirectly as {"setting": KEY}, and the setting's text is then
            // stored as if it had been written in place. An object with further members is refused
            // as a wrong type.
            if (v.IsObject() && v.Size() == 1 && v.Has("setting"))
                return ParseSetting(v.Find("setting"), out);
            break;
        case FieldKind::Enum:
            return ParseEnum(v, *t.enumInfo, out);
        case FieldKind::Vec2:
            return ParseFloats(v, 2, 2, out);
        case FieldKind::Vec3:
            return ParseFloats(v, 3, 3, out);
        case FieldKind::Quat:
            return ParseRotation(v, out);
        case FieldKind::Color:
            return ParseColor(v, out);
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return ParseRef(v, t, out);
        case FieldKind::Asset:
            return ParseAsset(v, t, out);
        case FieldKind::Record:
            return ParseRecord(v, t, out, depth);
        // List fields are read by ParseList, which has the element type from the FieldInfo. A list
        // whose elements are themselves lists therefore ends in the error below.
        case FieldKind::List:
            break;
    }
    Error(v, std::string("expected ") + ExpectedText(t) + ", got " + v.TypeName());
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

bool Parser::ParseSetting(JValue key, Value& out) {
    if (!key.IsString()) {
        Error(key, "a setting is named by its key (a string)");
        return false;
    }
    // Without a settings lookup in the context, every key counts as unknown. The text is copied
    // into the value, so later changes to the setting do not reach it.
    const std::string* value = context_.settings ? context_.settings(key.Str()) : nullptr;
    if (!value) {
        Error(key, "there is no setting " + Quoted(key.Str()));
        return false;
    }
    out.s = *value;
    return true;
}

// Accepts a value's name or its number, the number only if the enumeration has it. On failure
// out.i may already hold the refused number, so it means nothing unless this returns true.
bool Parser::ParseEnum(JValue v, const EnumInfo& e, Value& out) {
    if (v.IsString() && e.Parse(v.Str(), out.i)) return true;
    if (v.IsInteger() && v.GetInt(out.i) && e.Has(out.i)) return true;
    std::string names;
    for (const auto& [name, value] : e.values) names += (names.empty() ? "" : ", ") + name;
    if (v.IsString())
        Error(v, Quoted(v.Str()) + " is not a value of " + e.typeName + " (" + names + ")");
    else if (v.IsInteger())
        Error(v,
              "value " + v.Summary() + " is out of range for " + e.typeName + " (" + names + ")");
    else
        Error(v, std::string("expected a value name of ") + e.typeName + ", got " + v.TypeName());
    return false;
}

bool Parser::ParseRef(JValue v, const ValueType& t, Value& out) {
    // Null is a valid reference to nothing: no entry is queued and out.pending keeps the value it
    // came with.
    if (v.IsNull()) return true;
    const char* form = "a reference is null, {\"ref\": ID} or {\"path\": \"A/B\"}";
    if (!v.IsObject()) {
        Error(v, std::string(form) + ", not " + v.TypeName());
        return false;
    }
    PendingRef p;
    p.kind = t.kind;
    // A null refType means the field sets no type limit, and the IsA test below is then skipped.
    p.refType = t.refType ? t.refType() : nullptr;
    p.at = v;
    // One pass over the members; unknown keys are warned about at the end, as they are met.
    const JsonTree::Members members = v.GetMembers();
    JValue ref, path, component;
    bool unknown = false;
    for (const JValue m : members) {
        const std::string_view key = m.Key();
        if (KeyIs(key, "ref"))
            ref = m;
        else if (KeyIs(key, "path"))
            path = m;
        else if (KeyIs(key, "component"))
            component = m;
        else
            unknown = true;
    }
    // Equal truth values mean that both members are present or both are missing; exactly one must
    // be given.
    if (static_cast<bool>(ref) == static_cast<bool>(path)) {
        Error(v, form);
        return false;
    }
    const JValue text = ref ? ref : path;
    if (!text.IsString() || text.Str().empty()) {
        Error(v, form);
        return false;
    }
    p.byPath = static_cast<bool>(path);
    p.text = text.Str();
    if (const JValue c = component) {
        if (t.kind != FieldKind::ComponentRef) {
            Error(c, "an object reference does not name a component");
            return false;
        }
        // The component filter must name a registered type and, where the field has a type of its
        // own, one that derives from it or is it.
        p.filter = c.IsString() ? TypeRegistry::Find(c.Str()) : nullptr;
        if (!p.filter) {
            // A summary, never the whole value: it may be nested arbitrarily deep.
            Error(c, "unknown component type " + (c.IsString() ? Quoted(c.Str()) : c.Summary()));
            return false;
        }
        if (p.refType && !p.filter->IsA(*p.refType)) {
            Error(c, Quoted(p.filter->name) + " is not a " + Quoted(p.refType->name));
            return false;
        }
    }
    if (unknown) WarnUnknown(v, {"ref", "path", "component"});
    // The index is taken before the push, so it is the position of the new entry: with two
    // references queued, pending becomes 2. Entries of refs_ must keep their positions as long as
    // values hold such indices.
    out.pending = static_cast<int>(refs_.size());
    refs_.push_back(std::move(p));
    return true;
}

bool Parser::ParseAsset(JValue v, const ValueType& t, Value& out) {
    if (v.IsNull()) return true;
    if (!v.IsString()) {
        Error(v, std::string("an asset is named by its path, not ") + v.TypeName());
        return false;
    }
    std::string error;
    // The asset is loaded during parsing, so a missing or broken one is reported at the value that
    // names it. The result is untyped; t.assetType is what tells its real type.
    std::shared_ptr<void> asset = AssetRegistry::LoadUntyped(t.assetType, v.Str(), error);
    if (!asset) {
        Error(v, error.empty() ? "cannot load asset " + Quoted(v.Str()) : error);
        return false;
    }
    out.asset = std::move(asset);
    return true;
}

bool Parser::ParseList(JValue v, const FieldInfo& f, Value& out, int depth) {
    out.kind = FieldKind::List;
    if (!v.IsArray()) {
        Error(v, std::string("expected an array (list of ") + FieldKindName(f.element.kind) +
                     "), got " + v.TypeName());
        return false;
    }
    bool ok = true;
    std::vector<Value>& items = out.items;
    items.resize(v.Size());
    size_t k = 0;
    // ParseValue stands left of && so that it runs even after a failure. With the operands
    // swapped, the first bad element would hide the errors of all later ones.
    for (const JValue e : v.GetElements()) ok = ParseValue(e, f.element, items[k++], depth) && ok;
    return ok;
}

bool Parser::ParseRecord(JValue v, const ValueType& t, Value& out, int depth) {
    const TypeInfo& type = *t.recordType();
    if (!v.IsObject()) {
        Error(v, "expected an object (record " + Quoted(type.name) + "), got " + v.TypeName());
        return false;
    }
    // Bounds the recursion between ParseRecord and ParseFields, so that a deeply nested file ends
    // in an error and not in an exhausted stack.
    if (depth >= kMaxRecordNesting) {
        Error(v, "records are nested more than " + std::to_string(kMaxRecordNesting) + " deep");
        return false;
    }
    // Success is judged by comparing the error count, so an error at any level inside this record
    // makes the record fail, and with it the records around it.
    const size_t before = errorCount_;
    ParseFields(v, type, out.record, depth + 1);
    return errorCount_ == before;
}

}  // namespace Engine::SceneFileDetail
