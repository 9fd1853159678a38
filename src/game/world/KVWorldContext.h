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
// game implements them all and registers itself for its application; an
// object the engine's entity manager makes from its type alone finds it by
// the application (Of), and without one (a tool's or a test's plain
// application) goes without.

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
    // The context registered for the application; null without an
    // application or without a registered context.
    static KVWorldContext* Of(const RV3App* app);
    // The process-wide registry behind Of, one context per application: a
    // session registers itself when it is made for an application and
    // withdraws as its destruction starts. A later registration for the same
    // application replaces the earlier, and withdrawing a context that was
    // replaced leaves its successor.
    static void Register(const RV3App* app, KVWorldContext* context);
    static void Withdraw(const RV3App* app, const KVWorldContext* context);

    // The roles.
    virtual KVWorldClock& Clock() = 0;
    virtual const KVWorldClock& Clock() const = 0;
    virtual KVWorldFactions& Factions() = 0;
    virtual const KVWorldFactions& Factions() const = 0;
    virtual KVWorldRules& Rules() = 0;
    virtual const KVWorldRules& Rules() const = 0;
    virtual KVWorldGround& Ground() = 0;
    virtual const KVWorldGround& Ground() const = 0;
    virtual KVWorldObjects& Objects() = 0;
    virtual const KVWorldObjects& Objects() const = 0;
    virtual KVWorldLists& Lists() = 0;
    virtual const KVWorldLists& Lists() const = 0;
    virtual KVWorldSelection& Selection() = 0;
    virtual const KVWorldSelection& Selection() const = 0;
    virtual KVWorldMessages& Messages() = 0;
    virtual const KVWorldMessages& Messages() const = 0;
    virtual KVWorldDrawing& Drawing() = 0;
    virtual const KVWorldDrawing& Drawing() const = 0;

protected:
    KVWorldContext() = default;
    KVWorldContext(const KVWorldContext&) = delete;
    KVWorldContext& operator=(const KVWorldContext&) = delete;
    virtual ~KVWorldContext() = default;
};
