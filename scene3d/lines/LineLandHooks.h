// What a skeleton line asks of the terrain, a room above the lines: its
// landscape modificator (made, found, its influence) and which objects are
// height fields. The terrain installs its answers when the library loads;
// until then a line has no modificator and no object counts as land.
#pragma once

#include "base/InstalledHook.h"
#include "scene3d/module/Forward.h"

class LineLandHooks : public GInstalledHook<LineLandHooks>
{
public:
    /// Attaches a new modificator of skeleton lines to the line; with
    /// setInfluence its influence is set to influence.
    virtual void attach_modificator(ProjectableBrokenLine3D& line, bool setInfluence,
                                    int influence) = 0;
    virtual bool has_modificator(ProjectableBrokenLine3D& line) = 0;
    /// The influence of the line's modificator; 0 without one.
    virtual int influence(ProjectableBrokenLine3D& line) = 0;
    /// Sets it when the line has a modificator.
    virtual void influence(ProjectableBrokenLine3D& line, int on) = 0;
    /// A height field (a land a line may leave out).
    virtual bool is_land(const G3D_Object* object) = 0;

protected:
    ~LineLandHooks() = default;
};
