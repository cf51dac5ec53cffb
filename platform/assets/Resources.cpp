/*
 * Turns scene names, template paths and data asset files into loaded content. Install puts one
 * instance on a world and registers a scene source that ends in FindScene. LoadTemplate asks
 * TemplateFile for the parsed file, builds it dormant and remembers the root. Both parsing routes
 * use Context, whose template callback leads back into TemplateFile, so nested templates share one
 * cache and one loading_ stack. Data assets take a separate, static route: RegisterDataLoader
 * gives AssetRegistry a loader that needs no world.
 */
#include "platform/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/assets/AppSettings.h"
#include "platform/assets/DataReaderState.h"
#include "platform/assets/JsonTree.h"
#include "platform/core/Object.h"
#include "platform/core/RegularFile.h"

namespace Engine {

using Json = nlohmann::json;

namespace {

// With root "assets", "assets/resources/A.json" gives "resources/A.json", while "assets2/A.json"
// comes back unchanged because the character after the prefix must be a slash.
std::string RelativeToRoot(const std::string& file) {
    const std::string& root = AssetRegistry::Root();
    if (file.size() > root.size() + 1 && file.compare(0, root.size(), root) == 0 &&
        file[root.size()] == '/')
        return file.substr(root.size() + 1);
    return file;
}

// The name becomes part of a file path, so dots and slashes are refused and it cannot leave the
// scenes folder. The cast matters because isalnum is undefined for negative char values.
bool ValidSceneName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' '))
            return false;
    return true;
}

}  // namespace

Resources& Resources::Install(World& world) {
    // A second call returns here, which keeps the scene source from being registered twice.
    if (Resources* r = world.GetSubsystem<Resources>()) return *r;
    Resources* r = world.AddSubsystem(std::make_unique<Resources>(world));
    // The source holds a plain pointer, so it may be called only while the subsystem exists.
    world.AddSceneSource([r](std::string_view name, SceneBuilder& out, std::string& error) {
        return r->FindScene(name, out, error);
    });
    return *r;
}

Resources::Resources(World& world) : world_(world) {}

bool Resources::ValidResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    size_t start = 0;
    // Walks the parts between slashes. For "a/b" the parts are "a" (start 0, slash 1) and "b"
    // (start 2, slash 3), then start is 4 and the loop ends. "a//b" fails on its empty middle
    // part.
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return false;
        start = slash + 1;
    }
    return true;
}

std::string Resources::DataAssetPath(std::string_view path) {
    return "resources/" + std::string(path) + ".json";
}

// The callbacks capture this, so a context must not outlive the subsystem. Settings are looked up
// at each call, but layerNames_ is copied: a later SetLayerNames reaches only contexts made after
// it.
SceneFileContext Resources::Context() {
    SceneFileContext c;
    c.templates = [this](std::string_view path, std::string& error) {
        return TemplateFile(path, error);
    };
    c.settings = [this](std::string_view key) -> const std::string* {
        const AppSettings* s = world_.GetSubsystem<AppSettings>();
        return s ? s->Values().Find(key) : nullptr;
    };
    c.layers = layerNames_;
    return c;
}

std::shared_ptr<const SceneFile> Resources::TemplateFile(std::string_view path,
                                                         std::string& error) {
    if (auto it = templates_.find(path); it != templates_.end() && it->second.file)
        return it->second.file;
    if (!ValidResourcePath(path)) {
        error = Log::Concat("\"", path, "\" is not a resource path (names separated by \"/\")");
        return nullptr;
    }
    // loading_ is the chain of templates now being parsed. If A includes B and B includes A, the
    // second request for A is not cached yet and is caught here instead of recursing without end.
    for (const std::string& p : loading_)
        if (p == path) {
            error = "template \"" + std::string(path) + "\" includes itself";
            return nullptr;
        }
    const std::string file = AssetRegistry::FileFor(DataAssetPath(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "there is no template \"" + std::string(path) + "\" (" + file + ")";
        return nullptr;
    }
    loading_.emplace_back(path);
    std::vector<std::string> errors;
    SceneFileContext context = Context();
    context.requireReferences = false;  // the scene placing the template checks them
    std::shared_ptr<const SceneFile> parsed = SceneFile::Load(file, context, errors);
    // Popped before any error return; otherwise a template that failed once would be reported as
    // including itself on the next try.
    loading_.pop_back();
    if (!parsed) {
        // The caller gets one string: with three errors it holds the first plus "(and 2 more
        // errors)", and the other two go to the log.
        error = errors.empty() ? file + ": invalid" : errors.front();
        for (size_t i = 1; i < errors.size(); ++i) Log::Error("[Resources] ", errors[i]);
        if (errors.size() > 1)
            error += " (and " + std::to_string(errors.size() - 1) + " more errors)";
        return nullptr;
    }
    // LoadTemplate keeps only roots.front(), so this check ensures that a root exists and that
    // none is dropped.
    if (parsed->RootCount() != 1) {
        error = file + ": a template has exactly one root object, not " +
                std::to_string(parsed->RootCount());
        return nullptr;
    }
    // Only accepted files are cached; a failed template is read again at the next request.
    templates_[std::string(path)].file = parsed;
    return parsed;
}

Object* Resources::LoadTemplate(World& world, std::string_view path) {
    Resources* r = world.GetSubsystem<Resources>();
    if (!r) {
        Log::Error("[Resources] cannot load \"", path, "\": this world has no resources installed");
        return nullptr;
    }
    return r->LoadTemplate(path);
}

Object* Resources::LoadTemplate(std::string_view path) {
    // If the reference no longer yields an object, the code below builds a new original from the
    // cached parsed file without reading the disk.
    if (auto it = templates_.find(path); it != templates_.end())
        if (Object* o = it->second.original.Get()) return o;
    std::string error;
    std::shared_ptr<const SceneFile> file = TemplateFile(path, error);
    if (!file) {
        Log::Error("[Resources] ", error);
        return nullptr;
    }
    // A dormant root runs no code, is not found by searches and survives scene loads.
    const std::vector<Object*> roots = file->Build(world_, true);
    templates_[std::string(path)].original = roots.front();
    Log::Info("[Resources] Loaded template \"", path, "\"");
    return roots.front();
}

bool Resources::FindScene(std::string_view name, SceneBuilder& out, std::string& error) {
    if (!ValidSceneName(name)) {
        error = Log::Concat("[SceneManager] \"", name, "\" is not a valid scene name");
        return false;
    }
    const std::string file = AssetRegistry::FileFor("scenes/" + std::string(name) + ".json");
    std::error_code ec;
    // Returns with error untouched, unlike the other failures, so an absent file can be told from
    // a refused one.
    if (!std::filesystem::is_regular_file(file, ec)) return false;  // not a scene of ours
    std::vector<std::string> errors;
    // Scenes are not cached: each request reads the file again, and required references are
    // checked because the context keeps its default.
    std::shared_ptr<const SceneFile> scene = SceneFile::Load(file, Context(), errors);
    if (!scene) {
        for (const std::string& e : errors) Log::Error("[SceneFile] ", e);
        error = Log::Concat("[SceneManager] Scene \"", name, "\" was not loaded: ", errors.size(),
                            errors.size() == 1 ? " error" : " errors", " in ", file);
        return false;
    }
    // Nothing is built until the builder runs. Its captured pointer keeps the parsed scene alive
    // until then.
    out = [scene](World& w) { scene->Build(w, false); };
    return true;
}

void Resources::RegisterDataLoader(const char* assetType, DataMaker make) {
    AssetRegistry::RegisterLoader(assetType, [make](const std::string& file, std::string& error) {
        const std::string path = RelativeToRoot(file);
        std::string text, why;
        if (!RegularFile::Read(file, RegularFile::kMaxContentBytes, text, why)) {
            error = file + ": " + why;
            // Spelled out rather than nullptr because every return of the lambda must deduce the
            // same type.
            return std::shared_ptr<void>();
        }
        Json doc;
        try {
            doc = Json::parse(text);
        } catch (const Json::exception&) {
            // Any refusal of the library (bad syntax, a number beyond a double, ...): the
            // streaming reader tells where, with the JSON pointer of the value.
            JsonTree where;
            JsonTree::SyntaxError e;
            where.Parse(text, e, JsonTree::Reader::Reference);
            // Gives, for example, "FILE:3:14: /items/2: not valid JSON: ..."; the pointer part
            // drops out when it is empty.
            error = file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " +
                    (e.pointer.empty() ? "" : e.pointer + ": ") + "not valid JSON: " + e.what;
            return std::shared_ptr<void>();
        }
        // A data asset that names itself (directly or through others) would load forever.
        static std::vector<std::string> loading;
        if (std::find(loading.begin(), loading.end(), file) != loading.end()) {
            error = file + ": the data asset refers to itself";
            return std::shared_ptr<void>();
        }
        // Collects errors, visited records and used keys while make runs. Its records point into
        // doc, so doc must stay alive until the key check below is done.
        DataReader::State state;
        state.label = file;
        DataReader root(&state, &doc, "");
        loading.push_back(file);
        std::shared_ptr<void> asset = make(root, path);
        loading.pop_back();
        // One recorded error refuses the asset, even if make returned one.
        if (!state.errors.empty()) {
            error = state.errors.front();
            for (size_t i = 1; i < state.errors.size(); ++i)
                Log::Error("[Resources] ", state.errors[i]);
            if (state.errors.size() > 1)
                error += " (and " + std::to_string(state.errors.size() - 1) + " more errors)";
            return std::shared_ptr<void>();
        }
        for (const auto& [node, where] : state.records)
            for (const auto& item : static_cast<const Json*>(node)->items()) {
                std::string key;
                // Escapes the key as in a JSON pointer: "a/b~c" becomes "a~1b~0c". Going character
                // by character keeps an added "~" from being escaped again. A key "hp" in the
                // record at "/items/0" is then looked up as "/items/0/hp".
                for (char c : item.key())
                    key += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
                if (!state.used.count(where + "/" + key))
                    Log::Warning("[Resources] ", file, ": ", where, "/", key,
                                 ": unknown key, ignored");
            }
        Log::Info("[Resources] Loaded data asset \"", path, "\"");
        return asset;
    });
}

}  // namespace Engine
