/*
 * Maps an asset type and a path to one shared object. LoadUntyped looks in the cache first, then
 * passes the full file name to the loader registered for the type and remembers the result without
 * owning it. Put stores an asset that the cache itself keeps alive. Loaders, cache and root share
 * one State that has no lock.
 */
#include "platform/core/AssetRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace Engine::AssetRegistry {
namespace {

struct Entry {
    std::weak_ptr<void> weak;
    std::shared_ptr<void> strong;  // assets put by code stay for the run
    const void* raw = nullptr;
};

struct State {
    std::map<std::string, Loader, std::less<>> loaders;
    std::map<std::string, Entry, std::less<>> cache;  // key: type + '\n' + path
    std::string root;
};

State& S() {
    // Built on first use, so a loader can be registered even while other globals are still being
    // initialised.
    static State s;
    return s;
}

std::string DefaultRoot() {
    if (const char* env = std::getenv("SW_ASSETS_DIR"); env && *env) return env;
    namespace fs = std::filesystem;
    // Look for assets/ beside the working folder or up from it (build folders).
    fs::path p = fs::current_path();
    // Tries the working folder and at most four folders above it. The root folder is its own
    // parent, which the test below uses to stop early.
    for (int i = 0; i < 5 && !p.empty(); ++i, p = p.parent_path()) {
        if (fs::is_directory(p / "assets" / "scenes")) return (p / "assets").string();
        if (p == p.parent_path()) break;
    }
#ifdef SW_SOURCE_ASSETS
    return SW_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

std::string Key(std::string_view type, std::string_view path) {
    // With the type in the key, one path can hold assets of two types side by side.
    std::string k(type);
    k += '\n';
    k += path;
    return k;
}

// Asset paths stay inside the asset folder: relative, with no empty, "." or ".." parts and no
// backslashes.
bool InsideRoot(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // "a//b" fails on its empty middle part and "a/../b" on its "..".
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        if (path.empty()) return false;  // a trailing slash names no file
    }
    return true;
}

}  // namespace

void RegisterLoader(std::string_view assetType, Loader loader) {
    S().loaders[std::string(assetType)] = std::move(loader);
}

bool HasLoader(std::string_view assetType) {
    return S().loaders.count(assetType) > 0;
}

void SetRoot(std::string root) {
    S().root = std::move(root);
}

const std::string& Root() {
    State& s = S();
    if (s.root.empty()) s.root = DefaultRoot();
    return s.root;
}

std::string FileFor(std::string_view path) {
    return (std::filesystem::path(Root()) / std::string(path)).string();
}

std::shared_ptr<void> LoadUntyped(std::string_view assetType, std::string_view path,
                                  std::string& error) {
    State& s = S();
    const std::string key = Key(assetType, path);
    // The cache comes before the loader and path checks, so an asset stored by Put is found even
    // when its type has no loader. An expired entry falls through and is loaded again.
    if (auto it = s.cache.find(key); it != s.cache.end())
        if (auto live = it->second.weak.lock()) return live;
    auto loader = s.loaders.find(assetType);
    if (loader == s.loaders.end()) {
        error = "no loader for assets of type \"" + std::string(assetType) + "\" (\"" +
                std::string(path) + "\")";
        return nullptr;
    }
    if (!InsideRoot(path)) {
        error = "asset path \"" + std::string(path) + "\" must be relative to the asset folder";
        return nullptr;
    }
    std::shared_ptr<void> asset = loader->second(FileFor(path), error);
    if (!asset) return nullptr;
    // `strong` stays null, so the asset lives only as long as its users hold it. A failed load
    // never gets here, and the next call tries again.
    s.cache[key] = Entry{asset, nullptr, asset.get()};
    return asset;
}

void Put(std::string_view assetType, std::string_view path, std::shared_ptr<void> asset) {
    const void* raw = asset.get();
    S().cache[Key(assetType, path)] = Entry{asset, asset, raw};
}

std::string PathOf(const void* asset) {
    // An expired entry still has its old address, which a newer object may now occupy; the
    // expired() test prevents a match with the wrong path.
    for (const auto& [key, e] : S().cache)
        if (e.raw == asset && !e.weak.expired()) return key.substr(key.find('\n') + 1);
    return {};
}

void Clear() {
    // Loaders and the root stay, so assets can be loaded again straight away.
    S().cache.clear();
}

}  // namespace Engine::AssetRegistry
