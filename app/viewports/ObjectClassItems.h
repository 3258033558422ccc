// The selector items of particular object classes, each registered for its
// class when the library loads (the nearest registered class decides): how
// renderable objects and meshes tell their shaders of attach and detach,
// how cameras, lights and view targets are shown, picked, selected and
// deleted together, which axes each may be moved, scaled and turned along,
// and what the scene object, the sky and library objects allow. Plug-ins
// derive their own items from these.
//
// The items are registered for their classes when the library loads. Renderable objects and meshes
// (and terrain) tell their shaders (a mesh: the materials of its areas' texture contents) of attach
// and detach, in order, until one takes it, and then have every switched-on light's shadow maps
// that do not leave the object out made again.
//
// Cameras (blue, two further unpickable parts) and uniform lights (yellow) are selected and deleted
// with their targets (red, in the selection group of what they serve) and may only be moved (a
// volume light also scaled uniformly, fixed when the item gets its light); a deleted camera lets
// its attached view port and its own window go and undo attaches and opens them again; a deleted
// light goes off and releases its shadow maps' view ports, and undo switches it back as it was.
// Broken lines take the hue of the first draw after seeding the math library's recurrence with
// count × 150299 + 250200, on a state of the item (`Math::RandomStep`), so the thread's generator
// is left alone.
//
// The scene object is invisible to the selection, neither deleted nor duplicated, and selecting it
// selects nothing else; the sky with clouds (`G3DObjectMRSelectorItem`, whose masks the sky's items
// set) and the scene may not be moved, scaled or turned; library objects (`ODB_Mediator`) have no
// colours. Water surfaces have their item (`WaterSurfaceSelectorItem`: colour (100, 100, 255), in
// the water objects' selection group); the item of vista points is bound to `TessinVistaPoint`;
// plants (`PlantSelectorItem`) tell their materials, in table order, of attach and detach.
#pragma once

#include "app/viewports/SelectorItems.h"
#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

/// Tells the object's shaders of attach and detach; see ShaderWalk.
class RenderableObjectSelectorItem : public G3DObjectSelectorItem
{
public:
    RenderableObjectSelectorItem();
    ~RenderableObjectSelectorItem() override;
    G_DECLARE_META()

protected:
    bool attach() override;
    bool detach() override;
};

/// Tells the materials of the texture contents of the mesh's areas.
class RenderableMeshSelectorItem : public G3DObjectSelectorItem
{
public:
    RenderableMeshSelectorItem();
    ~RenderableMeshSelectorItem() override;
    G_DECLARE_META()

protected:
    bool attach() override;
    bool detach() override;
};

/// Tells the plant's materials, in table order (empty entries skipped).
class PlantSelectorItem : public G3DObjectSelectorItem
{
public:
    PlantSelectorItem();
    ~PlantSelectorItem() override;
    G_DECLARE_META()

protected:
    bool attach() override;
    bool detach() override;
};

/// Terrain: one of the selectable geometry.
class ZMatrixSelectorItem : public RenderableMeshSelectorItem
{
public:
    ZMatrixSelectorItem();
    ~ZMatrixSelectorItem() override;
    bool accept_selectable_group(const GMetaClass* group) override;
    /// The landscape's entries: skin, smoothing, a new area, the global
    /// texture.
    bool modify_menu(GEnhancedMenu* menu) override;
    G_DECLARE_META()
};

/// Water surfaces: light blue, one of the selectable water objects. Made
/// for the water surfaces' class when it lands.
class WaterSurfaceSelectorItem : public RenderableMeshSelectorItem
{
public:
    WaterSurfaceSelectorItem();
    ~WaterSurfaceSelectorItem() override;
    RGB_Color get_default_color() override;
    bool accept_selectable_group(const GMetaClass* group) override;
    G_DECLARE_META()
};

class G3DObjectNoDrawSelectorItem : public G3DObjectSelectorItem
{
public:
    G3DObjectNoDrawSelectorItem();
    ~G3DObjectNoDrawSelectorItem() override;
    G_DECLARE_META()
};

/// The scene object: invisible to the selection, never deleted or
/// duplicated, never moved; selecting it selects none of its objects.
class G3DSceneSelectorItem : public G3DObjectNoDrawSelectorItem
{
public:
    G3DSceneSelectorItem();
    ~G3DSceneSelectorItem() override;
    void set_selection(bool selected) override;
    bool isVisible() override { return false; }
    bool isEnableDelete() override { return false; }
    bool isEnableDuplicate() override { return false; }
    G_DECLARE_META()
};

/// The sky with clouds: nothing can be moved, scaled or turned until the
/// masks are set (the sky plug-in's items set them).
class G3DObjectMRSelectorItem : public G3DObjectSelectorItem
{
public:
    G3DObjectMRSelectorItem();
    ~G3DObjectMRSelectorItem() override;
    virtual void setShiftRestrictions(short mask) { shift_restrictions = mask; }
    virtual void setScaleRestrictions(short mask) { scale_restrictions = mask; }
    virtual void setRotateRestrictions(short mask) { rotate_restrictions = mask; }
    G_DECLARE_META()
};

/// Broken lines: a colour of their own from the number of lines in the
/// scene; one of the selectable skeletons.
class ProjectableBrokenLine3DSelectorItem : public G3DObjectSelectorItem
{
public:
    ProjectableBrokenLine3DSelectorItem();
    ~ProjectableBrokenLine3DSelectorItem() override;
    /// Hue 255 times the first draw of the item generator seeded with
    /// count × 150299 + 250200 (count: broken lines in the scene), saturation
    /// 128, value 255. The generator is the item's own: the thread's
    /// generator is left alone.
    RGB_Color get_default_color() override;
    bool accept_selectable_group(const GMetaClass* group) override;
    /// The line's node tools and commands.
    bool modify_menu(GEnhancedMenu* menu) override;
    /// The hue of a scene with `lines` broken lines.
    static unsigned char HueFor(long lines);
    G_DECLARE_META()
};

/// Cameras: blue, picked by the body (kind 0), drawn with two parts that
/// cannot be picked; selected and deleted with their target; moved only.
/// Deleting one releases the view port that shows it and closes its own
/// window; undoing the deletion brings both back.
class CameraSelectorItem : public G3DObjectSelectorItem
{
public:
    CameraSelectorItem();
    CameraSelectorItem(const CameraSelectorItem& other);
    CameraSelectorItem& operator=(const CameraSelectorItem& other);
    ~CameraSelectorItem() override;
    const GCursor* get_sel_cursor() override;
    void init_colors() override;
    void support_old_colors() override {}
    void set_selection(bool selected) override;
    void double_clicked() override;
    bool accept_selectable_group(const GMetaClass* group) override;
    /// The eye, in the camera's own coordinates.
    Vector3D get_pivot_point() override;
    bool get_dependent_objects(G3D_Object_List& list) override;
    G_DECLARE_META()

protected:
    bool attach() override;
    bool detach() override;

    bool frame_was_open = false;
    TGPointer<WorldViewPort> detached_view_port;
};

/// Lights: yellow, moved only; deleting one switches it off and releases
/// the view ports of its shadow maps; undoing switches it back as it was.
class LightSource3DSelectorItem : public G3DObjectSelectorItem
{
public:
    LightSource3DSelectorItem();
    ~LightSource3DSelectorItem() override;
    const GCursor* get_sel_cursor() override;
    RGB_Color get_default_color() override;
    bool accept_selectable_group(const GMetaClass* group) override;
    /// A uniform light's world position; else zero.
    Vector3D get_pivot_point() override;
    G_DECLARE_META()

protected:
    bool attach() override;
    bool detach() override;

    bool was_on = false;
};

/// Uniform lights: selected and deleted with their target; a volume light
/// may be scaled uniformly, no other at all; none may be turned.
class UniformLightSelectorItem : public LightSource3DSelectorItem
{
public:
    UniformLightSelectorItem();
    ~UniformLightSelectorItem() override;
    void set_object(GObject* object) override;
    void support_old_colors() override {}
    void set_selection(bool selected) override;
    Vector3D get_pivot_point() override { return Vector3D(0, 0, 0); }
    bool get_dependent_objects(G3D_Object_List& list) override;
    G_DECLARE_META()

protected:
    void apply_restrictions();
};

/// View targets: red, selected and deleted with their camera or light, in
/// that one's selection group; moved only.
class ViewTargetSelectorItem : public G3DObjectSelectorItem
{
public:
    ViewTargetSelectorItem();
    ~ViewTargetSelectorItem() override;
    const GCursor* get_sel_cursor() override;
    void support_old_colors() override {}
    RGB_Color get_default_color() override;
    void set_selection(bool selected) override;
    bool accept_selectable_group(const GMetaClass* group) override;
    bool get_dependent_objects(G3D_Object_List& list) override;
    G_DECLARE_META()
};

/// Vista points: moved, and turned about Z only; a second, purple part
/// picked as the first. Made for the vista points' class when it lands.
class VistaPointSelectorItem : public G3DObjectSelectorItem
{
public:
    VistaPointSelectorItem();
    ~VistaPointSelectorItem() override;
    void init_colors() override;
    G_DECLARE_META()
};

/// Library objects of the object database: no colours, never drawn or
/// picked by colour.
class ODB_MediatorSelectorItem : public ObjectSelectorItem
{
public:
    ODB_MediatorSelectorItem();
    ~ODB_MediatorSelectorItem() override;
    G_DECLARE_META()
};
