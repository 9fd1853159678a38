#pragma once
// One fixed-function texture stage of a pass without a pixel shader: the
// texture parameter it shows and its colour and alpha operations.

#include <cstdint>

class RV3ConfigNode;
class RV3ShaderPass;
class RV3ShaderParam;

class RV3ShaderTextureStage {
public:
    explicit RV3ShaderTextureStage(RV3ShaderPass* pass) : pass(pass) {}

    // Reads the stage block; 1. Raises when "texture" names a parameter of another type.
    int32_t Load(RV3ConfigNode& node);
    // Sets the texture and the stage states of device stage number stage; 0
    // when its texture cannot be had (no stage state set then).
    int32_t Apply(uint32_t stage);

    RV3ShaderPass*  pass;
    int32_t         coordIndex = 0;
    uint32_t        colourOp = 0, colourArg1 = 0, colourArg2 = 0, colourArg3 = 0;
    uint32_t        alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0, alphaArg3 = 0;
    RV3ShaderParam* texture = nullptr;
};
