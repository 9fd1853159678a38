/*
 * Collects callbacks for a plate name on a placeholder and hands clones of them to the real plate
 * once it exists. m_bound also decides ownership: the handle deletes its plate only while unbound.
 */
#include "game/nav/KVPressurePlateHandle.h"

#include <memory>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

void CloneCallbacks(KVPressurePlate& from, KVPressurePlate& to) {
    for (KVPressurePlateCallback& callback : from.Callbacks()) to.AddCallback(callback.Clone(to));
}

}  // namespace

KVPressurePlateHandle::KVPressurePlateHandle() : m_plate(new KVPressurePlate()) {}

KVPressurePlateHandle::KVPressurePlateHandle(const KVPressurePlateHandle& other) : m_bound(other.m_bound) {
    if (m_bound) {
        m_plate = other.m_plate;
        return;
    }
    // Held by a unique_ptr because a throwing Clone would skip this handle's destructor.
    auto placeholder = std::make_unique<KVPressurePlate>();
    CloneCallbacks(*other.m_plate, *placeholder);
    m_plate = placeholder.release();
}

KVPressurePlateHandle::~KVPressurePlateHandle() {
    if (!m_bound) delete m_plate;
}

// Refusing before the clones are made keeps a refused plate free of callbacks that belong to the
// plate already bound.
void KVPressurePlateHandle::Bind(KVPressurePlate* plate) {
    if (m_bound)
        RV3_THROW(RV3Exception,
                  std::string("Rebinding a pressure plate more than once.  This is probably an error in a script."),
                  "KVPressurePlateManager");
    // Cloning comes before the delete, as the originals die with the placeholder; if a Clone
    // throws, the handle is still unbound and keeps them.
    CloneCallbacks(*m_plate, *plate);
    delete m_plate;
    m_plate = plate;
    m_bound = true;
}
