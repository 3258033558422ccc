// Maya's playback range and current time.
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/src/MayaHost.h"

using mayasim::Host;

// Reads and sets the playback range and current time held by the current host, which is looked up
// anew on each call. With no host, the getters answer time 1 and the setters fail.
MTime MAnimControl::minTime()
{
    Host* host = Host::current();
    return host ? host->playback().min : MTime(1);
}

MTime MAnimControl::maxTime()
{
    Host* host = Host::current();
    return host ? host->playback().max : MTime(1);
}

MTime MAnimControl::currentTime()
{
    Host* host = Host::current();
    return host ? host->playback().current : MTime(1);
}

MStatus MAnimControl::setCurrentTime(const MTime& time)
{
    Host* host = Host::current();
    if (!host)
        return MStatus::kFailure;
    host->setCurrentTime(time);
    return MStatus::kSuccess;
}

MStatus MAnimControl::setMinMaxTime(const MTime& min, const MTime& max)
{
    Host* host = Host::current();
    // Checked before either bound is written, so a refused range leaves the old one whole. Equal
    // bounds pass: 5 to 5 is accepted, 10 to 5 is not.
    if (!host || max < min)
        return MStatus::kFailure;
    host->playback().min = min;
    host->playback().max = max;
    return MStatus::kSuccess;
}
