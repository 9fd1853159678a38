// A shader file: its parameters and methods read, the first method whose
// passes the device takes chosen, its vertex declaration built and its
// passes applied on the null device.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"

int FuzzShaderFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    session.PutFile("resources/shaders/fuzz.shd", std::string(reinterpret_cast<const char*>(data), size));
    RV3Shader shader;
    shader.SetSource(session.App().GetShaderManager(), 1, "resources\\shaders\\fuzz.shd");
    try {
        if (shader.SelectMethod() != 1) return 0;
        shader.CreateVertexDeclaration();
        shader.ApplyPasses();
    } catch (const RV3Exception&) {
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzShaderFile(data, size); }
#endif
