/*
 * Defines the virtual destructor through which binders are deleted as this base.
 */
#include "rv3/types/RV3PropertySerializerABC.h"

RV3PropertySerializerABC::~RV3PropertySerializerABC() = default;
