/*
 * Builds the text handed to the GLSL compiler. WithPrelude finds the end of the leading
 * directives, then inserts the extension line, the uniforms and helpers of the stage, and a #line
 * directive before the rest of the source. Text without a #version line comes back unchanged.
 */
#include "platform/gfx9/gl/GlShaderPrelude.h"

#include <algorithm>

namespace gfx9::gl {

namespace {

// layout(binding = N) on samplers is core only from GLSL 4.20.
constexpr std::string_view kExtensions = "#extension GL_ARB_shading_language_420pack : enable\n";

// A disabled plane gets distance 0.0, which GL counts as inside, so it clips nothing. Mask 5 has
// bits 0 and 2 set, so only planes 0 and 2 take a dot product.
constexpr std::string_view kVertexPrelude = R"(uniform vec4 rv3_vsConst[256];
uniform vec4 rv3_clipPlane[6];
uniform int rv3_clipMask;
out float gl_ClipDistance[6];
void rv3_SetPosition(vec4 p) {
    gl_Position = p;
    for (int i = 0; i < 6; ++i)
        gl_ClipDistance[i] = (rv3_clipMask & (1 << i)) != 0 ? dot(p, rv3_clipPlane[i]) : 0.0;
}
)";

constexpr std::string_view kPixelPrelude = R"(uniform vec4 rv3_psConst[224];
uniform int rv3_alphaFunc;
uniform float rv3_alphaRef;
layout(location = 0) out vec4 rv3_fragColor;
bool rv3_AlphaPasses(float alpha) {
    int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
    int ref = int(rv3_alphaRef);
    switch (rv3_alphaFunc) {
    case 1: return false;
    case 2: return a < ref;
    case 3: return a == ref;
    case 4: return a <= ref;
    case 5: return a > ref;
    case 6: return a != ref;
    case 7: return a >= ref;
    }
    return true;
}
void rv3_SetColor(vec4 c) {
    if (!rv3_AlphaPasses(c.a)) discard;
    rv3_fragColor = c;
}
)";

// Blanks may stand before and after the '#', so "  # version 330" matches "version".
bool StartsWithDirective(std::string_view line, std::string_view directive) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '#') return false;
    const std::size_t word = line.find_first_not_of(" \t", first + 1);
    return word != std::string_view::npos && line.substr(word, directive.size()) == directive;
}

}  // namespace

std::string WithPrelude(std::string_view source, ShaderStage stage) {
    // Walk the lines up to and past "#version" and the "#extension" lines
    // right after it; the prelude goes there.
    std::size_t at = 0;
    std::size_t line = 0;  // lines before `at`
    bool versionSeen = false;
    // Lines before #version are passed over whatever they hold; after it, the first line that is
    // not an #extension, even a blank one, ends the walk.
    while (at < source.size()) {
        const std::size_t end = std::min(source.find('\n', at), source.size());
        const std::string_view text = source.substr(at, end - at);
        if (!versionSeen) {
            versionSeen = StartsWithDirective(text, "version");
        } else if (!StartsWithDirective(text, "extension")) {
            break;
        }
        at = end < source.size() ? end + 1 : end;
        ++line;
    }
    if (!versionSeen) return std::string(source);

    std::string out(source.substr(0, at));
    // Source that ends right on a directive may lack a newline, and the next directive needs a
    // line of its own.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += kExtensions;
    out += stage == ShaderStage::Vertex ? kVertexPrelude : kPixelPrelude;
    // The line after "#line N" is line N: the text's next line keeps its number.
    out += "#line " + std::to_string(line + 1) + "\n";
    out += source.substr(at);
    return out;
}

}  // namespace gfx9::gl
