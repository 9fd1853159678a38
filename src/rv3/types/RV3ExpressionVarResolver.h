#pragma once
// The owner of expression variables: entities, interface windows, the
// settings, the sound manager and shader parameters each answer the variable
// paths they know.

#include <cstdint>

class RV3ExpressionVar;

class RV3ExpressionVarResolver {
public:
    virtual ~RV3ExpressionVarResolver();

    // Answers the variable path var. With write false, converts the
    // variable's current value to kind (an RV3ValueKind, through
    // ParseTypedXMLValue) into the storage at value; with write true,
    // assigns the variable from the value of that kind at value. True when
    // the resolver knows the variable; read-only resolvers answer false to
    // every write. Expressions only ever read, as float.
    virtual bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) = 0;

protected:
    RV3ExpressionVarResolver() = default;
    RV3ExpressionVarResolver(const RV3ExpressionVarResolver&) = default;
    RV3ExpressionVarResolver& operator=(const RV3ExpressionVarResolver&) = default;
};
