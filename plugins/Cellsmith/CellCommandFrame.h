// The frame of the plant editor's commands: each changes the cell tree of
// one plant only through the editor's selection context, holds the plant
// through a weak reference and changes nothing once it is gone; the texts
// of each command class are its own, its icon list starts with its 16 x 15
// bitmap, and the views are refreshed by the command's mask.
#pragma once

#include "plugins/Cellsmith/CellsmithModule.h"

#include "app/commands/GeneralCommand.h"
#include "base/GObject.h"

class Plant;
class SelectCellsContext;

namespace Cellsmith
{
/// The mask of the commands that change cells: the children's views, then
/// the view ports' layers.
constexpr unsigned long kCellEditMask = 0x1000003D;
/// The context that cell selection returns to.
inline constexpr const char kSelectCellsContext[] = "SelectCellsContext";
inline constexpr const char kPlantEditorContext[] = "PlantEditorContext";

/// Return to cell selection: every view port redrawn, then the cell
/// selection context activated (or the other way round).
void return_to_cell_selection(bool redraw_first);
/// Return to the editor's base context, then a redraw.
void return_to_plant_editor();
} // namespace Cellsmith

/// The base of the plant editor's commands. It has no meta-class of its
/// own: each command registers under GeneralCommand or another command.
class CellCommand : public GeneralCommand
{
public:
    CellCommand() = default;
    explicit CellCommand(unsigned long mask) { set_mask(mask); }
    ~CellCommand() override;

protected:
    /// The live selection context; null once it is gone.
    static SelectCellsContext* context();
    /// The command's plant while it lives.
    Plant* edited_plant() const { return plant.get(); }

    TGPointer<Plant> plant;
};
