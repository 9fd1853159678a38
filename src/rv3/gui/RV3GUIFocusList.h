#pragma once
// A window's children in most-recently-focused order, each at most once; the
// front is the window's focused child. It holds plain pointers and owns
// nothing: the window takes a child out before the child is deleted.

#include <algorithm>
#include <list>

class RV3EntityGUIWindow;

class RV3GUIFocusList {
public:
    // The focused child, or null.
    RV3EntityGUIWindow* Front() const { return m_windows.empty() ? nullptr : m_windows.front(); }
    bool Empty() const { return m_windows.empty(); }
    void PopFront() {
        if (!m_windows.empty()) m_windows.pop_front();
    }
    // Takes the window out when it is in the list.
    void Remove(const RV3EntityGUIWindow* window) {
        m_windows.remove_if([window](const RV3EntityGUIWindow* entry) { return entry == window; });
    }
    // Puts the window at the front, taking an earlier entry of it out first.
    void MoveToFront(RV3EntityGUIWindow* window) {
        Remove(window);
        m_windows.push_front(window);
    }
    bool Contains(const RV3EntityGUIWindow* window) const {
        return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
    }
    void Clear() { m_windows.clear(); }

private:
    std::list<RV3EntityGUIWindow*> m_windows;
};
