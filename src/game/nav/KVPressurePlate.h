#pragma once
// A named trigger area of the game map, the base of every plate: its name, the
// brigades standing on it and the callbacks that hear of every brigade that
// steps on or off. Saved games and the "addpressureplate" command line carry
// the name: as the element "name" (the plate's class writes its own fields
// after it) and as the positional parameter that ends a command line. A bare
// plate is the placeholder of a name whose plate does not exist yet.

#include <list>
#include <memory>
#include <string>

#include "game/nav/KVPlateWalker.h"
#include "rv3/core/RV3PtrList.h"

#include "rv3/types/RV3BoundSerializer.h"

class KVPlateHost;
class KVPressurePlate;
class KVPressurePlateManager;
class RV3Vector;

struct KVPressurePlateEvent {
    KVPressurePlate* plate = nullptr;
    KVPlateWalker*   brigade = nullptr;
};

// What quest subtasks and scripts attach to a plate by its name.
class KVPressurePlateCallback {
public:
    virtual ~KVPressurePlateCallback() = default;
    // An inactive callback is skipped.
    virtual bool IsActive() const { return true; }
    // A brigade stepped on or off the event's plate; the plate's brigade list is already updated.
    virtual void OnStep(const KVPressurePlateEvent& event) = 0;
    // A copy attached to the plate that takes over from a placeholder.
    virtual std::unique_ptr<KVPressurePlateCallback> Clone(KVPressurePlate& plate) const = 0;
};

class KVPressurePlate {
public:
    using BrigadeRef = KVPlateWalker::WalkerRef;

    explicit KVPressurePlate(const std::string& name = std::string()) : m_name(name) {}
    KVPressurePlate(const KVPressurePlate&) = delete;
    KVPressurePlate& operator=(const KVPressurePlate&) = delete;
    virtual ~KVPressurePlate();

    // Attaches the plate where it belongs in the game; a bare plate has nowhere to go.
    virtual void Init(KVPlateHost& game, KVPressurePlateManager& plates) {}
    // A bare plate raises "No origin associated with this pressure plate.".
    virtual const RV3Vector& GetOrigin() const;
    // A bare plate raises "No radius associated with this pressure plate.".
    virtual float GetRadius() const;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    // Appends the callback, which the plate owns from then on.
    void AddCallback(std::unique_ptr<KVPressurePlateCallback> callback);
    RV3PtrList<KVPressurePlateCallback>& Callbacks() { return m_callbacks; }
    // Calls every active callback, in the order they were attached, with this plate and the brigade.
    void NotifyCallbacks(KVPlateWalker& brigade);

    // Puts the brigade on the plate and tells the brigade; false when a brigade of its object ID
    // already stands here.
    bool AddBrigade(KVPlateWalker& brigade);
    // Takes the first entry of the brigade's object ID off the plate; false when there is none. The
    // brigade's own list is left to the brigade. Entries of brigades that are gone (a brigade being
    // destroyed reads as gone to them already) go as well.
    bool RemoveBrigade(KVPlateWalker& brigade);
    // The brigades on the plate; an entry whose brigade has been destroyed reads empty.
    const std::list<BrigadeRef>& GetBrigades() const { return m_brigades; }

private:
    std::list<BrigadeRef>               m_brigades;
    std::string                         m_name;
    RV3PtrList<KVPressurePlateCallback> m_callbacks;
};

template <>
class RV3BoundSerializer<KVPressurePlate> : public RV3BoundSerializerBase<KVPressurePlate> {
public:
    using RV3BoundSerializerBase<KVPressurePlate>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVPressurePlate.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVPressurePlate>;
