#include "platform/gfx9/gl/GlPrograms.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx9/D3DXShaderSource.h"
#include "platform/gfx9/gl/GlFixedFunction.h"
#include "platform/gfx9/gl/GlShaderPrelude.h"
#include "platform/gfx9/null/NullDeviceState.h"

namespace gfx9::gl {

namespace {

// In the order of Builtin.
constexpr const char* kBuiltinNames[] = {
    "rv3_clipPlane",     "rv3_clipMask",     "rv3_alphaFunc",       "rv3_alphaRef",
    "rv3_ffWorld",       "rv3_ffViewProj",   "rv3_ffPretransformed", "rv3_ffViewport",
    "rv3_ffDepthRange",  "rv3_ffHasDiffuse", "rv3_ffHasSpecular",   "rv3_ffTexIndex",
    "rv3_ffArgSource",   "rv3_ffArgModifier", "rv3_ffOp",           "rv3_ffOpFactor",
    "rv3_ffOpBias",      "rv3_ffStageCount", "rv3_ffTextured",      "rv3_ffTFactor",
};
// Names and Builtin are matched by position alone. This catches a missing or extra name but not
// two swapped ones, so both lists must be changed together.
static_assert(std::size(kBuiltinNames) == static_cast<std::size_t>(Builtin::Count));

// Vertex input names: rv3_ + the usage word + the usage index.
constexpr const char* kUsageWords[] = {
    "position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
    "binormal", "tessfactor",  "positiont",    "color",  "fog",   "depth",    "sample",
};

// The registers hold floats whatever the uniform's type; the kind decides how SendUniform converts
// them and which glUniform family it calls.
enum class ValueKind : uint8_t { Float, Int, Uint, Bool };

// Describes how a GLSL type is laid over four-component registers. A mat4x3 has 4 columns of 3
// rows: it takes four registers and reads x, y and z of each.
struct UniformType {
    GLenum type;
    uint8_t columns;  // registers per element
    uint8_t rows;     // components taken from each register
    ValueKind kind;
};

// Types not listed here, samplers among them, get no register-fed uniform: ReadInterface passes
// over a uniform whose type is not found.
constexpr UniformType kUniformTypes[] = {
    {GL_FLOAT, 1, 1, ValueKind::Float},        {GL_FLOAT_VEC2, 1, 2, ValueKind::Float},
    {GL_FLOAT_VEC3, 1, 3, ValueKind::Float},   {GL_FLOAT_VEC4, 1, 4, ValueKind::Float},
    {GL_INT, 1, 1, ValueKind::Int},            {GL_INT_VEC2, 1, 2, ValueKind::Int},
    {GL_INT_VEC3, 1, 3, ValueKind::Int},       {GL_INT_VEC4, 1, 4, ValueKind::Int},
    {GL_UNSIGNED_INT, 1, 1, ValueKind::Uint},  {GL_UNSIGNED_INT_VEC2, 1, 2, ValueKind::Uint},
    {GL_UNSIGNED_INT_VEC3, 1, 3, ValueKind::Uint}, {GL_UNSIGNED_INT_VEC4, 1, 4, ValueKind::Uint},
    {GL_BOOL, 1, 1, ValueKind::Bool},          {GL_BOOL_VEC2, 1, 2, ValueKind::Bool},
    {GL_BOOL_VEC3, 1, 3, ValueKind::Bool},     {GL_BOOL_VEC4, 1, 4, ValueKind::Bool},
    {GL_FLOAT_MAT2, 2, 2, ValueKind::Float},   {GL_FLOAT_MAT3, 3, 3, ValueKind::Float},
    {GL_FLOAT_MAT4, 4, 4, ValueKind::Float},   {GL_FLOAT_MAT2x3, 2, 3, ValueKind::Float},
    {GL_FLOAT_MAT2x4, 2, 4, ValueKind::Float}, {GL_FLOAT_MAT3x2, 3, 2, ValueKind::Float},
    {GL_FLOAT_MAT3x4, 3, 4, ValueKind::Float}, {GL_FLOAT_MAT4x2, 4, 2, ValueKind::Float},
    {GL_FLOAT_MAT4x3, 4, 3, ValueKind::Float},
};

const UniformType* FindUniformType(GLenum type) {
    for (const UniformType& entry : kUniformTypes)
        if (entry.type == type) return &entry;
    return nullptr;
}

// Splits a vertex input's name into usage and index; the usage is the word's position in
// kUsageWords. "rv3_texcoord12" leaves "texcoord12", whose digits start at 8, and gives usage 5
// and index 12. Names without the prefix, without a word or digits, or with more than two
// characters from the first digit on are refused, and the outputs are then left alone.
bool ParseAttributeName(const std::string& name, uint8_t& usage, uint8_t& index) {
    constexpr std::string_view kPrefix = "rv3_";
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(kPrefix.size());
    const std::size_t digits = rest.find_first_of("0123456789");
    if (digits == std::string_view::npos || digits == 0 || rest.size() - digits > 2) return false;
    const std::string_view word = rest.substr(0, digits);
    for (std::size_t u = 0; u < std::size(kUsageWords); ++u) {
        // The whole word is compared, so "position" and "positiont" cannot be taken for each
        // other.
        if (word != kUsageWords[u]) continue;
        uint32_t value = 0;
        for (char c : rest.substr(digits)) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
        usage = static_cast<uint8_t>(u);
        index = static_cast<uint8_t>(value);
        return true;
    }
    return false;
}

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero and is 0 when there is no log; at least one byte keeps
    // the strlen below inside the buffer. A length of 12 is cut to the 11 characters of text.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

const char* StageName(ShaderStage stage) { return stage == ShaderStage::Vertex ? "vertex" : "pixel"; }

// Compiles GLSL text (prelude inserted); false with the compiler's words.
bool CompileText(const std::string& text, ShaderStage stage, GlShader& out, std::string& error) {
    // The compiler sees the text with the prelude inserted, so the log printed on failure refers
    // to that text and not to the caller's.
    const std::string source = WithPrelude(text, stage);
    const GLuint shader = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* sources[] = {source.c_str()};
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        error = std::string("the ") + StageName(stage) + " shader does not compile:\n" + ShaderLog(shader);
        // A failed shader object is deleted here and `out` stays untouched, so the caller has
        // nothing to release.
        glDeleteShader(shader);
        return false;
    }
    // From here on the caller owns the GL shader object through `out`.
    out.name = shader;
    out.stage = stage;
    return true;
}

}  // namespace

// Makes GL objects at once, so a context must already be current.
GlPrograms::GlPrograms() {
    std::string error;
    // The fixed-function texts are ours; they compile on every context that
    // passed the backend's checks.
    CompileText(GlFixedFunction::VertexSource(), ShaderStage::Vertex, fixedVertex_, error);
    CompileText(GlFixedFunction::PixelSource(), ShaderStage::Pixel, fixedPixel_, error);
}

// The programs and shaders belong to this object, so its context must still be current here.
GlPrograms::~GlPrograms() {
    for (auto& [key, program] : programs_) glDeleteProgram(program->name);
    for (auto& [owner, shader] : shaders_) glDeleteShader(shader.name);
    glDeleteShader(fixedVertex_.name);
    glDeleteShader(fixedPixel_.name);
}

// Checks container, language and stage before any GL call, and sets `error` on each way out that
// fails. The uniforms are read from the source before compiling, so a failure there leaves no GL
// object behind; they are stored in `out` only once the compile has succeeded.
bool GlPrograms::Compile(const void* code, uint32_t size, ShaderStage stage, GlShader& out, std::string& error) {
    D3DXShaderCode decoded;
    if (!D3DXShaderCode::Decode(code, size, decoded)) {
        error = "the code is not shader code of this layer";
        return false;
    }
    if (decoded.language != ShaderLanguage::Glsl) {
        error = "shader assembly cannot be run by OpenGL";
        return false;
    }
    if (decoded.stage != stage) {
        error = std::string("the code is a ") + StageName(decoded.stage) + " shader, not a " + StageName(stage) +
                " shader";
        return false;
    }
    std::vector<ShaderConstant> constants;
    if (!D3DXShaderSource(decoded.source).ReadGlslUniforms(constants, error)) return false;
    if (!CompileText(decoded.source, stage, out, error)) return false;
    out.constants = std::move(constants);
    return true;
}

// Takes over the GL shader, which is deleted in Forget or the destructor. The owner's address is
// only a key and is never read through.
void GlPrograms::Adopt(const Unknown* owner, GlShader shader) { shaders_[owner] = std::move(shader); }

void GlPrograms::Forget(const Unknown* owner) {
    auto found = shaders_.find(owner);
    if (found == shaders_.end()) return;
    // Every program linked from this shader goes as well. The key holds plain addresses, so a new
    // shader object at the same address would otherwise find the old program.
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (it->first.first == owner || it->first.second == owner) {
            // GL may give the deleted name to a later program. If current_ kept it, Use would take
            // that program for the current one and skip glUseProgram.
            if (it->second->name == current_) current_ = 0;
            glDeleteProgram(it->second->name);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
    glDeleteShader(found->second.name);
    shaders_.erase(found);
}

const GlShader* GlPrograms::ShaderOf(const Unknown* owner) const {
    auto it = shaders_.find(owner);
    return it == shaders_.end() ? nullptr : &it->second;
}

// A null shader selects the fixed-function one for that stage, and {null, null} is a valid key. A
// pair that fails is kept too, with its reason in `log` and `linked` not set, so it is not linked
// anew at each draw. The program lives behind a pointer and stays in place until Forget or the
// destructor removes it.
GlProgram& GlPrograms::ProgramFor(const Unknown* vertexShader, const Unknown* pixelShader) {
    const Key key{vertexShader, pixelShader};
    auto it = programs_.find(key);
    if (it != programs_.end()) return *it->second;
    auto program = std::make_unique<GlProgram>();
    const GlShader* vertex = vertexShader ? ShaderOf(vertexShader) : &fixedVertex_;
    const GlShader* pixel = pixelShader ? ShaderOf(pixelShader) : &fixedPixel_;
    program->fixedVertex = !vertexShader;
    program->fixedPixel = !pixelShader;
    if (vertex && pixel)
        Link(*program, *vertex, *pixel);
    else
        program->log = "a shader of the pair was not made by this device";
    return *programs_.emplace(key, std::move(program)).first->second;
}

void GlPrograms::Link(GlProgram& program, const GlShader& vertex, const GlShader& pixel) {
    program.name = glCreateProgram();
    glAttachShader(program.name, vertex.name);
    glAttachShader(program.name, pixel.name);
    glLinkProgram(program.name);
    // A linked program no longer needs its shaders. Detached, they are really freed when
    // glDeleteShader is called; attached, they would live on as long as the program.
    glDetachShader(program.name, vertex.name);
    glDetachShader(program.name, pixel.name);
    GLint status = GL_FALSE;
    glGetProgramiv(program.name, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        // The failed program keeps its GL name, which is deleted along with the others.
        program.log = "the shaders do not link:\n" + ProgramLog(program.name);
        return;
    }
    program.linked = true;
    ReadInterface(program, vertex, pixel);
}

void GlPrograms::ReadInterface(GlProgram& program, const GlShader& vertex, const GlShader& pixel) {
    // glUniform calls write to the current program, and the sampler units are set below. current_
    // has to follow, or the next Use would compare with the wrong program.
    glUseProgram(program.name);
    current_ = program.name;
    char name[256];
    GLint count = 0;
    glGetProgramiv(program.name, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program.name, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        GlAttribute attribute{glGetAttribLocation(program.name, name), 0, 0};
        // Built-in inputs such as gl_VertexID have no location, and names outside the rv3_ scheme
        // match no vertex element; both are left out.
        if (attribute.location >= 0 && ParseAttributeName(name, attribute.usage, attribute.index))
            program.attributes.push_back(attribute);
    }

    // A prelude uniform the linker removed gets location -1, which Changed takes as nothing to
    // send.
    for (std::size_t b = 0; b < std::size(kBuiltinNames); ++b)
        program.builtins[b] = glGetUniformLocation(program.name, kBuiltinNames[b]);

    glGetProgramiv(program.name, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.name, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        std::string uniformName = name;
        // GL reports an array as "name[0]", while the constants are listed under the bare name.
        if (uniformName.size() > 3 && uniformName.compare(uniformName.size() - 3, 3, "[0]") == 0)
            uniformName.resize(uniformName.size() - 3);
        const GLint location = glGetUniformLocation(program.name, uniformName.c_str());
        // The register array of a stage is not in the list of declared constants, so it is picked
        // out by name. Its size as linked is kept, because that may be smaller than the register
        // file.
        if (uniformName == "rv3_vsConst") {
            program.vsConst = location;
            program.vsConstSize = size;
            continue;
        }
        if (uniformName == "rv3_psConst") {
            program.psConst = location;
            program.psConstSize = size;
            continue;
        }
        // A name both stages declare takes the vertex stage's registers.
        const ShaderConstant* constant = nullptr;
        ShaderStage stage = ShaderStage::Vertex;
        for (const GlShader* shader : {&vertex, &pixel}) {
            for (const ShaderConstant& c : shader->constants)
                if (c.name == uniformName) constant = &c;
            if (constant) {
                stage = shader->stage;
                break;
            }
        }
        if (!constant || location < 0) continue;
        // Samplers get their units here once, since a uniform keeps its value as long as the
        // program is not linked again. An array of 2 at sampler register 3 reads units 3 and 4,
        // the units ApplyTextures fills for those samplers.
        if (constant->set == RegisterSet::Sampler) {
            std::vector<GLint> units;
            for (uint32_t u = 0; u < std::min<uint32_t>(static_cast<uint32_t>(size), constant->elements); ++u)
                units.push_back(static_cast<GLint>(constant->registerIndex + u));
            glUniform1iv(location, static_cast<GLsizei>(units.size()), units.data());
            continue;
        }
        const UniformType* layout = FindUniformType(type);
        // The declared registers must fit the type exactly: a mat4 array of 2 needs 4 * 2 = 8.
        // Anything else is not fed from registers, because SendUniform would gather the wrong
        // values.
        if (!layout || constant->elements == 0 || constant->registerCount != layout->columns * constant->elements)
            continue;
        // The linker may shorten an array to the elements in use. Of a vec4[8] reported with size
        // 5, only 5 elements and 5 registers are followed.
        const uint32_t elements = std::min<uint32_t>(static_cast<uint32_t>(size), constant->elements);
        program.uniforms.push_back(GlUniform{location, type, elements, stage, constant->registerIndex,
                                             elements * layout->columns});
    }
    // The fixed-function samplers come from no register declaration, so stage n is tied to unit n
    // by name. One that was optimised away has location -1 and is passed over.
    if (program.fixedPixel) {
        for (GLint unit = 0; unit < static_cast<GLint>(MAX_TEXTURE_STAGES); ++unit) {
            const std::string sampler = "rv3_ffSampler" + std::to_string(unit);
            const GLint location = glGetUniformLocation(program.name, sampler.c_str());
            if (location >= 0) glUniform1i(location, unit);
        }
    }
}

// Has to be called for each change of float constants before the next Use; a register changed
// without it keeps its old stamp and its new value is not sent. A range that runs past the
// register file is cut at its end.
void GlPrograms::Touch(ShaderStage stage, uint32_t first, uint32_t count) {
    ++serial_;
    uint64_t* serials = stage == ShaderStage::Vertex ? vsSerials_.data() : psSerials_.data();
    const uint32_t size = stage == ShaderStage::Vertex ? MAX_VS_CONSTANTS_F : MAX_PS_CONSTANTS_F;
    for (uint32_t r = first; r < std::min(first + count, size); ++r) serials[r] = serial_;
}

// The newest stamp in the range, or 0 for an empty one. If registers 10 to 13 were last stamped 6,
// a uniform on 12 to 15 gets at least 6 and is sent to a program last served at 5.
uint64_t GlPrograms::Latest(ShaderStage stage, uint32_t first, uint32_t count) const {
    const uint64_t* serials = stage == ShaderStage::Vertex ? vsSerials_.data() : psSerials_.data();
    const uint32_t size = stage == ShaderStage::Vertex ? MAX_VS_CONSTANTS_F : MAX_PS_CONSTANTS_F;
    uint64_t latest = 0;
    for (uint32_t r = first; r < std::min(first + count, size); ++r) latest = std::max(latest, serials[r]);
    return latest;
}

void GlPrograms::Use(GlProgram& program, const null::NullDeviceState& state) {
    if (current_ != program.name) {
        glUseProgram(program.name);
        current_ = program.name;
    }
    // The serial is shared by both stages, so equality means no register of either was touched
    // since this program was last served. Each program has its own sentSerial because GL keeps
    // uniform values per program: one unused for several draws catches up here.
    if (program.sentSerial == serial_) return;
    for (const GlUniform& uniform : program.uniforms)
        if (Latest(uniform.stage, uniform.firstRegister, uniform.registerCount) > program.sentSerial)
            SendUniform(uniform, state);
    // A shader that reads the register array directly gets it from register 0 on after any change
    // in the stage. The count is capped by both the linked size and the register file.
    if (program.vsConst >= 0 && Latest(ShaderStage::Vertex, 0, MAX_VS_CONSTANTS_F) > program.sentSerial)
        glUniform4fv(program.vsConst, std::min<GLsizei>(program.vsConstSize, MAX_VS_CONSTANTS_F),
                     state.vsConstants[0].data());
    if (program.psConst >= 0 && Latest(ShaderStage::Pixel, 0, MAX_PS_CONSTANTS_F) > program.sentSerial)
        glUniform4fv(program.psConst, std::min<GLsizei>(program.psConstSize, MAX_PS_CONSTANTS_F),
                     state.psConstants[0].data());
    // Set only after all the comparisons above, which need the old value.
    program.sentSerial = serial_;
}

void GlPrograms::SendUniform(const GlUniform& uniform, const null::NullDeviceState& state) {
    // The lookup cannot fail: ReadInterface records a uniform only after finding its type.
    const UniformType& layout = *FindUniformType(uniform.type);
    const auto* registers = uniform.stage == ShaderStage::Vertex ? state.vsConstants.data() : state.psConstants.data();
    std::vector<GLfloat> floats;
    // Packs the used components tightly, as glUniform expects. A vec3 array of 2 at register 10
    // takes x, y and z of registers 10 and 11: six floats, w skipped.
    for (uint32_t r = 0; r < uniform.registerCount; ++r)
        for (uint32_t c = 0; c < layout.rows; ++c) floats.push_back(registers[uniform.firstRegister + r][c]);
    const GLint loc = uniform.location;
    const auto n = static_cast<GLsizei>(uniform.count);
    if (layout.kind == ValueKind::Float) {
        switch (uniform.type) {
        case GL_FLOAT: glUniform1fv(loc, n, floats.data()); return;
        case GL_FLOAT_VEC2: glUniform2fv(loc, n, floats.data()); return;
        case GL_FLOAT_VEC3: glUniform3fv(loc, n, floats.data()); return;
        case GL_FLOAT_VEC4: glUniform4fv(loc, n, floats.data()); return;
        // Without transposing, GL reads the packed floats column by column, so each register
        // becomes one column of the matrix.
        case GL_FLOAT_MAT2: glUniformMatrix2fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT3: glUniformMatrix3fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT2x3: glUniformMatrix2x3fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT2x4: glUniformMatrix2x4fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT3x2: glUniformMatrix3x2fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT3x4: glUniformMatrix3x4fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT4x2: glUniformMatrix4x2fv(loc, n, GL_FALSE, floats.data()); return;
        case GL_FLOAT_MAT4x3: glUniformMatrix4x3fv(loc, n, GL_FALSE, floats.data()); return;
        }
        return;
    }
    if (layout.kind == ValueKind::Uint) {
        std::vector<GLuint> values;
        // Converting a negative float to an unsigned type is undefined in C++, so such values, and
        // NaN, become 0. Others lose their fraction: 2.7 gives 2.
        for (float f : floats) values.push_back(f > 0.0f ? static_cast<GLuint>(f) : 0u);
        switch (layout.rows) {
        case 1: glUniform1uiv(loc, n, values.data()); return;
        case 2: glUniform2uiv(loc, n, values.data()); return;
        case 3: glUniform3uiv(loc, n, values.data()); return;
        default: glUniform4uiv(loc, n, values.data()); return;
        }
    }
    std::vector<GLint> values;
    // Any value but zero is true, so 0.25 gives 1 for a bool but 0 for an int, whose fraction is
    // cut off.
    for (float f : floats)
        values.push_back(layout.kind == ValueKind::Bool ? (f != 0.0f ? 1 : 0) : static_cast<GLint>(f));
    switch (layout.rows) {
    case 1: glUniform1iv(loc, n, values.data()); return;
    case 2: glUniform2iv(loc, n, values.data()); return;
    case 3: glUniform3iv(loc, n, values.data()); return;
    default: glUniform4iv(loc, n, values.data()); return;
    }
}

// Compares with the bytes this program was last given and remembers the new ones, so a true answer
// obliges the caller to send them. The comparison is by bits: 0.0 and -0.0 count as different,
// which costs at most a needless call.
bool GlPrograms::Changed(GlProgram& program, Builtin builtin, const void* values, std::size_t bytes) {
    const auto b = static_cast<std::size_t>(builtin);
    if (program.builtins[b] < 0) return false;
    std::vector<uint32_t>& kept = program.builtinValues[b];
    const std::size_t words = (bytes + 3) / 4;
    if (kept.size() == words && std::memcmp(kept.data(), values, bytes) == 0) return false;
    kept.assign(words, 0);
    std::memcpy(kept.data(), values, bytes);
    return true;
}

// The program must be current, since glUniform writes to the current one. An unchanged value or a
// missing uniform ends the call before that.
void GlPrograms::SetInts(GlProgram& program, Builtin builtin, const GLint* values, GLsizei count) {
    if (!Changed(program, builtin, values, sizeof(GLint) * static_cast<std::size_t>(count))) return;
    const GLint location = program.builtins[static_cast<std::size_t>(builtin)];
    glUniform1iv(location, count, values);
}

// `count` is the number of vectors and `width` the components of each: four-component planes go as
// width 4, a single number as 1 and 1.
void GlPrograms::SetFloats(GlProgram& program, Builtin builtin, const GLfloat* values, GLsizei count,
                           GLsizei width) {
    if (!Changed(program, builtin, values, sizeof(GLfloat) * static_cast<std::size_t>(count * width))) return;
    const GLint location = program.builtins[static_cast<std::size_t>(builtin)];
    switch (width) {
    case 1: glUniform1fv(location, count, values); return;
    case 2: glUniform2fv(location, count, values); return;
    case 3: glUniform3fv(location, count, values); return;
    default: glUniform4fv(location, count, values); return;
    }
}

void GlPrograms::SetMatrix(GlProgram& program, Builtin builtin, const D3DMATRIX& matrix) {
    if (!Changed(program, builtin, &matrix.m[0][0], sizeof(float) * 16)) return;
    // Row-major storage read transposed gives GLSL the same matrix, and
    // GLSL's `v * M` is then Direct3D's row-vector product.
    glUniformMatrix4fv(program.builtins[static_cast<std::size_t>(builtin)], 1, GL_TRUE, &matrix.m[0][0]);
}

}  // namespace gfx9::gl
