/*
 * Defines the virtual destructor that lets resolvers be deleted through this base.
 */
#include "rv3/types/RV3ExpressionVarResolver.h"

RV3ExpressionVarResolver::~RV3ExpressionVarResolver() = default;
