// The renderer's shader programs. Each body is written once in the common subset of GLSL 330
// core and GLSL ES 300 and gets its dialect's header line when compiled, so the same source
// runs on the desktop and on phones.
#pragma once

#include <string>

namespace Engine {

enum class ShaderDialect { Desktop, Mobile };

/// One program: its name (for error messages) and the two stage bodies without a header.
struct ShaderProgramSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

/// The programs: lit meshes, shadow depth, sky, particles, debug lines, overlay quads.
const ShaderProgramSource* ShaderPrograms(int& count);

/// A stage body with the header of its dialect ("#version 330 core" or "#version 300 es"
/// with default precisions).
std::string ShaderText(const char* body, ShaderDialect dialect);

}  // namespace Engine
