// The base of the view-port tools that move, scale or rotate the selected
// scene objects with a gizmo. CommonManipulatorContext takes the selection
// as its target (objects held by other selected objects are left out),
// keeps the common restrictions and the manipulator flags, draws the gizmo
// at the pivot with heads of a constant size on screen, starts a drag on a
// gizmo part, the pivot square or a target object, and ends it as one undo
// step (a second button restores the saved matrices and records nothing).
// ManipulatorSelectorItem gives the gizmo parts their colours and codes.
//
// `CommonManipulatorContext` derives from it: `make_current` takes the selected item, or for
// several an own list without the objects any other selected object holds at any depth
// (`GResponder::isSubobject`), so nothing moves twice; the common restriction word (0 when the
// items disagree: no gizmo, no drag) and the flag word (`MC_Flag`, 0x1/0x2/0x4 free axes, 0x100
// object frame, 0x200 select and manipulate, 0x400 pivot square; `MC_Mask` says which the mode
// commands toggle) decide what a drag may change.
//
// The gizmo (its static geometry: `calc_axis` keeps an axis 75 pixels long on screen, shortening
// one that runs towards the eye; arrow, cube and 42-point ball heads sized by the pixel width at
// the axis end; the pivot square 10 pixels each way) is drawn in the colours and codes of the
// context's `ManipulatorSelectorItem`, so a press on an axis or the pivot square is found by the
// same picking. A manipulation saves the local matrices at its start, the drag steps change them
// directly, and the release records one `G3DObjectManipulationCommand` ("Manipulate Object"), or a
// group command of one per object; a second button restores the saved matrices and records nothing.
#pragma once

#include "app/viewports/SelectionContext.h"
#include "app/viewports/SelectorItems.h"
#include "base/GClassRegistry.h"
#include "base/GObject.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/selection/ObjectSelector.h"

#include <vector>

class CCmdUI;
class GCursor;
class GMetaClass;
class GBasicBox;
class GRenderer;

/// The dispatch shared by the move, scale and rotate tools: each keeps its
/// own registry of the context class bound to a selector-item class, found
/// for the item's class or its nearest bound base.
namespace ManipulationDispatch
{
/// The action manager's object of the context class registered for the
/// item class, or null.
AbstractContext* Get(GClassRegistry& registry, const GMetaClass* item_class);
/// A tool's make_current: with visibly selected objects the context
/// registered for the selected item (nothing when there is none), else the
/// tool itself as a selection tool.
void MakeCurrent(GClassRegistry& registry, SelectionContext& tool);
/// The tool or a context whose default context has the tool's name is current.
bool IsActive(AbstractContext& tool, const char* name);
} // namespace ManipulationDispatch

/// The tool button's action of a manipulation tool: Tool gives the
/// registry of its contexts by selector-item class (Registry()) and the
/// name its contexts answer as their default context (kName).
template <class Tool> class ManipulationToolAction : public SelectionContext
{
public:
    /// With visibly selected objects the context registered for the
    /// selected item (nothing when there is none); else the tool itself as
    /// a selection tool.
    void make_current() override { ManipulationDispatch::MakeCurrent(Tool::Registry(), *this); }
    GString getDefaultContext() const override { return GString(Tool::kName); }
    /// Also while a context whose default context is the tool's is current.
    bool isActive() override { return ManipulationDispatch::IsActive(*this, Tool::kName); }

protected:
    /// The context class registered for the item class or its nearest
    /// registered base; null for none and for null.
    static const GMetaClass* SelectFor(const GMetaClass* item_class)
    {
        return Tool::Registry().select(item_class);
    }
    /// The action manager's object of that context class, or null.
    static AbstractContext* GetFor(const GMetaClass* item_class)
    {
        return ManipulationDispatch::Get(Tool::Registry(), item_class);
    }
    static AbstractContext* GetFor(const GObject* item)
    {
        return item ? GetFor(item->getMetaClass()) : nullptr;
    }
};

/// The colours of a gizmo: kinds 1, 2, 4 the axes X, Y, Z and 5 the pivot
/// square, each from the named colours of its index (the object class, the
/// item class, then "ManipulatorSelectorItem") or red, green, blue, cyan.
class ManipulatorSelectorItem : public ContextSelectorItem
{
public:
    enum Part : unsigned char
    {
        PartX = 1,
        PartY = 2,
        PartZ = 4,
        PartPivot = 5,
    };
    ManipulatorSelectorItem();
    ManipulatorSelectorItem(const ManipulatorSelectorItem&) = default;
    ManipulatorSelectorItem& operator=(const ManipulatorSelectorItem&) = default;
    ~ManipulatorSelectorItem() override;
    void init_colors() override;

    G_DECLARE_META()
};

class CommonManipulatorContext : public SelectionContext
{
public:
    /// Bits of the flag word and of the mask of toggles.
    enum MC_Bits : short
    {
        FreeX = 0x001,
        FreeY = 0x002,
        FreeZ = 0x004,
        FreeAxes = FreeX | FreeY | FreeZ,
        ObjectFrame = 0x100,
        SelectAndManipulate = 0x200,
        PivotSquare = 0x400,
    };
    /// What a manipulation changes.
    enum ManipulationType : unsigned long
    {
        Position = 1,
        Scale = 2,
        Rotation = 4,
    };
    /// The gizmo's axes on screen, and the half size of the pivot square.
    static constexpr int kAxisPixels = 75;
    static constexpr int kPivotHalfSize = 10;

    CommonManipulatorContext();
    ~CommonManipulatorContext() override;

    void make_current() override;
    /// The arrow keys step the target by getAdjustDeltaByKey, one undo step
    /// each, never during a drag; other keys go to the dragging context.
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    /// Where a manipulation would start, the cursor of the context's gizmo
    /// item (the tool's); elsewhere the selection's.
    void onSetCursor(const GPoint& point) override;
    void do_draw(GRenderer& renderer, RendererType type) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    bool modify_menu(GEnhancedMenu* menu) override;
    bool start_manipulation(const GPoint& point, int part) override;
    bool need_start_manipulation(const GPoint& point) override;

    virtual bool in_dragging_rect(const GPoint& point, int half_size);
    virtual bool is_dragging_item(ObjectSelectorItem* item);
    virtual Vector3D get_pivot_point();
    virtual void prepare_LocalCSMatrix(GRenderer& renderer);
    virtual void change_loc_matr(Vector3D step) {}
    virtual void draw_axis(GRenderer& renderer, const Vector3D& origin, unsigned char axis);
    virtual void draw_dragging_rect(GRenderer& renderer, const Vector3D& centre);
    virtual bool need_to_draw();
    virtual bool isAxisEnabled(unsigned char axis);
    virtual Vector3D getAdjustDeltaByKey(unsigned key) { return Vector3D(0, 0, 0); }
    virtual short getRestrictions() { return restrictions; }
    virtual short get_MC_Flag() { return MC_Flag; }
    virtual short add_MC_Flag(short bits, bool on);
    virtual short get_MC_Mask() { return MC_Mask; }
    short get_MR_Mask() { return getRestrictions(); }

    // The gizmo's geometry, in the renderer's local coordinates.
    /// The length of one pixel at the depth of v, in scene units.
    static double PixelSize(const GRenderer& renderer, const Vector3D& v);
    /// The end of an axis from `origin` that measures `pixels` on screen.
    static Vector3D calc_axis(GRenderer& renderer, const Vector3D& origin,
                              const Vector3D& direction, int pixels);
    /// The axis line with its head: 0 arrow, 1 cube, 2 sphere, else none.
    static void draw_axis(GRenderer& renderer, const Vector3D& origin, const Vector3D& direction,
                          const RGB_Color& color, int head, int pixels, float scale);
    static void draw_arrow(GRenderer& renderer, const Vector3D& tip, const Vector3D& direction,
                           const Vector3D& u, const Vector3D& w, float height, float width,
                           const RGB_Color& color);
    static void draw_cube(GRenderer& renderer, const Vector3D& end, const Vector3D& direction,
                          const Vector3D& u, const Vector3D& w, float length, float width,
                          const RGB_Color& color);
    static void draw_sphere(GRenderer& renderer, const Vector3D& centre, float radius,
                            const RGB_Color& color);
    /// Two unit vectors across a unit direction.
    static void CrossVectors(const Vector3D& direction, Vector3D& u, Vector3D& w);

    const std::vector<Matrix3D>& get_saved_matrices() const { return saved_matrices; }
    int get_handle_part() const { return handle_part; }
    int get_gizmo_kind() const { return gizmo_kind; }
    GObject* get_current_target() const { return current_target.get(); }
    const SelectorItemList& get_own_list() const { return own_list; }
    /// The world matrix of the object's parent (its scene-object owners);
    /// the placement pages type global values with it too.
    static Matrix3D ParentGlobal(const G3D_Object& object);

    APP_ACTION_FRAME()

protected:
    /// The keys the contexts answer.
    static constexpr unsigned kKeyTab = 9, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39,
                              kKeyDown = 40;

    /// One step of the arrow keys: here the change of the matrices.
    virtual void step_by(const Vector3D& step) { change_loc_matr(step); }
    /// The tool's cursor, where the context's gizmo item names none.
    virtual const GCursor& tool_cursor() = 0;
    /// The axis an arrow key turns or scales about: left and right the
    /// first free axis, up and down the second (X and Y when all are free,
    /// X for one that is missing); `less` for left and up. False for
    /// another key.
    bool key_axis(unsigned key, int& axis, bool& less) const;
    virtual short get_restrictions(G3DObjectSelectorItem* item) { return restrictions; }
    virtual void init_restrictions();
    /// After make_current: the object's selector item becomes the single
    /// item and the restrictions are asked again.
    void take_single_object(G3D_Object& object);
    virtual unsigned long get_manipulation_type() { return 0; }
    /// The colour of a gizmo part in the current drawing mode.
    bool part_color(unsigned char kind, RGB_Color& color);
    /// Ends a manipulation: flag, drag and capture cleared, gizmos redrawn.
    void end_manipulation();
    /// The objects of the target in target order (one for a single item).
    void target_objects(std::vector<G3D_Object*>& objects);
    /// The renderer of the view port, seeing the view port's present view
    /// in the manipulation frame; null without one.
    GRenderer* frame_renderer();
    /// The axis-aligned box around the world bounds of the target objects.
    GBasicBox selection_bounds();

    GPointer current_target;
    TGPointer<G3DObjectSelectorItem> single_item;
    SelectorItemList* item_list = nullptr;
    int handle_part = 0;
    std::vector<Matrix3D> saved_matrices;
    int gizmo_kind = 0;
    short restrictions = 0;
    short MC_Flag = 0x707;
    short MC_Mask = 0x207;
    Vector3D pivot;
    SelectorItemList own_list;
};

/// Checks the command ID_GROUP_PIVOT_POINT while the group pivot is used.
void SetGroupPivotCheck(CCmdUI* ui, bool on);

/// The context of a tool over several selected objects (Common its single
/// object's base): about the group's common pivot, held where a drag
/// starts, or each object about its own centre; the Tab key and the command
/// ID_GROUP_PIVOT_POINT switch between the two.
template <class Common> class GroupManipulation : public Common
{
public:
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override
    {
        if (key == Common::kKeyTab && !this->isDragging())
            use_group_pivot = !use_group_pivot;
        else
            Common::onKeyDown(key, repeat, flags, port);
    }
    Vector3D get_pivot_point() override
    {
        return this->isDragging() ? pivot_at_start : Common::get_pivot_point();
    }
    bool uses_group_pivot() const { return use_group_pivot; }
    /// The command ID_GROUP_PIVOT_POINT and its check mark.
    void OnGroupPivotPoint() { use_group_pivot = !use_group_pivot; }
    void OnUpdateGroupPivotPoint(CCmdUI* ui) { SetGroupPivotCheck(ui, use_group_pivot); }

protected:
    /// What the manipulation changes: `kind`, and with the group pivot the
    /// positions too.
    unsigned long group_manipulation(unsigned long kind) const
    {
        return use_group_pivot ? kind | Common::Position : kind;
    }
    /// Holds the pivot where the drag starts; false without a list of items.
    bool hold_group_pivot()
    {
        if (!this->item_list)
            return false;
        pivot_at_start = Common::get_pivot_point();
        return true;
    }

    Vector3D pivot_at_start;
    Vector3D group_centre;
    bool use_group_pivot = true;
};
