// A new plant drawn in a view port: "Plant" in the creation menu starts the
// drawing context, clicks or a drag lay down the trunk point by point, and
// the right button tapers it, gives it its default material and inserts it
// into the scene as one undo step; editing then goes on in the plant
// editor.
//
// Then `PlantCreatorContext` and `PlantCreator` (a `G3D_Creator`, "Plant" in the creation menu,
// `PlantCreator.h`), `PlantEditorContext`, `AddBranchContext`, `AddBillboardContext` and
// `AddAirbrushContext` (`AddCellContexts.h`), `SelectCellsContext` (on `SelectionContext`),
// `ShiftCellsContext` and `BendCellsContext` (on `G3DObjectMoveContext`), `ScaleCellsContext` (on
// `G3DObjectScaleContext`), `RotateCellsContext` (on `G3DObjectRotateContext`)
// (`CellManipulationContexts.h`), `PlantEditorToolPalette` (a `GObject`, dialog 115 "Plant Editor
// Tools", `PlantEditorToolPalette.h`) and `PSXPlantsExporter` (a `G3D_Exporter`, File > Export
// "Plant Skeleton...", `PlantSkeletonExporter.h`), registered in this order.
#pragma once

#include "plugins/Cellsmith/PlantEditorContext.h"

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/SelectionContext.h"
#include "base/GObject.h"
#include "math/Vector3D.h"

class CellSuite;
class Plant;

namespace Cellsmith
{
/// The help id of the plant creation context.
constexpr unsigned long kPlantCreatorHelpId = 40001;
/// The label of the default material of a new trunk.
inline constexpr const char kDefaultMaterial[] = "Trunk: default";
/// Where the tool palette comes up once a plant is made.
constexpr GPoint kPalettePlace{150, 150};

/// An empty plant with an empty root suite and materials table, labelled
/// "Plant_%d" from the module's counter.
Plant* new_plant();
/// A suite's plant without materials gets "Trunk: default"; every cell of
/// the suite takes material 0.
void ensure_default_material(CellSuite& suite);
} // namespace Cellsmith

/// Draws the trunk of a new plant; a right click finishes it.
class PlantCreatorContext : public SelectionContext
{
public:
    PlantCreatorContext();
    /// A plant still being drawn is discarded.
    ~PlantCreatorContext() override;

    /// One trunk segment from the last end to the point under the mouse.
    virtual void add_segment(const GPoint& point, WorldViewPort* port);
    GString status_prompt() const override
    {
        return "Click the foot of the trunk, then each point up it (or drag); the right button "
               "ends the trunk.";
    }

    bool onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onMouseMove(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onRButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    void onSetCursor(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    void do_draw(GRenderer& renderer, RendererType type) override;
    void run_right_button_menu(const GPoint& point) override;
    /// A plant still being drawn is discarded, never left outside the
    /// scene.
    void shut_down() override;

    Plant* get_plant() const { return plant.get(); }
    const Vector3D& get_base_point() const { return base_point; }
    const Cellsmith::PlacementMode& get_placement() const { return placement; }

    APP_ACTION_FRAME_WITH_HELP()

private:
    /// Taper, material, place and the undoable insertion.
    void finish();
    void discard();

    TGPointer<Plant> plant;
    Vector3D mouse_point;
    Vector3D base_point;
    Cellsmith::PlacementMode placement;
};

/// The creation-menu entry "Plant": starts the drawing context.
class PlantCreator : public G3D_Creator
{
public:
    static constexpr int kPlantObjectType = 4;

    PlantCreator();
    ~PlantCreator() override;
    int getObjectType() const override { return kPlantObjectType; }
    const char* get_action() const override { return "PlantCreatorContext"; }
    void create_objects(G3D_Object_List& objects) override;

    G_DECLARE_META()
};
