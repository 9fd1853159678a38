/*
 * Sets up a light key with default values, or overwrites all sixteen of its floats from a map file
 * through a table of pointers that fixes the reading order.
 */
#include "rv3/3d/terrain/RV3TerrainLightKey.h"

#include "rv3/files/RV3File.h"

RV3TerrainLightKey::RV3TerrainLightKey()
    : diffuse{1.0f, 1.0f, 1.0f}, diffuseIntensity(1.0f), ambient{1.0f, 1.0f, 1.0f}, ambientIntensity(0.25f),
      specular{1.0f, 1.0f, 1.0f}, specularIntensity(1.0f), direction{0.577f, 0.577f, 0.577f}, unused(0.0f) {}

void RV3TerrainLightKey::Read(RV3File& file) {
    // The map stores the groups in another order than the key keeps them.
    float* const groups[4][4] = {
        {&ambient[0], &ambient[1], &ambient[2], &ambientIntensity},
        {&diffuse[0], &diffuse[1], &diffuse[2], &diffuseIntensity},
        {&specular[0], &specular[1], &specular[2], &specularIntensity},
        {&direction[0], &direction[1], &direction[2], &unused},
    };
    // The fifth float read, for example, lands in diffuse[0], the key's first member.
    for (auto& group : groups)
        for (float* value : group) *value = file.ReadFloat();
}
