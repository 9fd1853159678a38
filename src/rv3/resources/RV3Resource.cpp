/*
 * Gives resources harmless defaults: no statistics text and nothing to free.
 */
#include "rv3/resources/RV3Resource.h"

RV3Resource::~RV3Resource() = default;

std::string RV3Resource::DescribeStats() const { return std::string(); }

int32_t RV3Resource::Release() { return 1; }
