/*
 * Keeps the child list and its ownership consistent while windows are added, erased or destroyed.
 * EraseChild and the destructor both go through UnlinkChild, so removal does not delete a window
 * twice.
 */
#include "rv3/gui/RV3GUIWindowHierarchy.h"

#include <cstdlib>
#include <string>

#include "platform/DebugOutput.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

RV3GUIWindowHierarchy::~RV3GUIWindowHierarchy() {
    if (!m_children.empty()) {
        plat::DebugOutput(std::string("Programmer error: Window children must be cleared in the ancestor's destructor."));
        std::abort();
    }
    // A parent taken for coordinates only has no entry for this window, so the search then ends
    // without a change.
    if (!m_parent || !m_self) return;
    ChildList& siblings = m_parent->GetChildren();
    for (Position entry = siblings.begin(); entry != siblings.end(); ++entry) {
        if (entry->get() == m_self) {
            m_parent->UnlinkChild(entry);
            return;
        }
    }
}

// Changes the list only: the child's parent link, which its destructor uses to find the entry, is
// not set here.
RV3GUIWindowHierarchy::Position RV3GUIWindowHierarchy::InsertChild(Position position,
                                                                  std::unique_ptr<RV3EntityGUIWindow> child) {
    return m_children.insert(position, std::move(child));
}

RV3GUIWindowHierarchy::Position RV3GUIWindowHierarchy::EraseChild(Position position) {
    if (position == m_children.end()) return position;
    RV3EntityGUIWindow* child = position->get();
    const Position next = UnlinkChild(position);
    // Deleted only once out of the list, so that its destructor finds no entry of it to unlink.
    const std::unique_ptr<RV3EntityGUIWindow> removed(child);
    return next;
}

// Ownership is released before the erase, which would otherwise delete the window along with its
// entry.
RV3GUIWindowHierarchy::Position RV3GUIWindowHierarchy::UnlinkChild(Position position) {
    if (position == m_children.end()) return position;
    (void)position->release();
    return m_children.erase(position);
}
