// MPxNode: the base of the node classes a plug-in registers.
#pragma once

#include "hostsdk/maya/include/MStatus.h"

class MPxNode
{
public:
    enum Type
    {
        kDependNode = 0,
    };
    virtual ~MPxNode() = default;
};
