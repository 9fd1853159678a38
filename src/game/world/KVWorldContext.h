#pragma once
// What world objects, world patches and the kinds of commandable objects need
// of the session they live in, declared here so that the world never names
// the session's class. It is the one place that hands out the session's
// roles, and nothing more: each role is an interface of its own, in a header
// of its own, that this header only names, so a caller reaches the session
// through the role it asks for and sees the members of the roles it includes
// alone. The roles are the clocks (KVWorldClock), the factions
// (KVWorldFactions), the tuning and the state of play (KVWorldRules), the
// ground and its regions (KVWorldGround), the objects by ID and name
// (KVWorldObjects), the lists that own the objects made during play
// (KVWorldLists), the selection (KVWorldSelection), the news for the player
// (KVWorldMessages) and the drawing resources (KVWorldDrawing). The session's
// game implements them all and registers itself for its application, as a
// tool or a test registers a stand-in; what is made knowing only its
// application (an object the engine's entity manager makes from its type, a
// patch, a faction, a tag) takes the application's link as it is made
// (LinkOf), as the engine's classes take their hosts, and without a
// registration goes without. Besides the roles it keeps one table of its own,
// the facts the AI reads of every brigade (KVBrigadeFacts), which the
// brigades write as they change.

#include "game/world/KVBrigadeFacts.h"
#include "game/world/KVWorldLink.h"

class RV3App;
class KVWorldClock;
class KVWorldFactions;
class KVWorldRules;
class KVWorldGround;
class KVWorldObjects;
class KVWorldLists;
class KVWorldSelection;
class KVWorldMessages;
class KVWorldDrawing;

class KVWorldContext {
public:
    // The context registered for the application now; null without an
    // application or without a registered context.
    static KVWorldContext* Of(const RV3App* app);
    // The application's link, made on the first call and kept for the
    // process; without an application, a link that never leads anywhere.
    static const KVWorldLink& LinkOf(const RV3App* app);
    // The process-wide registry behind the links, one context per
    // application: a session registers itself when it is made for an
    // application and withdraws as its destruction starts. A later
    // registration for the same application replaces the earlier, and
    // withdrawing a context that was replaced leaves its successor.
    static void Register(const RV3App* app, KVWorldContext* context);
    static void Withdraw(const RV3App* app, const KVWorldContext* context);

    // The roles. Each is where the session said it is when it was made: a world object reaches
    // a role many times a frame, so finding one is a load, not a call.
    KVWorldClock& Clock() { return *m_roles.clock; }
    const KVWorldClock& Clock() const { return *m_roles.clock; }
    KVWorldFactions& Factions() { return *m_roles.factions; }
    const KVWorldFactions& Factions() const { return *m_roles.factions; }
    KVWorldRules& Rules() { return *m_roles.rules; }
    const KVWorldRules& Rules() const { return *m_roles.rules; }
    KVWorldGround& Ground() { return *m_roles.ground; }
    const KVWorldGround& Ground() const { return *m_roles.ground; }
    KVWorldObjects& Objects() { return *m_roles.objects; }
    const KVWorldObjects& Objects() const { return *m_roles.objects; }
    KVWorldLists& Lists() { return *m_roles.lists; }
    const KVWorldLists& Lists() const { return *m_roles.lists; }
    KVWorldSelection& Selection() { return *m_roles.selection; }
    const KVWorldSelection& Selection() const { return *m_roles.selection; }
    KVWorldMessages& Messages() { return *m_roles.messages; }
    const KVWorldMessages& Messages() const { return *m_roles.messages; }
    KVWorldDrawing& Drawing() { return *m_roles.drawing; }
    const KVWorldDrawing& Drawing() const { return *m_roles.drawing; }
    // What the AI reads of every brigade of the world, by the slot each brigade holds; the world
    // keeps it so that it lasts as long as the brigades that write it.
    KVBrigadeFacts& BrigadeFacts() { return m_brigadeFacts; }
    const KVBrigadeFacts& BrigadeFacts() const { return m_brigadeFacts; }

protected:
    // Where the session implements each role; none is null.
    struct Roles {
        KVWorldClock*     clock;
        KVWorldFactions*  factions;
        KVWorldRules*     rules;
        KVWorldGround*    ground;
        KVWorldObjects*   objects;
        KVWorldLists*     lists;
        KVWorldSelection* selection;
        KVWorldMessages*  messages;
        KVWorldDrawing*   drawing;
    };
    explicit KVWorldContext(const Roles& roles) : m_roles(roles) {}
    KVWorldContext(const KVWorldContext&) = delete;
    KVWorldContext& operator=(const KVWorldContext&) = delete;
    virtual ~KVWorldContext() = default;

private:
    Roles          m_roles;
    KVBrigadeFacts m_brigadeFacts;
};
