#pragma once
// Where the objects made for one application find the session that lives for
// it. The registry of world contexts keeps one link per application for as
// long as the process runs and points it at the context registered for the
// application, or at none; an object takes its application's link as it is
// made and reads the context through it, so it sees the session that stands
// now (none once that session has begun to go) without a search, and a link
// outlives every object that holds it.

class KVWorldContext;

class KVWorldLink {
public:
    KVWorldLink() = default;
    KVWorldLink(const KVWorldLink&) = delete;
    KVWorldLink& operator=(const KVWorldLink&) = delete;

    // The context registered for the link's application now; null for none.
    KVWorldContext* Get() const { return m_context; }

private:
    friend class KVWorldContext;

    KVWorldContext* m_context = nullptr;  // not owned
};
