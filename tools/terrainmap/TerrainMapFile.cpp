/*
 * Reads a binary map front to back and writes one in the newest layout. LoadTerrainMap runs the
 * Read and Skip functions in file order; each picks up where the one before left the file
 * position, so a field that is ignored must still be consumed. The version from the header decides
 * which fields exist, and the first function to return false ends the load with its message in
 * error. Patch types are read before patches, which find theirs by id. WriteTerrainMap puts out
 * the same sequence for the current version, with the non-terrain blocks empty.
 */
#include "TerrainMapFile.h"

#include <map>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3File.h"

namespace terrainmap {
namespace {

// The subtraction stays signed and is clamped, because a position past the end would otherwise
// turn into a huge unsigned count and pass the length checks that rely on this.
uint32_t Remaining(RV3File& file) {
    const int left = file.GetSize() - file.Tell();
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

// A count read from the file, refused when even the smallest records it
// announces could not fit in what is left.
bool ReadCount(RV3File& file, uint32_t minimumRecordBytes, uint32_t& count, const char* what, std::string& error) {
    if (Remaining(file) < 4) {
        error = std::string("The map ends before the ") + what + " count.";
        return false;
    }
    count = file.ReadUInt32();
    // Dividing what is left, instead of multiplying the count, cannot overflow. With 100 bytes
    // left and records of at least 21 bytes, 4 are accepted and 5 refused. Records may be longer
    // than the minimum, so passing here does not prove that they all fit. A minimum of 0 turns the
    // test off.
    if (minimumRecordBytes > 0 && count > Remaining(file) / minimumRecordBytes) {
        error = std::string("The map's ") + what + " count " + std::to_string(count) + " runs past its end.";
        return false;
    }
    return true;
}

// Blocks this reader cannot interpret must be empty.
bool ExpectEmpty(RV3File& file, const char* what, std::string& error) {
    uint32_t count = 0;
    // The minimum of 0 lets a large count through, so that the caller hears of content that cannot
    // be read here and not of a count past the end.
    if (!ReadCount(file, 0, count, what, error)) return false;
    if (count != 0) {
        error = std::string("The map holds ") + what + ", which only the game's map loader reads.";
        return false;
    }
    return true;
}

void WriteLightKey(RV3File& file, const RV3TerrainLightKey& key) {
    // Four groups of four floats make the 64 bytes of a key. The last slot of the direction group
    // carries no intensity, but is written to keep that size.
    const float groups[4][4] = {
        {key.ambient[0], key.ambient[1], key.ambient[2], key.ambientIntensity},
        {key.diffuse[0], key.diffuse[1], key.diffuse[2], key.diffuseIntensity},
        {key.specular[0], key.specular[1], key.specular[2], key.specularIntensity},
        {key.direction[0], key.direction[1], key.direction[2], key.unused},
    };
    for (const auto& group : groups)
        for (float value : group) file.WriteFloat(value);
}

// Seven single bytes and thirteen 4-byte values give 59 bytes, the record size ReadTerrainTables
// counts on. Height and slope go out with the maximum first, the band with the minimum first;
// swapping a pair would keep the size and silently change the rule.
void WritePaintRule(RV3File& file, const RV3TerrainPaintRule& rule) {
    file.WriteUInt8(static_cast<uint8_t>(rule.value));
    file.WriteUInt8(rule.heightTest ? 1 : 0);
    file.WriteUInt32(rule.maxHeight);
    file.WriteUInt32(rule.minHeight);
    file.WriteUInt8(rule.slopeTest ? 1 : 0);
    file.WriteFloat(rule.maxSlope);
    file.WriteFloat(rule.minSlope);
    file.WriteUInt8(rule.noiseTest ? 1 : 0);
    file.WriteUInt8(rule.invertNoise ? 1 : 0);
    file.WriteFloat(rule.noiseScale);
    file.WriteFloat(rule.noiseThreshold);
    file.WriteUInt32(rule.noiseSeed);
    file.WriteUInt32(rule.noiseParameter);
    file.WriteUInt8(rule.bandTest ? 1 : 0);
    file.WriteUInt32(rule.bandMin);
    file.WriteUInt32(rule.bandMax);
    file.WriteUInt8(rule.circleTest ? 1 : 0);
    file.WriteUInt32(rule.circleX);
    file.WriteUInt32(rule.circleY);
    file.WriteUInt32(rule.circleRadius);
}

bool ReadHeader(RV3File& file, RV3TerrainEngine& engine, uint32_t& version, std::string& error) {
    // The length test comes first, so a file under 8 bytes is refused before the magic or the
    // version is read.
    if (Remaining(file) < 8 || file.ReadUInt32() != kMagic) {
        error = "Not a map file.";
        return false;
    }
    version = file.ReadUInt32();
    if (version > kVersion) {
        error = "Map version " + std::to_string(version) + " is newer than " + std::to_string(kVersion) + ".";
        return false;
    }
    // The longest header reads 25 more bytes: the flag, 17 bytes of grid values and one ignored
    // word. This single test therefore covers the reads below for every version.
    if (Remaining(file) < 29) {
        error = "The map header is cut short.";
        return false;
    }
    // The flag is in the file for all versions, but a zero is refused only from version 34 on.
    const uint32_t compiled = file.ReadUInt32();
    if (version >= 34 && compiled == 0) {
        error = "The map is not compiled.";
        return false;
    }
    // Older maps carry no grid values, so the engine keeps those it came with.
    if (version >= 5) {
        const uint32_t width = file.ReadUInt32();
        const uint32_t depth = file.ReadUInt32();
        const float spacing = file.ReadFloat();
        const float heightScale = file.ReadFloat();
        const int32_t bits = file.ReadInt8();
        // These limits are tested before the offset of the last sample is worked out, which keeps
        // that sum far from 32-bit overflow. At 8 bits, 256 x 256 gives 256 * 255 + 255 = 65535
        // and just fits, while 257 x 257 gives 66048 and is refused. A spacing that is not a
        // number fails the comparison too.
        const bool inRange =
            width >= 3 && depth >= 3 && width <= 257 && depth <= 257 && (bits == 8 || bits == 16) && spacing > 0;
        // Stored tessellations name vertices by 16-bit offsets into the samples;
        // a grid whose last sample lies beyond them cannot be drawn as stored.
        if (!inRange || width * static_cast<uint32_t>(bits / 8) * (depth - 1) + width - 1 > 0xFFFFu) {
            error = "The map's patch grid values are out of range.";
            return false;
        }
        // The engine is changed only after all the tests, so a refused grid leaves its old values
        // in place.
        engine.samplesX = width;
        engine.samplesY = depth;
        engine.spacing = spacing;
        engine.heightScale = heightScale;
        engine.bitsPerSample = static_cast<uint32_t>(bits);
    }
    if (version >= 31) file.ReadUInt32();
    return true;
}

// The tests follow the order of the blocks in the file, and each version number is the first to
// have that block. Region links have no such test because every version holds them.
bool SkipNonTerrainBlocks(RV3File& file, uint32_t version, std::string& error) {
    if (version >= 22 && !ExpectEmpty(file, "path regions", error)) return false;
    if (!ExpectEmpty(file, "region links", error)) return false;
    if (version >= 9 && !ExpectEmpty(file, "cities", error)) return false;
    if (version >= 26 && !ExpectEmpty(file, "buildings", error)) return false;
    if (version >= 23 && !ExpectEmpty(file, "ambient sound regions", error)) return false;
    if (version >= 33) {
        if (Remaining(file) < 4) {
            error = "The map ends in its named regions.";
            return false;
        }
        // This word stands before the count of named regions and is consumed so that the count is
        // read from the right place.
        file.ReadUInt32();
        if (!ExpectEmpty(file, "named map regions", error)) return false;
    }
    if (version >= 12 && !ExpectEmpty(file, "terrain props", error)) return false;
    if (version >= 48 && !ExpectEmpty(file, "raid nodes", error)) return false;
    if (version >= 53 && !ExpectEmpty(file, "bases", error)) return false;
    return true;
}

bool ReadTerrainTables(RV3File& file, uint32_t version, RV3TerrainEngine& engine, RV3RenderHost* app,
                       std::string& error) {
    uint32_t count = 0;
    // From version 50 the smallest record is 20 bytes: two empty strings of 4 bytes each, the tag,
    // the atlas tile and the scale.
    if (!ReadCount(file, version >= 50 ? 20 : 4, count, "terrain texture", error)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        auto texture = std::make_unique<RV3TerrainTexture>();
        texture->Read(file, version, app);
        engine.textures.push_back(std::move(texture));
    }
    if (version >= 6) {
        if (!ReadCount(file, 59, count, "paint rule", error)) return false;
        for (uint32_t k = 0; k < count; ++k) {
            auto rule = std::make_unique<RV3TerrainPaintRule>();
            rule->Read(file);
            engine.paintRules.push_back(std::move(rule));
        }
    }
    if (version >= 7) engine.ReadLightKeys(file);
    return true;
}

bool ReadPatchTypes(RV3File& file, uint32_t version, RV3TerrainEngine& engine, RV3RenderHost* app, PatchTypeList& types,
                    std::map<uint32_t, RV3EntityTerrainPatchType*>& byId, std::string& error) {
    uint32_t count = 0;
    if (!ReadCount(file, 5, count, "patch type", error)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        if (Remaining(file) < 4) {
            error = "The map ends in its patch types.";
            return false;
        }
        auto type = std::make_unique<RV3EntityTerrainPatchType>(app, nullptr);
        // The type gets its engine before SampleBytes is called; at that point only the id has
        // come from the file.
        type->engine = &engine;
        type->id = file.ReadUInt32();
        // Patches name their type by id alone, so a second type under the same id would make those
        // references ambiguous.
        if (byId.count(type->id)) {
            error = "Patch type " + std::to_string(type->id) + " is defined twice.";
            return false;
        }
        if (Remaining(file) < type->SampleBytes()) {
            error = "Patch type " + std::to_string(type->id) + " is cut short.";
            return false;
        }
        type->Read(file, false, version);
        // The map only borrows the pointer, while the list owns the type. Growth of the list moves
        // the owning pointers and not the types, so the borrowed ones stay valid.
        byId[type->id] = type.get();
        types.push_back(std::move(type));
    }
    return true;
}

bool SkipPatchExtras(RV3File& file, uint32_t version, const RV3TerrainEngine& engine, std::string& error) {
    // The caller's 12-byte test has already covered this count along with the key and the type id.
    const uint32_t regions = file.ReadUInt32();
    // The limit of 100 is tested first and keeps the multiplication from wrapping: a count of
    // 0x40000000 times 4 would come to 0 and pass as fitting.
    if (regions > 100 || Remaining(file) < regions * 4) {
        error = "A patch names too many path regions.";
        return false;
    }
    file.Seek(1, static_cast<int32_t>(regions * 4));
    if (version >= 38) {
        uint32_t groups = 0;
        // A group takes at least 8 bytes, one word and its instance count. Each instance takes 6,
        // and ReadCount has made sure that they fit before the seek passes over them.
        if (!ReadCount(file, 8, groups, "ground-cover group", error)) return false;
        for (uint32_t g = 0; g < groups; ++g) {
            file.ReadUInt32();
            uint32_t instances = 0;
            if (!ReadCount(file, 6, instances, "ground-cover instance", error)) return false;
            file.Seek(1, static_cast<int32_t>(instances * 6));
        }
    }
    if (version >= 51 && file.ReadUInt8() != 0) {
        // One byte stands for each 2 x 2 block of samples, and an odd last row or column is
        // dropped by the division: 33 x 33 samples give 16 * 16 = 256 bytes.
        const uint32_t maskBytes = (engine.samplesX / 2) * (engine.samplesY / 2);
        if (Remaining(file) < maskBytes) {
            error = "A patch's season-shade mask is cut short.";
            return false;
        }
        file.Seek(1, static_cast<int32_t>(maskBytes));
    }
    if (version >= 52) file.ReadUInt32();
    return true;
}

bool ReadPatches(RV3File& file, uint32_t version, RV3TerrainEngine& engine,
                 const std::map<uint32_t, RV3EntityTerrainPatchType*>& byId, std::string& error) {
    uint32_t count = 0;
    // 21 bytes is what a current record holds ahead of its tessellation: five 4-byte words and the
    // one-byte flag.
    if (!ReadCount(file, 21, count, "patch", error)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        if (Remaining(file) < 12) {
            error = "The map ends in its patches.";
            return false;
        }
        const uint32_t key = file.ReadUInt32();
        const uint32_t typeId = file.ReadUInt32();
        const auto type = byId.find(typeId);
        if (type == byId.end()) {
            error = "A patch names the unknown patch type " + std::to_string(typeId) + ".";
            return false;
        }
        // The low half is the column and the high half the row, so key 0x00020003 means column 3,
        // row 2.
        const uint32_t column = key & 0xFFFFu, row = key >> 16;
        if (engine.GetPatch(column, row)) {
            error = "Two patches share the grid place (" + std::to_string(column) + ", " + std::to_string(row) + ").";
            return false;
        }
        // The extras lie between the type id and the tessellation, so they have to be passed over
        // before ReadTessellation can start.
        if (!SkipPatchExtras(file, version, engine, error)) return false;
        std::unique_ptr<RV3EntityBase> made = type->second->CreateInstance();
        auto* patch = static_cast<RV3EntityTerrainPatch*>(made.get());
        try {
            // A tessellation that cannot be read raises an exception. It becomes an ordinary error
            // naming the grid place, and the patch, still owned by made, is freed on return.
            patch->ReadTessellation(file);
        } catch (const RV3Exception& e) {
            error = "Patch (" + std::to_string(column) + ", " + std::to_string(row) + "): " + std::string(e.what());
            return false;
        }
        // The engine takes the bare pointer, and only then does made let go of it, so that the
        // patch is not destroyed at the end of the loop body.
        engine.AddPatch(column, row, patch, false);
        made.release();
    }
    return true;
}

}  // namespace

bool LoadTerrainMap(RV3File& file, RV3TerrainEngine& engine, RV3RenderHost* app, PatchTypeList& types,
                    std::string& error) {
    uint32_t version = 0;
    std::map<uint32_t, RV3EntityTerrainPatchType*> byId;
    // The bounds start inverted, lowest at the largest value and highest at 0, so that the first
    // patch can set both ends.
    engine.minColumn = engine.minRow = 0xFFFFFFFFu;
    engine.maxColumn = engine.maxRow = 0;
    // The chain stops at the first failure without undoing anything: tables, types and patches
    // read until then stay in the engine and the list.
    return ReadHeader(file, engine, version, error) && SkipNonTerrainBlocks(file, version, error) &&
           ReadTerrainTables(file, version, engine, app, error) &&
           ReadPatchTypes(file, version, engine, app, types, byId, error) &&
           ReadPatches(file, version, engine, byId, error);
}

bool WriteTerrainMap(RV3File& file, const RV3TerrainEngine& engine) {
    file.WriteUInt32(kMagic);
    file.WriteUInt32(kVersion);
    // The compiled flag must not be zero, or ReadHeader would refuse the map.
    file.WriteUInt32(1);
    file.WriteUInt32(engine.samplesX);
    file.WriteUInt32(engine.samplesY);
    file.WriteFloat(engine.spacing);
    file.WriteFloat(engine.heightScale);
    file.WriteInt8(static_cast<int8_t>(engine.bitsPerSample));
    file.WriteUInt32(0);
    // Path regions, links, cities, buildings, sound regions, (ignored word and)
    // named regions, props, raid nodes, bases.
    for (int block = 0; block < 10; ++block) file.WriteUInt32(0);

    file.WriteUInt32(static_cast<uint32_t>(engine.textures.size()));
    for (const auto& texture : engine.textures) {
        file.WriteString(texture->name);
        file.WriteUInt32(texture->tag);
        file.WriteUInt32(texture->atlasTile);
        file.WriteString(texture->fileName);
        file.WriteFloat(texture->scale);
    }
    file.WriteUInt32(static_cast<uint32_t>(engine.paintRules.size()));
    for (const auto& rule : engine.paintRules) WritePaintRule(file, *rule);
    file.WriteUInt32(RV3TerrainEngine::kLightKeyCount);
    for (const RV3TerrainLightKey& key : engine.lightKeys) WriteLightKey(file, key);

    // Types are gathered from the patches, so one that no patch uses is not written. The map keeps
    // one entry per id and puts the records in ascending id order.
    std::map<uint32_t, const RV3EntityTerrainPatchType*> types;
    for (const auto& entry : engine.patches) {
        const RV3EntityTerrainPatchType* type = entry.second->GetPatchType();
        const auto known = types.find(type->id);
        // Patches may share a type, but two different types under one id cannot be told apart in
        // the file. The header and tables are already written when this returns false, so the
        // output is then incomplete.
        if (known != types.end() && known->second != type) return false;  // two types under one id
        types[type->id] = type;
    }
    file.WriteUInt32(static_cast<uint32_t>(types.size()));
    for (const auto& entry : types) {
        file.WriteUInt32(entry.first);
        if (!entry.second->Write(file, false)) return false;
    }
    file.WriteUInt32(static_cast<uint32_t>(engine.patches.size()));
    for (const auto& entry : engine.patches) {
        const RV3EntityTerrainPatch& patch = *entry.second;
        // PatchKey has to pack the column and row the way ReadPatches takes them apart.
        file.WriteUInt32(RV3TerrainEngine::PatchKey(patch.column, patch.row));
        file.WriteUInt32(patch.GetPatchType()->id);
        // These empty fields match what SkipPatchExtras passes over, so such extras of a loaded
        // map are not carried into a rewritten one.
        file.WriteUInt32(0);  // path regions
        file.WriteUInt32(0);  // ground-cover groups
        file.WriteUInt8(0);   // no season-shade mask
        file.WriteUInt32(0);  // map region
        if (!patch.WriteTessellation(file)) return false;
    }
    return true;
}

}  // namespace terrainmap
