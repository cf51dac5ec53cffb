// Scene and template files: JSON descriptions of objects (name, tag, layer, active switch,
// parent, transform) with their components and field values, references to other objects and
// components of the same file, template instances with overrides, lists and asset references.
// A file is parsed and validated completely into an intermediate form first; only a valid
// file can be built into a world, so a bad file never leaves half its objects behind.
// docs/assets.md describes the format.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;
class World;
class SceneFile;

/// Everything a file may draw on besides its own text.
struct SceneFileContext {
    /// The parsed template at a resource path ("Prefabs/Crate"), or null with `error` set.
    std::function<std::shared_ptr<const SceneFile>(std::string_view path, std::string& error)>
        templates;
    /// The value of a setting by key, or null when there is no such setting.
    std::function<const std::string*(std::string_view key)> settings;
    /// The number of a named layer, or -1 when no layer has that name.
    std::function<int(std::string_view name)> layers;
    /// Whether references that components require must be set. A template may leave them to
    /// the scene that places it, which sets them through overrides and is checked in full.
    bool requireReferences = true;
};

class SceneFile {
public:
    /// The deepest object a file may hold: a root is at depth 0, and every parent counts,
    /// whether given by nesting in "children", by "parent" ids or inside template copies.
    static constexpr int kMaxDepth = 256;

    /// Parses and validates the text of a scene or template file. `label` names the file in
    /// messages. On failure returns null and appends every error found to `errors`, each as
    /// "LABEL: /json/pointer: what is wrong". Warnings (unused keys) go to the log.
    static std::shared_ptr<const SceneFile> Parse(std::string_view text, std::string_view label,
                                                  const SceneFileContext& context,
                                                  std::vector<std::string>& errors);
    /// Reads a file and parses it; a missing or unreadable file is an error.
    static std::shared_ptr<const SceneFile> Load(const std::string& file,
                                                 const SceneFileContext& context,
                                                 std::vector<std::string>& errors);
    ~SceneFile();
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    /// Creates the file's objects in `world` and returns its root objects in file order. With
    /// `dormant` they stay dormant (template originals); otherwise they come to life together
    /// once all of them exist and every field is set.
    std::vector<Object*> Build(World& world, bool dormant) const;

    /// The text of a scene file holding these objects with their children, components and
    /// field values. References to objects outside them are written as null, assets by the
    /// path they were loaded under (null for assets made in code and never put). Only what the
    /// reader accepts is written: an object deeper than kMaxDepth below its written root is
    /// an error (false, `error` naming the object's path) and `text` is left empty.
    static bool Write(const std::vector<const Object*>& roots, std::string& text,
                      std::string& error);
    /// As above; a failure is logged as an error and gives "".
    static std::string Write(const std::vector<const Object*>& roots);

    /// The label given at parse time (usually the file path).
    const std::string& Label() const;
    /// Number of objects the file builds, template instances included.
    size_t ObjectCount() const;
    /// Number of root objects.
    size_t RootCount() const;

    /// The intermediate form, opaque outside the parser.
    struct Data;
    const Data& Content() const { return *data_; }

private:
    explicit SceneFile(std::unique_ptr<Data> data);
    std::unique_ptr<Data> data_;
};

}  // namespace Engine
