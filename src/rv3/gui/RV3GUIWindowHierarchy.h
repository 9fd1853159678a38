#pragma once
// The tree links of an interface window: its parent (not owned) and its
// children, which it owns, front first (the front is drawn first, at the
// bottom). Every change of the child list goes through the three virtual
// operations, so a subclass sees each one.
//
// Whoever empties the list must do it before this part is destroyed: the
// window's own destructor removes its children, and a hierarchy still
// holding any at its destruction is a programming error that ends the
// program (a destructor cannot raise).

#include <list>
#include <memory>

class RV3EntityGUIWindow;

class RV3GUIWindowHierarchy {
public:
    using ChildList = std::list<std::unique_ptr<RV3EntityGUIWindow>>;
    using Position  = ChildList::iterator;

    // The links of the window self (null for a hierarchy that is no window).
    explicit RV3GUIWindowHierarchy(RV3EntityGUIWindow* self) : m_self(self) {}
    RV3GUIWindowHierarchy(const RV3GUIWindowHierarchy&) = delete;
    RV3GUIWindowHierarchy& operator=(const RV3GUIWindowHierarchy&) = delete;

    // Takes the child and inserts it before position (the end appends); the new entry's position.
    virtual Position InsertChild(Position position, std::unique_ptr<RV3EntityGUIWindow> child);
    // Unlinks the entry through UnlinkChild, then deletes its window; the position that followed.
    virtual Position EraseChild(Position position);
    // Takes the entry out of the list without deleting its window; the position that followed.
    // The end position is never removed.
    virtual Position UnlinkChild(Position position);

    RV3EntityGUIWindow* GetParent() const { return m_parent; }
    ChildList& GetChildren() { return m_children; }
    const ChildList& GetChildren() const { return m_children; }

protected:
    // The cursor's sprite windows take the cursor window as their parent for
    // coordinates only: the cursor manager thinks and draws them itself.
    friend class RV3CursorManager;
    // A text input's page takes the input's parent the same way: the input thinks and draws it.
    friend class RV3EntityGUIInput;

    // Aborts with a message on the debug output when children are left;
    // otherwise takes this window out of its parent's list without deleting it again.
    virtual ~RV3GUIWindowHierarchy();

    void SetParent(RV3EntityGUIWindow* parent) { m_parent = parent; }

private:
    RV3EntityGUIWindow* m_self;              // not owned: the window these links belong to
    RV3EntityGUIWindow* m_parent = nullptr;  // not owned
    ChildList           m_children;
};
