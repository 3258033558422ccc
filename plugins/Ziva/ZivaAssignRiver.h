// The rain's pair of the river binding (see the waterfall plug-in's
// RiverAssignment.h): ZivaAssignRiverCommand binds through the rain's own
// river assignment, ZivaAssignRiverContext builds it.
#pragma once

#include "plugins/Cataract/RiverAssignment.h"

class ZivaAssignRiverCommand : public RiverAssignCommand
{
public:
    RiverSurface* river_of(GObject* object) const override;
    APP_ACTION_FRAME()

protected:
    bool bind(GObject* object, RiverSurface* river) override;
};

class ZivaAssignRiverContext : public RiverAssignContext
{
public:
    GString getDefaultContext() const override { return GString("ZivaAssignRiverContext"); }
    APP_ACTION_FRAME()

protected:
    RiverAssignCommand* new_command() const override { return new ZivaAssignRiverCommand; }
};
