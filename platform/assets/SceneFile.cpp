/*
 * Turns scene text into a read-only SceneFile. Load reads the file and hands its text to Parse,
 * which runs the Parser and wraps the resulting Data; the accessors read from that. Failures
 * return null and append messages to the caller's list.
 */
#include "platform/assets/SceneFile.h"

#include "platform/assets/SceneFileData.h"
#include "platform/assets/SceneFileParser.h"
#include "platform/core/RegularFile.h"

namespace Engine {

using SceneFileDetail::Parser;

SceneFile::SceneFile(std::unique_ptr<Data> data) : data_(std::move(data)) {}
// Defined here because unique_ptr needs the complete Data type to delete it, and the header only
// declares it.
SceneFile::~SceneFile() = default;

const std::string& SceneFile::Label() const {
    return data_->label;
}
size_t SceneFile::ObjectCount() const {
    return data_->nodes.size();
}
size_t SceneFile::RootCount() const {
    return data_->roots;
}

std::shared_ptr<const SceneFile> SceneFile::Parse(std::string_view text, std::string_view label,
                                                  const SceneFileContext& context,
                                                  std::vector<std::string>& errors) {
    // The list may already hold messages, so only growth counts: two before and three after means
    // failure, even if data came back.
    const size_t before = errors.size();
    try {
        Parser parser(label, context, errors);
        std::unique_ptr<Data> data = parser.Run(text);
        if (!data || errors.size() > before) return nullptr;
        // make_shared could not reach the private constructor.
        return std::shared_ptr<const SceneFile>(new SceneFile(std::move(data)));
    } catch (const std::exception& e) {
        // The checks above should leave nothing to throw; never let a file take the game down.
        errors.push_back(std::string(label) + ": cannot be read: " + e.what());
        return nullptr;
    }
}

std::shared_ptr<const SceneFile> SceneFile::Load(const std::string& file,
                                                 const SceneFileContext& context,
                                                 std::vector<std::string>& errors) {
    std::string text, why;
    if (!RegularFile::Read(file, RegularFile::kMaxContentBytes, text, why)) {
        errors.push_back(file + ": " + why);
        return nullptr;
    }
    return Parse(text, file, context, errors);
}

}  // namespace Engine
