/*
 * Turns one ground-cover definition node into settings and clumps, and raises an exception for a
 * name, mesh count, shader style or object name it can't accept. The constructor walks the
 * definition's clumps first, passing each to ReadClump, which in turn passes each object line to
 * ReadObject; the single keys follow. The node keeps a current child that both searching and
 * reading use, so a value has to be read straight after its key is found.
 */
#include "game/map/KVGroundCover.h"

#include <algorithm>
#include <string_view>

#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Utils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {


struct CoverShaderStyleRow {
    std::string_view word;
    int32_t          style;
};
// The words must stay in lower case, because the text from the definition is lowered before it is
// compared with them.
constexpr CoverShaderStyleRow kShaderStyles[] = {
    {"basic", KVGroundCover::kBasic},
    {"trees", KVGroundCover::kTrees},
    {"crops", KVGroundCover::kCrops},
};

// Moves to the node's first child of that name.
bool FindCoverKey(RV3ConfigNode& node, const char* key) {
    // Searching from the start lets keys stand in any order. It also loses the place in a walk
    // over repeated children, so those loops call FindChild directly.
    node.Rewind();
    return node.FindChild(key) != 0;
}

template <std::size_t N>
void ReadCoverFloats(RV3ConfigNode& node, const char* key, std::array<float, N>& out) {
    if (!FindCoverKey(node, key)) return;
    // Reads into a copy, so that a failed read leaves the caller's default whole.
    std::array<float, N> values = out;
    if (node.GetChildFloats(values.data(), static_cast<int32_t>(N))) out = values;
}

void ReadCoverFloat(RV3ConfigNode& node, const char* key, float& out) {
    std::array<float, 1> value{out};
    ReadCoverFloats(node, key, value);
    out = value[0];
}

}  // namespace

KVGroundCover::KVGroundCover(RV3App* app, RV3ConfigNode& definition)
    : m_app(app), m_name(definition.GetAttribute("name")) {
    if (m_name.empty() || m_name.find_first_of("/\\:") != std::string::npos || m_name.find("..") != std::string::npos)
        RV3_THROW(RV3Exception, FormatString("Invalid ground cover name: %s", m_name.c_str()), "KVGroundCover");
    const std::string colour = definition.GetAttribute("clr");
    if (!colour.empty()) m_colour.Parse(colour);

    definition.Rewind();
    // Each search goes on from the last clump found; a rewind inside the loop would find the first
    // one forever.
    while (definition.FindChild("clump")) {
        ReadClump(*definition.CurrentChild());
    }
    // Widens the type's range to cover its clumps: fade ranges starting at 5 and 12 and ending at
    // 30 and 60 give near 5 and far 60. Near starts at 40, so it never ends above that.
    for (const auto& clump : m_clumps) {
        m_fadeFar = std::max(m_fadeFar, clump->fadeRange[3]);
        m_fadeNear = std::min(m_fadeNear, clump->fadeRange[0]);
    }

    if (FindCoverKey(definition, "castshadows")) definition.Scan("%b", &m_castShadows);
    if (FindCoverKey(definition, "texclr")) definition.Scan("%s", &m_colourTextureName);
    if (FindCoverKey(definition, "texbump")) definition.Scan("%s", &m_bumpTextureName);
    if (FindCoverKey(definition, "numpatches")) {
        std::array<int32_t, 4> counts = m_patchVariants;
        if (definition.GetChildInts(counts.data(), 4)) m_patchVariants = counts;
        // Map instances name a mesh by an 8-bit index: a larger cache could never be drawn,
        // and a count in the millions would hold the loading screen for good.
        int64_t total = 0;
        // A negative count adds nothing, and the 64-bit sum can't overflow. Four counts of 64 make
        // 256 and pass; one more mesh raises the exception.
        for (int32_t count : m_patchVariants) total += std::max(count, 0);
        if (total > kMaxCachedMeshes)
            RV3_THROW(RV3Exception,
                      FormatString("Ground cover %s asks for %lld patch meshes; at most %d can be placed.",
                                   m_name.c_str(), static_cast<long long>(total), kMaxCachedMeshes),
                      "KVGroundCover");
    }
    if (FindCoverKey(definition, "shaderstyle")) {
        std::string text;
        definition.Scan("%s", &text);
        ToLowerInPlace(text);
        const auto found = std::find_if(std::begin(kShaderStyles), std::end(kShaderStyles),
                                        [&](const CoverShaderStyleRow& row) { return row.word == text; });
        if (found == std::end(kShaderStyles))
            RV3_THROW(RV3Exception,
                      FormatString("Unrecognized groundcover shader style (%s) in %s.", text.c_str(), m_name.c_str()),
                      "KVGroundCover");
        m_shaderStyle = found->style;
    }
}

void KVGroundCover::ReadClump(RV3ConfigNode& node) {
    auto clump = std::make_unique<KVGroundCoverClump>();
    node.Rewind();
    while (node.FindChild("obj")) ReadObject(node, *clump);

    ReadCoverFloats(node, "pos", clump->position);
    ReadCoverFloat(node, "radius", clump->radius);
    // The negated test after this read also catches NaN, which a plain "less than 0.1" would let
    // through.
    ReadCoverFloat(node, "spacing", clump->spacing);
    // A finer lattice would only multiply the points the circle test rejects.
    if (!(clump->spacing >= 0.1f)) clump->spacing = 0.1f;
    ReadCoverFloat(node, "jitter", clump->jitter);
    if (FindCoverKey(node, "seed")) node.GetChildInts(&clump->seed, 1);
    ReadCoverFloats(node, "uvoffset", clump->uvOffset);
    ReadCoverFloats(node, "uvscale", clump->uvScale);
    ReadCoverFloats(node, "faderange", clump->fadeRange);

    // Turns weights into rising thresholds, which needs the complete object list: 1, 1 and 2
    // become 0.25, 0.5 and 1. If the total isn't positive, objects share equally, so four get
    // 0.25, 0.5, 0.75 and 1.
    float total = 0.0f;
    for (const KVGroundCoverObject& object : clump->objects) total += object.weight;
    float threshold = 0.0f;
    for (KVGroundCoverObject& object : clump->objects) {
        threshold += total > 0.0f ? object.weight / total : 1.0f / static_cast<float>(clump->objects.size());
        object.weight = threshold;
    }
    m_clumps.push_back(std::move(clump));
}

void KVGroundCover::ReadObject(RV3ConfigNode& node, KVGroundCoverClump& clump) {
    KVGroundCoverObject object;
    std::string name;
    // Reads the child that the caller's FindChild has just stopped at, so the node must not be
    // rewound in between.
    node.Scan("%s %f %f %f %b %b", &name, &object.weight, &object.minScale, &object.maxScale, &object.randomTint,
              &object.marked);
    if (name.empty()) RV3_THROW(RV3Exception, std::string("Ground cover object name must not be empty."), "KVGroundCover");
    object.mesh = {"objectmesh", name};
    clump.objects.push_back(std::move(object));
}

KVGroundCover::~KVGroundCover() { ReleaseGraphics(); }

RV3EntityManager* KVGroundCover::Entities() const {
    return m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr;
}

// Null without an entity, or when its type is of another class.
RV3EntityObjectMeshType* KVGroundCoverMesh::GetMeshType() const {
    return entity ? dynamic_cast<RV3EntityObjectMeshType*>(entity->GetType()) : nullptr;
}
