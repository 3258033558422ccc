// The behaviour that makes a surface area-editable: it owns the surface's
// areas, the picture of the chart the area editor paints on (the area map,
// in one of seven display modes), the markers drawn on it and the object a
// preview shows, and answers the area query (kind 1024, code 23326) with
// itself. An owner carries one at most.
//
// `AreaEditBehaviour` (version 11) owns a surface's `AreaCollection`, its area map (257 x 257 until
// a display mode or a picture file replaces it; `get_map(true)` makes it anew), an `AE_MapMarker`
// whose crosses are drawn in exclusive-or (drawing twice restores the map) and the previewer of the
// preview window; attaching one to an object drops the object's earlier one, and the area query
// (kind 1024, code 23326) finds it. Stored map types beyond the seven modes are refused.
#pragma once

#include "base/GFile.h"
#include "base/GObject.h"
#include "base/Geometry.h"
#include "gui/responders/GBehaviour.h"
#include "scene3d/module/Forward.h"

#include <memory>

class PixelMap;
class Vector3D;

class AreaEditBehaviour : public GBehaviour
{
public:
    enum : unsigned long
    {
        kAreaQueryKind = 1024,
        kAreaQueryCode = 23326,
    };
    /// The area editor's display modes of the map.
    enum MapType : unsigned char
    {
        HeightMap = 0,
        SkeletonLineMap = 1,
        WireframeMap = 2,
        FlatMap = 3,
        GouraudMap = 4,
        PhongMap = 5,
        GreyMap = 6,
        MapTypeCount = 7,
    };

    /// With an empty collection of its own.
    AreaEditBehaviour();
    /// Takes the collection (owned from then on).
    AreaEditBehaviour(AreaCollection* areas, unsigned char constructFlag);
    ~AreaEditBehaviour() override;
    AreaEditBehaviour(const AreaEditBehaviour&) = delete;
    AreaEditBehaviour& operator=(const AreaEditBehaviour&) = delete;

    AreaCollection* get_areas() const { return m_areas; }
    /// While a rendering lasts the behaviour answers `areas` (another
    /// owner's) in place of its own, which it keeps, still writes and
    /// still deletes; null gives its own back.
    void lend_areas(AreaCollection* areas);
    bool areas_lent() const { return m_ownAreas != nullptr; }
    bool get_mesh_invisible() const { return m_meshInvisible; }
    void set_mesh_invisible(bool on) { m_meshInvisible = on; }
    unsigned char get_construct_flag() const { return m_constructFlag; }

    /// The map (owned here), made for the map type when there is none;
    /// with rebuild it is made anew.
    PixelMap* get_map(bool rebuild);
    /// No map and no map file afterwards.
    void delete_map();
    /// With a map, the picture save dialog ("Save area map") writes it, and
    /// the file chosen becomes the map file; false without a map, after
    /// Cancel or when it cannot be written.
    bool save_area_map();
    /// The picture load dialog ("Load area map"): the picture chosen
    /// becomes the map and its file the map file; Cancel or a file no
    /// reader takes changes nothing.
    bool load_area_map();
    MapType get_map_type() const { return m_mapType; }
    /// A new type drops the map; only over a parametric mesh.
    void set_map_type(MapType type);
    const GFile& get_map_file() const { return m_mapFile; }
    AE_MapMarker* get_marker() const { return m_marker.get(); }
    /// The object the preview window shows; owned here, null until the
    /// first preview and once the preview window's scene took it down.
    AreaPreviewer* get_previewer() const;
    /// Shows where the contents applies in the region: the preview window
    /// of the previewer linked to them, brought to the top when it lives,
    /// else made anew (321 x 241, looking down from (256, 256, 256)).
    /// Null when no previewer or window can be made.
    GObject* preview(Polyangle* region, Contents* contents);
    /// The preview window; null once it is gone.
    GObject* get_preview_window() const { return m_previewWindow.get(); }
    /// The previewer linked to the areas, the region and the contents:
    /// the kept one, else a new one (make_preview_object); null when none
    /// can be made.
    AreaPreviewer* prepare_previewer(Polyangle* region, Contents* contents);
    /// A new previewer of the owner; none here.
    virtual AreaPreviewer* make_preview_object(Polyangle* region, Contents* contents);

    /// Without an owner (0, 1); else the lowest z of the owner's box and
    /// the box's height above it.
    void get_mesh_height_range(float& low, float& high) const;
    /// The map pixel under an object's centre; the caller deletes it. Null
    /// without a map.
    GPoint* make_object_pos(G3D_Object* object);

    void handle_event(GEvent& event) override;
    /// One area-edit behaviour per owner: attaching drops an earlier one.
    void attaching_to_object(GResponder* responder, unsigned char attach) override;
    /// The collection's chart: the unit square here.
    virtual void adjust_chart();
    /// A new map of the type: 257 x 257 of colour (20, 20, 40) here.
    virtual PixelMap* make_map(MapType type);
    /// The chart coordinates of a point of the owner; (0, 0) here.
    virtual void transform_to_local(const Vector3D& point, float& u, float& v);

    /// Version 11: the behaviour, the areas, the previewer, the construct
    /// flag, the map type, the map file, the invisibility flag.
    void write(opstream& os) override;
    /// Versions 1 to 11; a damaged record leaves the behaviour as it was.
    void read(ipstream& is) override;

    /// The area-edit behaviour of a responder (asked by the area query),
    /// null when it has none.
    static AreaEditBehaviour* Of(GResponder* responder);
    /// Makes a renderable mesh area-editable: a material contents holding
    /// its material, the mesh shader, a first area over the whole chart,
    /// a forest and a line on the mesh around the area. Nothing for other
    /// objects or a mesh that is area-editable already. Filled in by the
    /// meshes, which know these objects.
    static void convert_into_areaeditable(RenderableObject* object);
    static void (*ConvertIntoAreaEditable)(RenderableObject* object);

    G_DECLARE_META()

protected:
    /// Deletes the previewer held (taking it out of the preview window's
    /// scene first) and holds this one.
    void set_previewer(AreaPreviewer* previewer);

private:
    GObject* make_preview_window(const GRect& rect, Polyangle* region, Contents* contents);

    AreaCollection* m_areas;
    // The behaviour's own collection while another's is lent to it.
    AreaCollection* m_ownAreas = nullptr;
    std::unique_ptr<AE_MapMarker> m_marker;
    AreaPreviewer* m_previewer = nullptr;
    // Null once the previewer is deleted elsewhere (by the preview window's
    // scene, when the user closed the window).
    GPointer m_previewerAlive;
    GPointer m_previewWindow;
    unsigned char m_constructFlag = 1;
    bool m_meshInvisible = false;
    PixelMap* m_map = nullptr;
    MapType m_mapType = HeightMap;
    GFile m_mapFile;
};
