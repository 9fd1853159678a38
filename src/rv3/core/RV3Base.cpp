#include "rv3/core/RV3Base.h"
