/*
 * Turns a building definition into the settings its buildings share, and creates those buildings.
 * The constructor reads the keys and stages and throws if there is no stage; constants and mesh
 * templates are filled by separate later calls. Reading rests on the node's single cursor: a
 * lookup rewinds it and leaves it on the child it found, and the scan that follows reads that
 * child. Keys may thus stand in any order, while repeated keys are walked in the order they are
 * written.
 */
#include "game/cities/KVEntityBuildingType.h"

#include <strings.h>

#include "game/app/settings/KVSettings.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSoundEvents.h"
#include "game/world/KVDefinitionText.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ExpressionNode.h"

// The building is given this type as its definition. The cast yields a null application if the
// host is not an RV3App.
std::unique_ptr<RV3EntityBase> KVEntityBuildingType::CreateInstance() {
    return std::make_unique<KVEntityBuilding>(dynamic_cast<RV3App*>(GetApp()), this);
}

// A name's position here is its index in m_constants, so reordering the list moves values to other
// constants.
const char* const KVEntityBuildingType::kConstantNames[kConstantCount] = {
    "constxpcapture", "consthitpoints", "constconstructmandays", "constviewrange", "constcapturedays",
};

// Positions here index m_messages in the same way.
const char* const KVEntityBuildingType::kMessageKeys[kMessageCount] = {
    "msgcaptured",  "msglost",       "msgabandoned", "msgconstructionstarted", "msgconstructioncompleted",
    "msgdismantled", "msgdestroyed",
};

namespace {

// Rewinding first means this finds the first match each time; loops over a repeated key must call
// FindChild themselves.
bool FindBuildingKey(RV3ConfigNode& node, const char* name) {
    node.Rewind();
    return node.FindChild(name) != 0;
}

// The overloads pick the scan format from the pointer's type alone and never read through it. A
// field of another type fails to compile instead of being scanned with a wrong format.
const char* FormatOf(const float*) { return "%f"; }
const char* FormatOf(const bool*) { return "%b"; }
const char* FormatOf(const int32_t*) { return "%d"; }
const char* FormatOf(const std::string*) { return "%s"; }

// An absent key leaves the field's default in place.
template <class T>
void ScanKey(RV3ConfigNode& node, const char* key, T& out) {
    if (FindBuildingKey(node, key)) node.Scan(FormatOf(&out), &out);
}

// Reads into a copy, so a failed read leaves all of the defaults and not a half-changed array.
template <std::size_t N>
void ReadFloats(RV3ConfigNode& node, const char* key, std::array<float, N>& out) {
    if (!FindBuildingKey(node, key)) return;
    std::array<float, N> values = out;
    if (node.GetChildFloats(values.data(), static_cast<int32_t>(N))) out = values;
}

void ReadReference(RV3ConfigNode& node, const char* key, RV3EntityTypeKey& out) {
    if (FindBuildingKey(node, key)) node.GetChildEntityType(out);
}


// Every entry of a decal key: "TEXTURE SIZE U V DU DV"; an entry without a
// texture name is skipped.
void ReadDecals(RV3ConfigNode& node, const char* key, std::list<std::unique_ptr<KVBuildingDecal>>& out) {
    node.Rewind();
    // No rewind inside the loop: each call goes on from the last match, and rewinding would find
    // the first entry again.
    while (node.FindChild(key)) {
        std::string name;
        // Declared inside the loop so one entry's values do not leak into the next. An entry with
        // only a texture name gets size 2 and the full 0 to 1 range.
        float size = 2.0f, u = 0.0f, v = 0.0f, du = 1.0f, dv = 1.0f;
        node.Scan("%s %f %f %f %f %f", &name, &size, &u, &v, &du, &dv);
        if (name.empty()) continue;
        auto decal = std::make_unique<KVBuildingDecal>();
        if (RV3ResourceManager* resources = RV3ResourceManager::Instance())
            decal->texture = resources->GetTexture(name, 0);
        decal->size = size;
        decal->uMin = u;
        decal->vMin = v;
        // The key gives a corner and an extent, the decal stores two corners: U 0.25 with DU 0.5
        // gives uMax 0.75.
        decal->uMax = u + du;
        decal->vMax = v + dv;
        out.push_back(std::move(decal));
    }
}

KVBuildingParticleKind ParticleKindOf(const std::string& word) {
    // The index becomes the enum value, so this order must match KVBuildingParticleKind. An
    // unknown or empty word throws, which aborts construction of the whole type.
    static const char* const kinds[] = {"construction", "destruction", "siege", "active"};
    for (int32_t i = 0; i < 4; ++i)
        if (strcasecmp(word.c_str(), kinds[i]) == 0) return static_cast<KVBuildingParticleKind>(i);
    RV3_THROW(RV3Exception, FormatString("Unrecognized building particle type: %s", word.c_str()),
              "KVEntityBuilding");
}

// Each stage covers the mesh layers from the previous stage's meshlayer to its own: layers 3 and 7
// give stages starting at 0 and 3.
std::unique_ptr<KVBuildingStage> ReadStage(RV3ConfigNode& node, int32_t fromLayer) {
    auto stage = std::make_unique<KVBuildingStage>();
    stage->fromLayer = fromLayer;
    ScanKey(node, "meshlayer", stage->meshlayer);
    node.Rewind();
    while (node.FindChild("particles")) {
        std::string kind;
        auto particle = std::make_unique<KVBuildingParticleDef>();
        node.Scan("%s %s %s %f %f %f %f", &kind, &particle->particle.className, &particle->particle.typeName,
                  &particle->offset[0], &particle->offset[1], &particle->offset[2], &particle->threshold);
        particle->kind = ParticleKindOf(kind);
        stage->particles.push_back(std::move(particle));
    }
    ReadDecals(node, "terraindecal", stage->terrainDecals);
    std::string sound;
    if (FindBuildingKey(node, "sound") && node.Scan("%s", &sound)) stage->sound = FindSoundEventIndex(sound);
    node.Rewind();
    while (node.FindChild("buff")) {
        std::string key;
        KVBuildingStageBuff buff;
        node.Scan("%s %f", &key, &buff.range);
        buff.buffType = KVEntityBuff::BuffTypeFromString(key);
        stage->buffs.push_back(buff);
    }
    node.Rewind();
    return stage;
}

}  // namespace

KVBuildingDecal::~KVBuildingDecal() {
    // Gives back the reference taken when the decal was read. Once the resource manager is gone
    // the texture is not touched.
    if (texture && RV3ResourceManager::Instance()) texture->DecRef();
}

KVEntityBuildingType::KVEntityBuildingType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    // Without a definition the defaults stay and the check for stages does not run.
    if (definition) ReadKeys(*definition);
}

// The stages go before the decals they own; the members' own destructors do
// the rest in reverse order.
KVEntityBuildingType::~KVEntityBuildingType() {
    for (auto& stage : m_stages) {
        stage->terrainDecals.clear();
        stage->particles.clear();
    }
    m_stages.clear();
}

void KVEntityBuildingType::ReadKeys(RV3ConfigNode& d) {
    std::string word;
    if (FindBuildingKey(d, "blockmode") && d.Scan("%s", &word)) {
        // Case is ignored, and an unknown word leaves the mode unchanged.
        if (strcasecmp(word.c_str(), "collision") == 0) m_blockmode = BlockMode::Collision;
        else if (strcasecmp(word.c_str(), "region") == 0) m_blockmode = BlockMode::Region;
    }
    ScanKey(d, "blockradius", m_blockradius);
    if (FindBuildingKey(d, "blockpoints")) {
        // Two values make a point, so five values give two points and the last value is dropped.
        const int32_t points = d.CurrentChild()->ValueCount() / 2;
        if (points > 0) {
            std::vector<float> values(static_cast<std::size_t>(points) * 2, 0.0f);
            d.GetChildFloats(values.data(), points * 2);
            m_blockpoints.resize(static_cast<std::size_t>(points));
            for (int32_t i = 0; i < points; ++i)
                m_blockpoints[static_cast<std::size_t>(i)] = {values[static_cast<std::size_t>(2 * i)],
                                                              values[static_cast<std::size_t>(2 * i + 1)]};
        }
    }
    ReadFloats(d, "entranceoffset", m_entranceoffset);
    ScanKey(d, "buildradius", m_buildradius);
    ScanKey(d, "supplyradius", m_supplyradius);
    ScanKey(d, "splatname", m_splatname);
    ScanKey(d, "splatradius", m_splatradius);
    ScanKey(d, "maxsplatslope", m_maxsplatslope);
    ReadReference(d, "ruinsmesh", m_ruinsmesh);
    ReadDecals(d, "ruinsdecal", m_ruinsStage.terrainDecals);
    ReadReference(d, "scaffoldmesh", m_scaffoldmesh);
    ReadReference(d, "buildingmesh", m_buildingmesh);
    ReadReference(d, "buildingmeshlow", m_buildingmeshlow);
    ScanKey(d, "loddist", m_loddist);
    ScanKey(d, "allowconstruction", m_allowconstruction);
    ScanKey(d, "constructcmd", m_constructcmd);
    ScanKey(d, "dismantlecmd", m_dismantlecmd);
    ScanKey(d, "dynamicshadows", m_dynamicshadows);
    ReadFloats(d, "flagcoord", m_flagcoord);
    ReadReference(d, "flagent", m_flagent);
    ReadReference(d, "flagskelent", m_flagskelent);
    ScanKey(d, "flagstage", m_flagstage);
    ReadReference(d, "miniaturemesh", m_miniaturemesh);
    ReadFloats(d, "spritesize", m_spriteSize);
    ReadFloats(d, "spriteuvs", m_spriteUVs);

    d.Rewind();
    int32_t fromLayer = 0;
    while (d.FindChild("buildingstage")) {
        // ReadStage moves the cursor of the child, not of this node, so the search for the next
        // stage goes on from here.
        auto stage = ReadStage(*d.CurrentChild(), fromLayer);
        fromLayer = stage->meshlayer;
        m_stages.push_back(std::move(stage));
    }
    // Its buildings would fail the stage check of every tick they live.
    if (m_stages.empty()) {
        std::string name;
        if (FindBuildingKey(d, "type")) d.Scan("%s", &name);
        RV3_THROW(RV3Exception, FormatString("Building type %s defines no building stage.", name.c_str()),
                  "KVEntityBuilding");
    }

    if (FindBuildingKey(d, "article") && d.Scan("%s", &word)) m_article = KVDefinitionTextIndex(word);
    for (int32_t i = 0; i < kMessageCount; ++i)
        if (FindBuildingKey(d, kMessageKeys[i]) && d.Scan("%s", &word))
            m_messages[static_cast<std::size_t>(i)] = KVDefinitionTextIndex(word);
    ScanKey(d, "portraitslot", m_portraitslot);
    ScanKey(d, "numportraits", m_numportraits);
    if (FindBuildingKey(d, "tradenode") && d.Scan("%s", &word)) {
        // RecomputeEntrance reads this: a contained building gets its entrance placed on a region
        // edge only with a trade node set.
        if (strcasecmp(word.c_str(), "land") == 0) m_tradenode = TradeNode::Land;
        else if (strcasecmp(word.c_str(), "water") == 0) m_tradenode = TradeNode::Water;
    }
    d.Rewind();
}

void KVEntityBuildingType::LoadConstants(RV3ConfigNode* block) {
    // Zeroing first means a second block for the same type replaces the earlier values entirely,
    // even for constants it does not name.
    m_constants.fill(0.0f);
    if (!block) return;
    for (int32_t i = 0; i < kConstantCount; ++i) {
        if (!FindBuildingKey(*block, kConstantNames[i])) continue;
        float value = 0.0f;  // also for an expression that cannot be read
        try {
            std::unique_ptr<RV3ExpressionNode> formula;
            block->GetChildExpressions(&formula, 1);
            // The formula is evaluated once, with null arguments, and only the resulting number is
            // kept.
            if (formula) value = formula->Evaluate(nullptr, nullptr);
        } catch (const RV3Exception&) {
            // Caught per constant, so one unreadable formula costs only its own value and the
            // remaining constants still load.
            value = 0.0f;
        }
        m_constants[static_cast<std::size_t>(i)] = value;
    }
    block->Rewind();
}

// The types must be registered before this runs, since a block naming an unknown type throws.
// Blocks handled before that one keep their effect.
void KVEntityBuildingType::LoadConstantBlocks(RV3ConfigNode& globals, RV3EntityManager* entities) {
    globals.Rewind();
    while (globals.FindChild("buildingconst")) {
        RV3ConfigNode& block = *globals.CurrentChild();
        const std::string name = block.GetAttribute("buildingtype");
        const std::string className = block.GetAttribute("buildingclass");
        auto* type = entities ? dynamic_cast<KVEntityBuildingType*>(entities->FindEntityType(className, name, kClassId))
                              : nullptr;
        if (!type)
            RV3_THROW(RV3Exception,
                      FormatString("Error loading Building constants. Building type not found: %s", name.c_str()),
                      "KVGame");
        type->LoadConstants(&block);
    }
    globals.Rewind();
}

void KVEntityBuildingType::ResolveMeshTemplates(RV3Shader* detail, const KVSettings* settings) {
    RV3EntityHost* app = GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    // A bias of -100 or lower leaves out the first mesh and resolves only the low one; -99 still
    // resolves both.
    const bool skipHigh = settings && settings->BuildingLODBias <= -100.0f;
    const RV3EntityTypeKey* keys[2] = {&m_buildingmesh, &m_buildingmeshlow};
    for (std::size_t i = 0; i < 2; ++i) {
        if (i == 0 && skipHigh) continue;
        const RV3EntityTypeKey& key = *keys[i];
        if (!key.typeName.empty() && entities)
            m_meshTemplates[i] = entities->FindEntityType(key.className, key.typeName, kRV3ClassOBJM);
        // Without a detail shader the templates are looked up but no resources are cached, so a
        // later call with a shader can do that part.
        if (!m_meshTemplates[i] || !detail) continue;
        // Only mesh types accept the detail shader; another kind of template caches without it.
        if (auto* mesh = dynamic_cast<RV3EntityMeshType*>(m_meshTemplates[i])) mesh->CacheResources(false, detail);
        else m_meshTemplates[i]->CacheResources(false);
    }
}
