/*
 * Turns parsed JSON values into typed members while collecting errors rather than stopping at the
 * first. A reader is a light cursor: a pointer to a JSON value, the path to it, and a State shared
 * with the other readers of the file. Record reading enters through BeginRecord, then Enter makes
 * a child reader per key and a Get overload checks and converts the value; lists go through
 * BeginList and Element. The parsed document must outlive the readers, as they only point into it.
 */
#include "platform/assets/DataReader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/assets/DataReaderState.h"
#include "platform/assets/JsonText.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"

namespace Engine {

using Json = nlohmann::json;

namespace {

// The cast is unchecked: node must point to a Json value, which the header hides behind a void
// pointer.
const Json& J(const void* node) {
    return *static_cast<const Json*>(node);
}

using JsonText::JsonTypeName;
using JsonText::PointerKey;

}  // namespace

// Builds "label: path: problem". The root's path is empty and is shown as "/".
void DataReader::Fail(std::string_view what) {
    state_->errors.push_back(state_->label + ": " + (where_.empty() ? "/" : where_) + ": " +
                             std::string(what));
}

// Uses a temporary reader that keeps the current node but has the key's path, so the key need not
// exist in the object.
void DataReader::Error(std::string_view key, std::string_view what) {
    DataReader at(state_, node_, where_ + "/" + PointerKey(key));
    at.Fail(what);
}

// Covers the whole file, since State is shared. Get for a record returns this, so it also reflects
// errors recorded before that record.
bool DataReader::Ok() const {
    return state_->errors.empty();
}

// A missing key and a node that is not an object both return false without an error, and Read then
// keeps the member's default.
bool DataReader::Enter(std::string_view key, DataReader& child) {
    const Json& j = J(node_);
    if (!j.is_object()) return false;
    const auto it = j.find(key);
    if (it == j.end()) return false;
    child = DataReader(state_, &*it, where_ + "/" + PointerKey(key));
    // Marked before the value is checked, so a key with a wrong value still counts as read.
    state_->used.insert(child.where_);
    return true;
}

bool DataReader::BeginRecord() {
    const Json& j = J(node_);
    if (!j.is_object()) {
        Fail(std::string("expected an object, got ") + JsonTypeName(j));
        return false;
    }
    // Keeps the object with its path, so its keys can be compared with the paths in used.
    state_->records.emplace_back(node_, where_);
    return true;
}

// An empty array succeeds with a count of 0.
bool DataReader::BeginList(size_t& count) {
    const Json& j = J(node_);
    if (!j.is_array()) {
        Fail(std::string("expected an array, got ") + JsonTypeName(j));
        return false;
    }
    count = j.size();
    return true;
}

// The index must be below the count from BeginList; the const lookup does no bounds check.
DataReader DataReader::Element(size_t i) const {
    return DataReader(state_, &J(node_)[i], where_ + "/" + std::to_string(i));
}

bool DataReader::Get(bool& out) {
    const Json& j = J(node_);
    if (!j.is_boolean()) {
        Fail(std::string("expected true or false, got ") + JsonTypeName(j));
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool DataReader::Get(int& out) {
    const Json& j = J(node_);
    // The test is on the stored type, not the value: 3.0 is held as a float and refused.
    if (!j.is_number_integer()) {
        Fail(std::string("expected a whole number, got ") + JsonTypeName(j));
        return false;
    }
    // The library stores non-negative literals as unsigned, so each kind is compared in its own
    // type before narrowing. 2147483648 is refused here, while -2147483648 passes.
    const bool fits = j.is_number_unsigned()
                          ? j.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                          : j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
    if (!fits) {
        Fail("the number is outside the range of a 32-bit integer");
        return false;
    }
    out = j.get<int>();
    return true;
}

bool DataReader::Get(float& out) {
    const Json& j = J(node_);
    if (!j.is_number()) {
        Fail(std::string("expected a number, got ") + JsonTypeName(j));
        return false;
    }
    const double d = j.get<double>();
    // Written as a negated <= so that NaN fails too, and done before the cast narrows the double.
    if (!(std::fabs(d) <= JsonText::kMaxFloatValue)) {
        Fail(JsonText::FloatRangeMessage(d));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool DataReader::Get(std::string& out) {
    const Json& j = J(node_);
    if (!j.is_string()) {
        Fail(std::string("expected a string, got ") + JsonTypeName(j));
        return false;
    }
    out = j.get<std::string>();
    return true;
}

// The caller's buffer must hold maxN floats. A bad element is reported at its own path and may
// leave the buffer partly filled, so callers pass a local array and assign their output only on
// success.
bool DataReader::Floats(float* out, size_t minN, size_t maxN, size_t& got) {
    const Json& j = J(node_);
    if (!j.is_array() || j.size() < minN || j.size() > maxN) {
        Fail("expected an array of " + std::to_string(minN) +
             (minN == maxN ? "" : " to " + std::to_string(maxN)) + " numbers");
        return false;
    }
    got = j.size();
    for (size_t i = 0; i < got; ++i)
        if (!Element(i).Get(out[i])) return false;
    return true;
}

bool DataReader::Get(Vec2& out) {
    float f[2];
    size_t n = 0;
    if (!Floats(f, 2, 2, n)) return false;
    out = Vec2(f[0], f[1]);
    return true;
}

bool DataReader::Get(Vec3& out) {
    float f[3];
    size_t n = 0;
    if (!Floats(f, 3, 3, n)) return false;
    out = Vec3(f[0], f[1], f[2]);
    return true;
}

// Three numbers are taken as Euler angles, four as x, y, z, w. The four-number form is normalised,
// so [0, 0, 0, 2] becomes (0, 0, 0, 1).
bool DataReader::Get(Quat& out) {
    float f[4];
    size_t n = 0;
    if (!Floats(f, 3, 4, n)) return false;
    if (n == 3) {
        out = Euler(f[0], f[1], f[2]);
        return true;
    }
    const Quat q = QuatXYZW(f[0], f[1], f[2], f[3]);
    const float len = std::sqrt(glm::dot(q, q));
    // Guards the division below against a near-zero length, and against one that is not finite
    // because the squares overflowed.
    if (!(len > 1e-6f) || !std::isfinite(len)) {
        Fail("a rotation quaternion cannot be zero");
        return false;
    }
    out = q / len;
    return true;
}

bool DataReader::Get(Color& out) {
    // Alpha stays 1 when just three numbers are given.
    float f[4] = {1, 1, 1, 1};
    size_t n = 0;
    if (!Floats(f, 3, 4, n)) return false;
    out = Color{f[0], f[1], f[2], f[3]};
    return true;
}

// Accepts a value's name or its number. The list of names is gathered first because both
// out-of-set messages quote it.
bool DataReader::GetEnum(const EnumInfo& info, int& value) {
    const Json& j = J(node_);
    std::string names;
    for (const auto& [name, v] : info.values) names += (names.empty() ? "" : ", ") + name;
    if (j.is_string()) {
        if (info.Parse(j.get<std::string>(), value)) return true;
        // A quotation, never the whole of a long string.
        const std::string& text = j.get_ref<const std::string&>();
        Fail(Log::Concat("\"", text.substr(0, 80), text.size() > 80 ? "...\"" : "\"",
                         " is not a value of ", info.typeName, " (", names, ")"));
        return false;
    }
    if (j.is_number_integer()) {
        const bool fits = j.is_number_unsigned()
                              ? j.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                              : j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
        // The range test must come first: get<int> would narrow 4294967296 to 0, which could pass
        // as a valid value.
        if (fits && info.Has(j.get<int>())) {
            value = j.get<int>();
            return true;
        }
        Fail("value " + j.dump() + " is out of range for " + info.typeName + " (" + names + ")");
        return false;
    }
    Fail(std::string("expected a value name of ") + info.typeName + ", got " + JsonTypeName(j));
    return false;
}

// A null result has two meanings, told apart by ok: JSON null is a valid empty reference and
// leaves ok true, while a wrong type or failed load sets it false.
std::shared_ptr<void> DataReader::GetAsset(const char* assetType, bool& ok) {
    const Json& j = J(node_);
    ok = true;
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        Fail(std::string("an asset is named by its path, not ") + JsonTypeName(j));
        ok = false;
        return nullptr;
    }
    std::string error;
    std::shared_ptr<void> asset =
        AssetRegistry::LoadUntyped(assetType, j.get<std::string>(), error);
    if (!asset) {
        Fail(error.empty() ? "cannot load asset \"" + j.get<std::string>() + "\"" : error);
        ok = false;
    }
    return asset;
}

}  // namespace Engine
