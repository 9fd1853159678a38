#pragma once
// The circle formation: units on concentric arcs (rings) around a centre, a
// full ring for a defensive circle, part of one for a convex or concave
// front. Keys of its type (entity class "formationcircle") beside the
// shared ones:
//   "maxangle"         radians an arc may span, centred on the axis   6.28338
//   "minradius"        least radius of the first ring                 0
//   "minrows"          how the first ring's radius is chosen: 0 at the
//                      centre, 1, 2 or any other value a rule of its own  0
//   "faceoutwards"     arcs bulge forward, units face out; false: arcs
//                      lie behind the centre, units face in           true
//   "faceforwards"     every unit faces the formation's facing        false
//   "centerformation"  keep the places around the centre              false

#include <cstdint>
#include <memory>
#include <vector>

#include "game/brigades/KVFormations.h"

class KVEntityFormationCircleType : public KVEntityFormationType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("FCRL");

    KVEntityFormationCircleType(RV3EntityHost* app, RV3ConfigNode* definition);

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityFormationType::IsA(classId); }

    float GetMaxAngle() const { return m_maxAngle; }
    float GetMinRadius() const { return m_minRadius; }
    int32_t GetMinRows() const { return m_minRows; }
    bool FacesOutwards() const { return m_faceOutwards; }
    bool FacesForwards() const { return m_faceForwards; }
    bool IsCentered() const { return m_centerFormation; }

protected:
    float   m_maxAngle        = 6.28338f;
    float   m_minRadius       = 0.0f;
    int32_t m_minRows         = 0;
    bool    m_faceOutwards    = true;
    bool    m_faceForwards    = false;
    bool    m_centerFormation = false;
};

class KVEntityFormationCircle : public KVEntityFormation {
public:
    explicit KVEntityFormationCircle(KVEntityFormationCircleType* type);

    bool IsEqual(const KVEntityFormation& other) const override;
    float GetMinWidth() const override { return m_width; }
    float GetHalfWidth() const override { return m_width * 0.5f; }
    // Lays the rings out afresh; mode does not matter.
    void Arrange(float targetWidth, int32_t mode) override;

    float GetStartRadius() const { return m_startRadius; }
    const std::vector<uint32_t>& GetRowUnits() const { return m_rowUnits; }

protected:
    void CopyFrom(const KVEntityFormation& other) override;
    void VisitClassFields(KVSavedFields& fields) override;

private:
    const KVEntityFormationCircleType& CircleType() const { return *static_cast<KVEntityFormationCircleType*>(m_type); }
    // The two places at the angle on the radius, right-hand first.
    void AddPair(float radius, float angle, uint32_t ring);

    float                 m_startRadius = 0.0f;
    std::vector<uint32_t> m_rowUnits;
};
