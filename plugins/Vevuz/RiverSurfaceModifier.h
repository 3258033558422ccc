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
//
// The river calls its modifiers at fixed points. `PrepareRiverMesh` runs validity, the grid (enough
// for a wire view), the area lines, `do_apply` of the enabled `RiverSurfaceModifier`s in list order
// (a surf, "SurfOnRiverSurface", is put first and only once), the normals, `collect_perturbations`
// of every set, the ripples laid into the mesh when they are shown there, and the normals again;
// only then is `mesh_changed` cleared. `post_draw` of every modifier, enabled or not, is the
// river's `post_draw`, for the drawing to call after a drawing that was not cancelled; `rescale`
// reaches the sets and the modifiers; a command on a shore raises every modifier's
// `river_mesh_changed`.
//
// A modifier raises the river's `mesh_changed` when its area or multiplier really changes and when
// the outline of its own area changes (area call-back 10); with an owner that is no river its
// setters do nothing. The sets collect in the rendering hook, on the thread that starts the
// rendering and before any strip: from chosen scene objects (the cut of each object's box with the
// water plane at the first frames in which it reaches the water, a mesh counting only with a vertex
// below -1e-12; a river without a landscape has no land above the water) or from supplied items,
// which collection leaves alone.
//
// Every collection seeds the thread's generator with the river's `random_seed` first, so the waves'
// phases are the same from frame to frame and from rendering to rendering. `add_wave` and the
// kinds' contributions only read the set and its items, so the strips' threads may evaluate them at
// once. Circular waves whose phase speed is below 1e-12 give nothing (their delay divides by it);
// stretched sources that cannot be placed inside the cut polygon in 1000 tries go to its centre.
//
// From the river's areas a set collects through `SceneIteratorRenderer`, a renderer that rasterises
// nothing: the gardens of the landscape's area of the river and of every area of the river draw
// their objects into it as boxes (render type 0), and each box that cuts the water inside the
// channel becomes an item.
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
