// Reading data assets (records with lists, such as an item database) from JSON. A record
// class describes itself with `void Read(Engine::DataReader& r)`, calling `r.Read("key",
// member)` for each member; absent keys keep the member's default, wrong values are errors
// with the file and the JSON path, and keys nothing reads are warnings.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Reflection.h"

namespace Engine {

class DataReader;

/// A record that reads itself from a JSON object.
template <class T>
concept DataRecord = requires(T& t, DataReader& r) {
    t.Read(r);
};

class DataReader {
public:
    /// Shared by all readers of one file: its label, errors and the keys read so far.
    struct State;

    /// Reads the value under `key` into `out` when the key is present. Returns false on a
    /// wrong value (recorded as an error) and true otherwise, the key absent included.
    template <class T>
    bool Read(std::string_view key, T& out) {
        DataReader child;
        if (!Enter(key, child)) return true;
        return child.Get(out);
    }

    /// Records an error at `key` of the current object, for checks a record makes itself.
    void Error(std::string_view key, std::string_view what);
    /// True while no error has been recorded in the file.
    bool Ok() const;
    /// The JSON pointer of the value this reader is at ("/itemDatabase/2").
    const std::string& Where() const { return where_; }

    // ---- values at this reader's position ----
    bool Get(bool& out);
    bool Get(int& out);
    bool Get(float& out);
    bool Get(std::string& out);
    bool Get(Vec2& out);
    bool Get(Vec3& out);
    bool Get(Quat& out);
    bool Get(Color& out);
    template <ReflectedEnum E>
    bool Get(E& out) {
        int v = static_cast<int>(out);
        if (!GetEnum(EnumInfoOf<E>(), v)) return false;
        out = static_cast<E>(v);
        return true;
    }
    template <AssetClass T>
    bool Get(Asset<T>& out) {
        bool ok = true;
        std::shared_ptr<void> a = GetAsset(T::kAssetType, ok);
        if (ok) out = std::static_pointer_cast<T>(a);
        return ok;
    }
    template <DataRecord T>
    bool Get(T& out) {
        if (!BeginRecord()) return false;
        out.Read(*this);
        return Ok();
    }
    template <DataRecord T>
    requires(!AssetClass<T>) bool Get(std::shared_ptr<T>& out) {
        auto record = std::make_shared<T>();
        if (!Get(*record)) return false;
        out = std::move(record);
        return true;
    }
    template <class T, class A>
    bool Get(std::vector<T, A>& out) {
        size_t n = 0;
        if (!BeginList(n)) return false;
        out.clear();
        out.resize(n);
        bool ok = true;
        for (size_t i = 0; i < n; ++i) {
            DataReader element = Element(i);
            ok = element.Get(out[i]) && ok;
        }
        return ok;
    }

    /// A reader at the root object of a parsed file; used by the data asset loader.
    DataReader(State* state, const void* node, std::string where)
        : state_(state), node_(node), where_(std::move(where)) {}

private:
    DataReader() = default;
    bool Enter(std::string_view key, DataReader& child);
    bool BeginRecord();
    bool BeginList(size_t& count);
    DataReader Element(size_t i) const;
    bool GetEnum(const EnumInfo& info, int& value);
    std::shared_ptr<void> GetAsset(const char* assetType, bool& ok);
    bool Floats(float* out, size_t minN, size_t maxN, size_t& got);
    void Fail(std::string_view what);

    State* state_ = nullptr;
    const void* node_ = nullptr;  // the JSON value, kept opaque here
    std::string where_;
};

}  // namespace Engine
