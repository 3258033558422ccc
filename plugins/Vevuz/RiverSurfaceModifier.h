// RiverSurfaceModifier: the base of the modifiers that change a river's
// mesh after the river has built it (the surf, the wake of a boat, the
// cascades of other plug-ins). It keeps the river it works on, an area of
// the river's mesh its work is confined to (none: the whole mesh), a mesh
// multiplier and a mark the river raises when its mesh or shores changed.
//
// The river calls its modifiers at fixed points: do_apply of the enabled
// ones in list order after the grid and its areas are rebuilt and before
// the normals; post_draw of all of them after a software drawing that was
// not cancelled; rescale when the time scale changes.
//
// Its record: byte 0, the ExternalObjectModifier part, a reference to the
// area, the 32-bit multiplier.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "scene3d/ExternalObjectModifier.h"

class Area;
class GRenderer;
class RiverSurface;

class RiverSurfaceModifier : public ExternalObjectModifier
{
public:
    RiverSurfaceModifier();
    RiverSurfaceModifier(const RiverSurfaceModifier& other);
    ~RiverSurfaceModifier() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    /// Changes the river's mesh; nothing here.
    virtual void do_apply() {}
    /// Whether the modifier can work; always here.
    virtual int valid() { return 1; }
    /// The time scale changed by factor; nothing here.
    virtual void rescale(double factor) {}
    /// Whether the modifier may share a river with other; always here.
    virtual bool can_coexist(RiverSurfaceModifier* other) { return true; }
    /// Links area (null: the whole mesh) and marks the owner river's mesh
    /// changed; nothing for the current area or an owner that is no river.
    virtual void set_area(Area* area);
    /// Draws after the river's mesh; nothing here.
    virtual void post_draw(GRenderer* renderer) {}

    Area* get_area() const { return m_area.get(); }
    int get_mesh_factor() const { return m_meshFactor; }
    /// Stores n and marks the owner river's mesh changed; nothing for the
    /// current multiplier or an owner that is no river.
    void set_mesh_factor(int n);
    RiverSurface* get_river() const;
    bool get_river_mesh_changed() const { return m_riverMeshChanged; }
    void set_river_mesh_changed() { m_riverMeshChanged = true; }

    G_DECLARE_META()

protected:
    /// Set by the derived classes when they are attached to a river.
    void set_river(RiverSurface* river);
    /// Cleared by the derived classes once their data follows the mesh.
    void clear_river_mesh_changed() { m_riverMeshChanged = false; }
    /// The owner when it is a river, else null.
    RiverSurface* owner_river() const;

private:
    static void AreaChanged(GCallBackReason reason, void* info, void* data);

    TGPointer<Area> m_area;
    TGPointer<RiverSurface> m_river;
    int32_t m_meshFactor = 1;
    bool m_riverMeshChanged = true;
};
