#pragma once
// A formation: the places at which the units of one brigade stand, as
// offsets in the formation's own frame (facing +y, +x to the right, the
// front row at y = -rowspace/2 unless the layout centres itself). The three
// layouts (box, circle, wedge) derive from KVEntityFormation; their types
// from KVEntityFormationType, which reads the shared keys of every
// formation definition (an absent key keeps its default):
//   "formationtype"  kind name (FormationKindFromString)   "Line"
//   "mincolspacing"  float                                  0.4
//   "maxcolspacing"  float, also a new formation's spacing  0.4
//   "rowspaceratio"  row distance over column distance      1.2
//   "random"         jitter amplitude x, y                  0, 0
//
// A formation never refers back to the brigade that owns it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/RV3FourCC.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"

class KVBrigade;
class KVEntityFormation;
class KVNavigationHost;
class KVSavedFields;
class RV3XMLTree;

enum class FormationKind : int32_t {
    None = 0,
    Line,
    Column,
    Open,
    Wedge,
    Chevron,
    Pincer,
    EchelonRight,
    EchelonLeft,
    Circle,
    Ring,
    Concave,
    Convex,
    Diamond,
    Camp,
    Siege,
    Construction,
    Rout,
};
inline constexpr int32_t kFormationKindCount = 18;

// The first kind whose name matches, ASCII case ignored; None when none does.
FormationKind FormationKindFromString(std::string_view name);
// The kind's name; "None" for any value outside the table.
const char* FormationKindName(int32_t kind);

class KVEntityFormationType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("FORM");

    KVEntityFormationType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityFormationType() override;

    // The base kind makes no formation; each layout's type makes its own.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }

    // A new formation of this type for n units, laid out; null when the type makes none.
    virtual std::unique_ptr<KVEntityFormation> CreateFormation(uint32_t n);
    // A fresh random displacement within the type's amplitude, y drawn before x.
    RV3Vector GetJitter() const;
    // An instance of the type through the entity manager, as a formation, not laid out.
    std::unique_ptr<KVEntityFormation> NewFormation();

    FormationKind GetFormationKind() const { return m_formationType; }
    float GetMinColSpacing() const { return m_minColSpacing; }
    float GetMaxColSpacing() const { return m_maxColSpacing; }
    float GetRowSpaceRatio() const { return m_rowSpaceRatio; }
    const RV3Vector& GetRandom() const { return m_random; }

protected:
    // Reads a key's first value when the key is there.
    static bool ReadKey(RV3ConfigNode& definition, const char* key, const char* format, void* out);

    FormationKind m_formationType = FormationKind::Line;
    float         m_minColSpacing = 0.4f;
    float         m_maxColSpacing = 0.4f;
    float         m_rowSpaceRatio = 1.2f;
    RV3Vector     m_random;
};

class KVEntityFormation : public RV3EntityBase {
public:
    // One unit's place. A unit stands at offset + jitter.
    struct FormationPos {
        RV3Vector offset;
        RV3Vector jitter;
        RV3Vector dir{0.0f, 1.0f};
        uint32_t  rank  = 0;
        uint32_t  row   = 0;
        uint32_t  flags = 0;
    };

    // The inputs and answer of the last footprint test.
    struct Footprint {
        int32_t   blocked = 0;
        RV3Vector pos;
        RV3Vector dir;
        float     width  = 0.0f;
        float     length = 0.0f;
    };

    explicit KVEntityFormation(KVEntityFormationType* type);
    ~KVEntityFormation() override;

    // A formation of the same type with this one's layout (not its footprint record).
    std::unique_ptr<RV3EntityBase> Clone() override;
    std::unique_ptr<KVEntityFormation> CloneFormation();

    virtual bool IsEqual(const KVEntityFormation& other) const;
    virtual bool IsDifferent(const KVEntityFormation& other) const { return !IsEqual(other); }
    virtual float GetMaxWidth() const { return 0.0f; }
    virtual float GetMinWidth() const = 0;
    // One unit's width.
    float GetAbsMinWidth() const { return m_colspace; }
    virtual float GetHalfWidth() const = 0;
    // Lays the places out again. targetWidth > 0 asks for no wider than
    // that; mode 1 keeps the rows and respaces them where the layout can.
    virtual void Arrange(float targetWidth, int32_t mode) = 0;
    virtual void SetUnitCount(uint32_t n);
    virtual bool CanResize() const { return false; }
    virtual void ChangeDepth(int32_t) {}
    virtual void ChangeWidth(int32_t) {}

    KVEntityFormationType* GetFormationType() const { return static_cast<KVEntityFormationType*>(m_type); }
    RV3Vector GetJitter() const { return GetFormationType()->GetJitter(); }

    // The place at that index; raises when there is none.
    const FormationPos& GetPosition(uint32_t index) const;
    const std::vector<FormationPos>& GetPositions() const { return m_positions; }
    uint32_t GetCount() const { return m_count; }
    float GetWidth() const { return m_width; }
    float GetLength() const { return m_length; }
    float GetFrontOffset() const { return m_frontOffset; }
    float GetTargetWidth() const { return m_targetWidth; }
    float GetColSpace() const { return m_colspace; }
    float GetRowSpace() const { return m_rowspace; }
    void SetSpacing(float colspace, float rowspace) {
        m_colspace = colspace;
        m_rowspace = rowspace;
    }
    void SetCount(uint32_t count) { m_count = count; }
    const Footprint* GetFootprint() const { return m_footprint.get(); }

    // Whether the formation, its front centre at pos facing dir (a unit
    // vector), crosses ground a brigade may not stand on. The answer is
    // kept and reused while the formation stays about where it was.
    bool IsFootprintBlocked(const KVNavigationHost& game, const RV3Vector& pos, const RV3Vector& dir);
    // Turns the layout about: mirrors x, and for a box also the rows front to back.
    void Reverse();

    // The brigade's formation as a member of its saved element. Raises when
    // the brigade has none. A brigade inside a container saves only its
    // kind and the layout's own fields, and gets its default layout back.
    static void WriteSaved(const KVBrigade& brigade, const KVEntityFormation* formation, RV3XMLTree& element);
    // Reads it back against the brigade's type; raises when the saved kind is
    // not one of the type's formations.
    static std::unique_ptr<KVEntityFormation> LoadSaved(KVBrigade& brigade, const RV3XMLTree& element);
    // The same member for a brigade of the given container state.
    static void WriteSavedMember(const KVEntityFormation* formation, bool useDefault, RV3XMLTree& element);
    // The same member read with a lookup of formation types by kind, and the
    // number of places a default layout is made for.
    using TypeLookup = KVEntityFormationType* (*)(const void* context, FormationKind kind);
    static std::unique_ptr<KVEntityFormation> ReadSavedMember(const RV3XMLTree& element, TypeLookup lookup,
                                                              const void* context, uint32_t defaultCount);

private:
    // The member both ways: writing, of the formation given; reading, of one
    // its saved kind's type makes, which it answers.
    static std::unique_ptr<KVEntityFormation> VisitSavedMember(KVSavedFields& fields, KVEntityFormation* formation,
                                                               bool useDefault, TypeLookup lookup, const void* context,
                                                               uint32_t defaultCount);
    // The measures and places of a layout saved whole.
    void VisitSavedShape(KVSavedFields& fields);

protected:
    // Copies this class's fields from a formation of the same class.
    virtual void CopyFrom(const KVEntityFormation& other);
    // The layout's own fields of the saved element, both ways.
    virtual void VisitClassFields(KVSavedFields&) {}
    // Empties the layout before a new one is built.
    void ClearLayout();
    void AddPosition(const RV3Vector& offset, const RV3Vector& dir, uint32_t row);

    std::unique_ptr<Footprint> m_footprint;
    uint32_t                   m_count       = 0;
    float                      m_width       = 0.0f;
    float                      m_length      = 0.0f;
    float                      m_frontOffset = 0.0f;
    float                      m_targetWidth = 0.0f;
    float                      m_colspace    = 0.0f;
    float                      m_rowspace    = 0.0f;
    std::vector<FormationPos>  m_positions;
};

// The saved form of a list of unsigned counts, both ways: one "item" element
// each inside one element of the name; reading leaves the list as it is
// without that element.
void VisitFormationCounts(KVSavedFields& fields, std::vector<uint32_t>& values, const wchar_t* name);

// A count from a float the layouts compute, truncated; clamped, since the
// spacing and counts of a definition may make it huge or not a number.
inline uint32_t FormationCount(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 2147483648.0f) return 2147483647u;
    return static_cast<uint32_t>(value);
}
