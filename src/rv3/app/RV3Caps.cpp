/*
 * Fills the adapter list through a temporary Direct3D 9 object and prints it as text, with an
 * error line in its place while the list is unpopulated.
 */
#include "rv3/app/RV3Caps.h"

#include "platform/gfx9/Gfx9Ref.h"

void RV3Caps::Clear() {
    m_adapters.clear();
    m_populated = false;
    m_unavailable = false;
}

void RV3Caps::Populate() {
    gfx9::Ref<gfx9::Direct3D> direct3D(gfx9::Direct3DCreate9(gfx9::D3D_SDK_VERSION));
    if (!direct3D) {
        m_unavailable = true;
        return;
    }
    // Reached only once Direct3D exists, so a failed call leaves earlier records in place.
    Clear();
    const uint32_t count = direct3D->GetAdapterCount();
    m_adapters.reserve(count);
    for (uint32_t ordinal = 0; ordinal < count; ++ordinal) m_adapters.emplace_back(direct3D.Get(), ordinal);
    m_populated = true;
    m_unavailable = false;
}

std::ostream& operator<<(std::ostream& out, const RV3Caps& caps) {
    if (!caps.IsPopulated()) return out << "Error: RV3Caps was not populated.";
    out << "Graphics Adapters\n";
    for (const RV3AdapterCaps& adapter : caps.GetAdapters()) adapter.WriteTree(out);
    return out;
}
