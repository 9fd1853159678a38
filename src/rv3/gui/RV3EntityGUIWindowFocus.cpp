#include <vector>

#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

// The windows from top down the focused-child links to the leaf. Taken
// before anyone is told, so that a notified window that changes the focus
// does not change who else is told.
std::vector<RV3EntityGUIWindow*> FocusChainDown(RV3EntityGUIWindow* top) {
    std::vector<RV3EntityGUIWindow*> chain;
    for (RV3EntityGUIWindow* window = top; window; window = window->GetFocusedChild()) chain.push_back(window);
    return chain;
}

}  // namespace

void RV3EntityGUIWindow::SetFocus() {
    if (IsOnFocusPath()) return;
    RV3EntityGUIWindow* current = this;
    RV3EntityGUIWindow* old = nullptr;
    while (RV3EntityGUIWindow* parent = current->GetParent()) {
        old = parent->IsOnFocusPath() ? parent->GetFocusedChild() : nullptr;
        parent->SetFocusedChild(current);
        if (old) break;
        current = parent;
    }
    if (old) old->ClearFocusBelow();
    current->NotifyFocusDown();
}

void RV3EntityGUIWindow::ClearFocus() {
    if (!IsOnFocusPath()) return;
    if (RV3EntityGUIWindow* focused = GetFocusedChild()) focused->ClearFocusBelow();
    m_focus.Clear();
}

void RV3EntityGUIWindow::FocusInParent() {
    RV3EntityGUIWindow* parent = GetParent();
    if (!parent || parent->GetFocusedChild() == this) return;
    RV3EntityGUIWindow* old = parent->IsOnFocusPath() ? parent->GetFocusedChild() : nullptr;
    parent->SetFocusedChild(this);
    if (!old) return;
    old->ClearFocusBelow();
    NotifyFocusDown();
}

void RV3EntityGUIWindow::RemoveFromFocus() {
    RV3EntityGUIWindow* parent = GetParent();
    if (!parent) return;
    if (parent->GetFocusedChild() != this) {
        parent->m_focus.Remove(this);
        return;
    }
    parent->m_focus.PopFront();
    if (!parent->m_focus.Empty() && parent->IsOnFocusPath()) parent->GetFocusedChild()->NotifyFocusDown();
}

bool RV3EntityGUIWindow::IsOnFocusPath() const {
    for (const RV3EntityGUIWindow* window = this; window->GetParent(); window = window->GetParent())
        if (window->GetParent()->GetFocusedChild() != window) return false;
    return true;
}

RV3EntityGUIWindow* RV3EntityGUIWindow::GetFocusLeaf() {
    RV3EntityGUIWindow* leaf = this;
    while (RV3EntityGUIWindow* next = leaf->GetFocusedChild()) leaf = next;
    return leaf;
}

RV3EntityGUIWindow* RV3EntityGUIWindow::FindFocusJoin() {
    // The highest broken link decides: the join lies just above it.
    RV3EntityGUIWindow* join = this;
    for (RV3EntityGUIWindow* window = this; window->GetParent(); window = window->GetParent())
        if (window->GetParent()->GetFocusedChild() != window) join = window->GetParent();
    return join;
}

void RV3EntityGUIWindow::ClearFocusBelow() {
    std::vector<RV3EntityGUIWindow*> chain = FocusChainDown(this);
    for (auto window = chain.rbegin(); window != chain.rend(); ++window) (*window)->SetFocused(false);
}

void RV3EntityGUIWindow::NotifyFocusDown() {
    for (RV3EntityGUIWindow* window : FocusChainDown(this)) window->SetFocused(true);
}

void RV3EntityGUIWindow::SetFocusedChild(RV3EntityGUIWindow* child) { m_focus.MoveToFront(child); }

bool RV3EntityGUIWindow::IsBlockedByModal() {
    for (RV3EntityGUIWindow* window = FindFocusJoin()->GetFocusedChild(); window; window = window->GetFocusedChild())
        if (window->m_modal) return true;
    return false;
}
