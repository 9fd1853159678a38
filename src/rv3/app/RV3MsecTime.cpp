#include "rv3/app/RV3MsecTime.h"

#include "platform/Clock.h"

RV3MsecTime RV3MsecTime::Now() { return RV3MsecTime(plat::MsecNow()); }
