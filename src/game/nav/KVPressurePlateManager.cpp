/*
 * Runs the game's plates: adding and binding them, testing brigades as they step on or off, and
 * saving and loading. Each plate sits in the owned list and is reached by name through a handle.
 * Reading XML fills only the list, so InitAll must bind the handles before ReadStandingPlates can
 * put brigades back. StepOnPlates and LeavePlates are the two halves of the movement test, and
 * each notifies only when a plate's brigade list really changed.
 */
#include "game/nav/KVPressurePlateManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPlateWalker.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

#include "game/nav/KVPressurePlateDynamic.h"
#include "game/nav/KVPressurePlateStatic.h"
#include "rv3/types/RV3BoundSerializerPtrList.h"

template class RV3BoundSerializerBase<KVPressurePlateManager>;

namespace {

RV3Serializer<RV3PtrList<KVPressurePlate>> PlateListSerializer() {
    RV3Serializer<RV3PtrList<KVPressurePlate>> plates;
    // The element name picks the class to create on reading, so both names are part of the saved
    // format.
    plates.Map(RV3Serializer<KVPressurePlateStatic>(), L"static").Map(RV3Serializer<KVPressurePlateDynamic>(), L"dynamic");
    return plates;
}

}  // namespace

// An unknown name gets a fresh unbound handle, and map references stay valid as other names are
// added.
KVPressurePlateHandle& KVPressurePlateManager::GetHandle(const std::string& name) { return m_handles[name]; }

void KVPressurePlateManager::AddPlate(std::unique_ptr<KVPressurePlate> plate, KVPlateHost& game) {
    if (!plate) return;
    KVPressurePlateHandle& handle = GetHandle(plate->GetName());
    if (handle.IsBound()) handle.Bind(plate.get());  // raises; the plate dies with its owner here
    KVPressurePlate* added = plate.get();
    m_plates.PushBack(plate.release());
    // Bound before Init, because Init can step a brigade on plates and so run callbacks.
    handle.Bind(added);
    added->Init(game, *this);
}

void KVPressurePlateManager::InitAll(KVPlateHost& game) {
    for (KVPressurePlate& plate : m_plates) {
        KVPressurePlateHandle& handle = GetHandle(plate.GetName());
        // Bind raises on any bound handle, so a plate that AddPlate has bound must skip it. A
        // second plate of the same name does reach Bind and ends the loop with the error.
        if (!handle.IsBound() || handle.GetPlate() != &plate) handle.Bind(&plate);
        plate.Init(game, *this);
    }
}

namespace {

// Gives a carried brigade its carrier's region while it is tested, and its own back on every way
// out, an exception from a callback included.
class BorrowedRegion {
public:
    // The brigade's own region is saved before the body replaces it.
    BorrowedRegion(KVPlateWalker& brigade, KVPathRegion* region) : m_brigade(brigade), m_own(brigade.GetPathRegion()) {
        brigade.SetPathRegion(region);
    }
    ~BorrowedRegion() { m_brigade.SetPathRegion(m_own); }
    BorrowedRegion(const BorrowedRegion&) = delete;
    BorrowedRegion& operator=(const BorrowedRegion&) = delete;

private:
    KVPlateWalker& m_brigade;
    KVPathRegion*  m_own;
};

}  // namespace

void KVPressurePlateManager::StepOnPlates(KVPlateWalker& brigade) {
    KVPathRegion* region = brigade.GetPathRegion();
    // Checked before StepsOnPlates, so even a brigade that never steps on plates raises here
    // without a region.
    if (!region) {
        RV3_THROW(RV3Exception,
                  FormatString("Error stepping on pressure plate. Brigade does not have region defined. (%d, %s)",
                               static_cast<int32_t>(brigade.GetWalkerId()), brigade.GetWalkerTypeName().c_str()),
                  "KVPressurePlateManager");
    }
    // Returning here also leaves out whatever the brigade carries.
    if (!brigade.StepsOnPlates()) return;
    RV3Vector position;
    brigade.GetPosition2D(position);
    // A callback may attach plates to the region; the plates there when the test began are tested.
    const std::vector<KVPressurePlate*> plates = region->GetPressurePlates();
    for (KVPressurePlate* plate : plates) {
        const float radius = plate->GetRadius();
        // An infinite radius means the plate covers its whole region, and its origin is never
        // asked for.
        bool inside = std::isinf(radius);
        if (!inside) {
            const RV3Vector& origin = plate->GetOrigin();
            const float dx = position.x - origin.x, dz = position.y - origin.y;
            // With radius 6, an offset of (3,4) gives 25 < 36 and is inside. At exactly 6 this
            // test fails and HasLeft's does too, so a brigade on the edge keeps the state it had.
            inside = dx * dx + dz * dz < radius * radius;
        }
        // AddBrigade refuses a brigade already standing here, so repeated tests notify once.
        if (inside && plate->AddBrigade(brigade)) plate->NotifyCallbacks(brigade);
    }
    std::vector<KVPlateWalker::WalkerRef> carried;
    brigade.GetCarriedWalkers(carried);
    for (const KVPlateWalker::WalkerRef& entry : carried) {
        KVPlateWalker* passenger = entry.Get();
        // A callback above may have destroyed a passenger.
        if (!passenger) continue;
        BorrowedRegion borrowed(*passenger, region);
        // Recursion passes the region on to passengers of passengers.
        StepOnPlates(*passenger);
    }
}

void KVPressurePlateManager::ClearPlates() {
    // Handles go before the plates they point to; unbound ones own their placeholder and stay. A
    // reference to an erased handle ends here, and asking for the name again makes a new one.
    std::erase_if(m_handles, [](const auto& entry) { return entry.second.IsBound(); });
    m_plates.Clear();
}

bool KVPressurePlateManager::HasLeft(const KVPressurePlate& plate, const KVPlateWalker& brigade) {
    KVPathRegion* region = brigade.GetPathRegion();
    if (!region) return true;
    const float radius = plate.GetRadius();
    if (std::isinf(radius)) {
        const std::vector<KVPressurePlate*>& carried = region->GetPressurePlates();
        // Without a circle, leaving means being in a region that doesn't list the plate.
        return std::find(carried.begin(), carried.end(), &plate) == carried.end();
    }
    RV3Vector position;
    brigade.GetPosition2D(position);
    const RV3Vector& origin = plate.GetOrigin();
    const float dx = position.x - origin.x, dz = position.y - origin.y;
    // Only the distance counts: a brigade that changed region but is still within the circle has
    // not left.
    return dx * dx + dz * dz > radius * radius;
}

void KVPressurePlateManager::LeavePlates(KVPlateWalker& brigade, std::vector<KVPressurePlate*>& standing) {
    // A callback may move the brigade again and so change the list: walk a copy and drop each
    // plate left from the list itself.
    const std::vector<KVPressurePlate*> plates = standing;
    for (KVPressurePlate* plate : plates) {
        if (!HasLeft(*plate, brigade)) continue;
        std::erase(standing, plate);
        // If a nested call from a callback has already taken the brigade off, this is false and
        // nothing is told twice.
        if (plate->RemoveBrigade(brigade)) plate->NotifyCallbacks(brigade);
    }
}

void KVPressurePlateManager::WriteStandingPlates(const std::vector<KVPressurePlate*>& standing,
                                                 RV3XMLTree& brigadeElement) {
    for (KVPressurePlate* plate : standing) {
        // The serializer binds to a variable it could write, so it gets a copy of the name.
        std::string name = plate->GetName();
        MakeBoundSerializer(&name).WriteElementNotify(L"pressureplate", brigadeElement);
    }
}

void KVPressurePlateManager::ReadStandingPlates(KVPlateWalker& brigade, const RV3XMLTree& brigadeElement) {
    for (RV3XMLChildIterator it(L"pressureplate", brigadeElement); !it.AtEnd(); it.Next()) {
        std::string name;
        MakeBoundSerializer(&name).ReadXMLNotify(*it.Current().AsTree());
        // A name no plate took (the document came from outside) would leave the brigade holding a
        // placeholder that binding deletes.
        KVPressurePlateHandle& handle = GetHandle(name);
        // AddBrigade restores both lists, the plate's and the brigade's.
        if (handle.IsBound()) handle.GetPlate()->AddBrigade(brigade);
    }
}

void RV3BoundSerializer<KVPressurePlateManager>::WriteXML(RV3XMLTree& tree) {
    PlateListSerializer().Bind(&m_value->Plates()).WriteXML(tree);
}

void RV3BoundSerializer<KVPressurePlateManager>::ReadXML(const RV3XMLTree& tree) {
    // Clearing through the manager also drops the bound handles, which would otherwise point at
    // deleted plates.
    m_value->ClearPlates();
    PlateListSerializer().Bind(&m_value->Plates()).ReadXML(tree);
}
