#pragma once
// A pressure plate that follows a brigade, found by its script tag: a circle
// of the plate's radius around the brigade. So far it holds what saved games
// and the "addpressureplate" command line carry.
//
// Saved form, after the base's "name": "unittag" always, "radius" unless it
// is 6 (the radius reads as 6 when absent). The regions, city and origin of
// a static plate are neither written nor read. Command line: "-unittag"
// (required), "-radius" unless 6, then the name.

#include <string>

#include "game/nav/KVPressurePlateStatic.h"

class KVPressurePlateDynamic : public KVPressurePlateStatic {
public:
    // The radius a saved plate or a command line without one gets.
    static constexpr float kDefaultRadius = 6.0f;

    explicit KVPressurePlateDynamic(const std::string& name = std::string(), const std::string& unitTag = std::string(),
                                    float radius = kNoRadius)
        : KVPressurePlateStatic(name, radius), m_unitTag(unitTag) {}
    ~KVPressurePlateDynamic() override;

    // The script tag of the brigade the plate follows.
    const std::string& GetUnitTag() const { return m_unitTag; }
    // Finds the brigade by its tag when it has none, joins the brigade's list of plates that
    // follow it and steps the brigade on the plates where it stands. No such brigade: nothing.
    void Init(KVPlateHost& game, KVPressurePlateManager& plates) override;
    // The brigade followed; empty before it is found and once it is destroyed.
    KVPlateWalker* GetBrigade() const { return m_brigade.Get(); }
    void SetUnitTag(const std::string& unitTag) { m_unitTag = unitTag; }

private:
    friend class RV3BoundSerializer<KVPressurePlateDynamic>;

    std::string m_unitTag;
    BrigadeRef  m_brigade;
};

template <>
class RV3BoundSerializer<KVPressurePlateDynamic> : public RV3BoundSerializerBase<KVPressurePlateDynamic> {
public:
    using RV3BoundSerializerBase<KVPressurePlateDynamic>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVPressurePlateDynamic.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVPressurePlateDynamic>;
