/*
 * Keeps the brigades standing on a plate and the callbacks told about them. AddBrigade and
 * RemoveBrigade only change the list and report whether it changed; the caller uses that answer to
 * decide on NotifyCallbacks, so callbacks see the updated list. The serializer carries nothing but
 * the name, which derived plates combine with their own fields.
 */
#include "game/nav/KVPressurePlate.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3PropertySerializer.h"

template class RV3BoundSerializerBase<KVPressurePlate>;

namespace {

// The name through the plate's getter and setter: a read that finds no name
// leaves the plate's name as it was.
RV3BoundSerializer<std::string> BindName(KVPressurePlate& plate) {
    return RV3Serializer<std::string>().BindProperty(
        MakePropertySerializer<std::string>(&plate, &KVPressurePlate::GetName, &KVPressurePlate::SetName));
}

}  // namespace

KVPressurePlate::~KVPressurePlate() { m_callbacks.Clear(); }

// Origin and radius exist only in derived plates, so asking a bare one is an error, not a default.
const RV3Vector& KVPressurePlate::GetOrigin() const {
    RV3_THROW(RV3Exception, std::string("No origin associated with this pressure plate."), "KVPressurePlate");
}

float KVPressurePlate::GetRadius() const {
    RV3_THROW(RV3Exception, std::string("No radius associated with this pressure plate."), "KVPressurePlate");
}

void KVPressurePlate::AddCallback(std::unique_ptr<KVPressurePlateCallback> callback) {
    if (callback) m_callbacks.PushBack(callback.release());
}

void KVPressurePlate::NotifyCallbacks(KVPlateWalker& brigade) {
    const KVPressurePlateEvent event{this, &brigade};
    // IsActive is asked just before each call, so one callback can still switch off a later one.
    for (KVPressurePlateCallback& callback : m_callbacks)
        if (callback.IsActive()) callback.OnStep(event);
}

bool KVPressurePlate::AddBrigade(KVPlateWalker& brigade) {
    // Brigades are matched by ID, and entries whose brigade is gone are passed over.
    for (const BrigadeRef& entry : m_brigades)
        if (entry.Get() && entry->GetWalkerId() == brigade.GetWalkerId()) return false;
    // Listed here first, as the brigade's AddPressurePlate expects.
    m_brigades.push_back(brigade.GetWalkerRef());
    brigade.AddPressurePlate(this);
    return true;
}

bool KVPressurePlate::RemoveBrigade(KVPlateWalker& brigade) {
    // Emptied entries go first, even when the brigade itself turns out not to be listed.
    m_brigades.remove_if([](const BrigadeRef& entry) { return !entry.Get(); });
    for (auto it = m_brigades.begin(); it != m_brigades.end(); ++it) {
        if (it->Get() && (*it)->GetWalkerId() == brigade.GetWalkerId()) {
            m_brigades.erase(it);
            return true;
        }
    }
    return false;
}

void RV3BoundSerializer<KVPressurePlate>::WriteXML(RV3XMLTree& tree) { BindName(*m_value).WriteElementNotify(L"name", tree); }

void RV3BoundSerializer<KVPressurePlate>::ReadXML(const RV3XMLTree& tree) {
    BindName(*m_value).ReadElementNotify(L"name", tree);
}

// Written without an option name, so a derived plate must put its own options before it.
void RV3BoundSerializer<KVPressurePlate>::WriteParam(std::wstring& line) { BindName(*m_value).WriteParamNotify(line); }

void RV3BoundSerializer<KVPressurePlate>::ReadParam(RV3ParamList& params) { BindName(*m_value).ReadParamNotify(params); }
