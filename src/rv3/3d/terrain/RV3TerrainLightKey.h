#pragma once
// One seasonal light setting of the terrain engine: diffuse, ambient and
// specular colours with their intensities, and the light direction.
//
// Map-file form (64 bytes, little-endian floats), groups of four in the order
// ambient (r, g, b, intensity), diffuse, specular, direction (x, y, z, unused).

class RV3File;

class RV3TerrainLightKey {
public:
    // Diffuse and specular white at 1.0, ambient white at 0.25, direction (0.577, 0.577, 0.577).
    RV3TerrainLightKey();
    // Reads one key in the map-file order.
    void Read(RV3File& file);

    float diffuse[3];
    float diffuseIntensity;
    float ambient[3];
    float ambientIntensity;
    float specular[3];
    float specularIntensity;
    float direction[3];
    float unused;
};
