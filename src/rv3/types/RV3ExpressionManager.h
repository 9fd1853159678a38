#pragma once
// Compiles expression texts into node chains and holds what variable paths
// are matched against: the table of scope and property names (each name's
// id is what a variable carries as its scope id) and the named resolvers
// that the scope Global reaches (Global.sound.duration.X asks the resolver
// registered as "sound" for duration.X).
//
// One manager serves the program: Initialize makes it the process-wide
// instance that evaluation consults. Compilation reports nothing: a token
// that is no operator or number becomes a variable, and errors show only
// when a chain is evaluated.
//
// Tokens are separated by bytes below "!" (blanks, control bytes, and every
// byte of 0x80 and above); "(" and ")" are dropped, so they group nothing; a
// double or single quote starts a stretch that runs to the same quote and
// may hold any byte.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rv3/types/RV3ExpressionNode.h"

class RV3App;
class RV3ExpressionVarResolver;

class RV3ExpressionManager {
public:
    // Scope and property ids: the entries of the name table.
    enum Scope : int32_t {
        App = 0, Game, Input, Scene, Parent, Aspect, Height, Width, PosX, PosY, PosZ,
        Angle, Name, Alpha, Disabled, Visible, Lit, Clicked, Pressed, OptionGroup, Text,
        TextWidth, TextHeight, Controls, Elements, Dialogs, Self, Params, Root, Vars, Global,
    };

    RV3ExpressionManager() = default;
    RV3ExpressionManager(const RV3ExpressionManager&) = delete;
    RV3ExpressionManager& operator=(const RV3ExpressionManager&) = delete;
    // Registered resolvers are not deleted; the process-wide instance is
    // cleared when it is this manager.
    ~RV3ExpressionManager();

    // Stores the owner, fills the name table and makes this manager the
    // process-wide instance. Always true.
    bool Initialize(RV3App* owner);
    // The manager of the last Initialize, or null. Compiled variables are
    // evaluated far from any owner, so the one manager is process-wide.
    static RV3ExpressionManager* Instance();
    // The application given to Initialize.
    RV3App* GetOwner() const { return m_owner; }

    // Registers resolver under name (exact, case-sensitive), replacing an
    // earlier one. The manager does not own it.
    void RegisterResolver(const std::string& name, RV3ExpressionVarResolver* resolver);
    // The resolver registered under name, or null.
    RV3ExpressionVarResolver* FindResolver(const std::string& name) const;
    // The id of the first table name equal to name ignoring ASCII case, or -1.
    int32_t LookupName(std::string_view name) const;

    // One node from one token: an operator (unless operandOnly), a number
    // (a token starting with a digit or "-"; with operandOnly, one starting
    // with "-"), or else a variable path. Null for an empty token.
    std::unique_ptr<RV3ExpressionNode> ParseExpression(std::string_view token, bool operandOnly = false) const;
    // Postfix text (width 2 /) to a chain in text order; null without tokens.
    std::unique_ptr<RV3ExpressionNode> CompileExpression(std::string_view text) const;
    // Infix text (width / 2) to a chain in postfix order, by operator code
    // as precedence; operators of equal code group from the right. Null
    // without tokens.
    std::unique_ptr<RV3ExpressionNode> ParseWordList(std::string_view text) const;

private:
    struct NameRecord {
        std::string name;
        int32_t     id;
    };

    std::unique_ptr<RV3ExpressionNode> ParseVariablePath(std::string_view token) const;

    RV3App*                                                    m_owner = nullptr;
    std::vector<NameRecord>                                    m_names;
    std::unordered_map<std::string, RV3ExpressionVarResolver*> m_resolvers;
};
