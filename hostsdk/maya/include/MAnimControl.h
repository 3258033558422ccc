// MAnimControl: Maya's playback range and current time.
#pragma once

#include "hostsdk/maya/include/MStatus.h"
#include "hostsdk/maya/include/MTime.h"

class MAnimControl
{
public:
    static MTime minTime();
    static MTime maxTime();
    static MTime currentTime();
    static MStatus setCurrentTime(const MTime& time);
    static MStatus setMinMaxTime(const MTime& min, const MTime& max);
};
