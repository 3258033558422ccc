/*
 * Carries out the painter's menu and tool bar commands. The plain ones forward to the one painter
 * object and switch undo off in their constructors. Those that change a layer's greyscale work in
 * a fixed order: keep the layer's state with Set, change the layer, then call the base
 * execute_command, which picks the update mask and refreshes the terrain. Undo exchanges the kept
 * state with the layer's, so the same step serves for redo.
 */
#include "app/painter/PainterCommands.h"

#include "app/AppResource.h"
#include "app/painter/LandscapePainter.h"
#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

APP_ACTION_IMPLEMENT(GeneralPainterCommand, GeneralCommand)
GeneralPainterCommand::GeneralPainterCommand() = default;
GeneralPainterCommand::~GeneralPainterCommand() = default;

namespace
{
// The result is dereferenced unchecked, so getPainter must return an object whenever a command
// runs or is built.
GLandscapePainter& ThePainter()
{
    return *GLandscapePainter::getPainter();
}

/// The painter window exists and shows.
bool PainterShows()
{
    GLandscapePainter& painter = ThePainter();
    // The window handle is tested first, so visibility is only asked of a window that exists.
    return painter.GetSafeHwnd() && painter.isPainterVisible();
}

// Callers use c_str() on the returned temporary, which lives until the end of the full expression
// and so lasts through the dialog or message call.
GString PainterText(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}
} // namespace

/// A command of the painter that leaves no undo step.
#define PAINTER_NO_UNDO_COMMAND(Class, help)                                                       \
    APP_ACTION_IMPLEMENT(Class, GeneralPainterCommand)                                             \
    APP_ACTION_IMPLEMENT_HELP(Class, help)                                                         \
    Class::Class()                                                                                 \
    {                                                                                              \
        SetEnableUndo(false);                                                                      \
    }                                                                                              \
    Class::~Class() = default;

PAINTER_NO_UNDO_COMMAND(ShowAsHeightsMapCommand, 40034)
bool ShowAsHeightsMapCommand::getCheck()
{
    return ThePainter().getShowAsHeightsMap();
}
bool ShowAsHeightsMapCommand::execute_command()
{
    // The flag flips before the canvas update, so the redraw already sees the new state that
    // getCheck reports.
    ThePainter().toggleShowAsHeightsMap();
    ThePainter().updateCanvas();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ShowProfileBoundsCommand, 40035)
bool ShowProfileBoundsCommand::getCheck()
{
    return ThePainter().getShowProfileBounds();
}
bool ShowProfileBoundsCommand::execute_command()
{
    ThePainter().toggleShowProfileBounds();
    ThePainter().updateCanvas();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ApplyInRealtimeCommand, 40036)
bool ApplyInRealtimeCommand::getCheck()
{
    return ThePainter().getApplyInRealtime();
}
bool ApplyInRealtimeCommand::execute_command()
{
    ThePainter().toggleApplyInRealtime();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ShowDlgColorFilterCommand, 40037)
bool ShowDlgColorFilterCommand::execute_command()
{
    ThePainter().showColorFiler();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ShowDlgMergingCommand, 40038)
bool ShowDlgMergingCommand::execute_command()
{
    ThePainter().showMerging();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ShowDlgEffectsCommand, 40039)
bool ShowDlgEffectsCommand::execute_command()
{
    ThePainter().showEffects();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ShowDlgOptionsCommand, 40040)
bool ShowDlgOptionsCommand::execute_command()
{
    ThePainter().showOptions();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ShowDlgPrioritiesCommand, 40041)
bool ShowDlgPrioritiesCommand::execute_command()
{
    ThePainter().showPriorities();
    return true;
}

PAINTER_NO_UNDO_COMMAND(ZoomExtentsPainterCommand, 40042)
bool ZoomExtentsPainterCommand::execute_command()
{
    ThePainter().zoomExtents();
    return true;
}

/// A command of the painter kept in the undo buffer.
#define PAINTER_UNDO_COMMAND(Class, Base, help)                                                    \
    APP_ACTION_IMPLEMENT(Class, Base)                                                              \
    APP_ACTION_IMPLEMENT_HELP(Class, help)                                                         \
    Class::Class() = default;                                                                      \
    Class::~Class() = default;

PAINTER_UNDO_COMMAND(DeleteGreyscaleCommand, GeneralPainterCommand, 40043)
bool DeleteGreyscaleCommand::execute_command()
{
    ThePainter().deleteGreyscale();
    return true;
}

PAINTER_UNDO_COMMAND(DuplicateGreyscaleCommand, GeneralPainterCommand, 40044)
bool DuplicateGreyscaleCommand::execute_command()
{
    ThePainter().duplicateGreyscale();
    return true;
}

PAINTER_UNDO_COMMAND(SaveGreyscaleCommand, GeneralPainterCommand, 40045)
bool SaveGreyscaleCommand::execute_command()
{
    // The layer is checked before the dialog opens, so the user isn't asked for a file when there
    // is nothing to save. No layer or a cancelled dialog ends quietly with false; only a failed
    // write shows a message.
    LandscapePictureProfileNew* layer = ThePainter().getProfile();
    if (!layer)
        return false;
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(PainterText(IDS_PAINTER_SAVE_TITLE).c_str(), file,
                                             false))
        return false;
    if (!layer->saveImage(file, ThePainter().getPalette()))
    {
        MsgBox::message_box(MsgBox::ErrorFlags, PainterText(IDS_PAINTER_CANT_SAVE).c_str(),
                            file.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- greyscale

APP_ACTION_IMPLEMENT(BaseGreyscaleModifyCommand, GeneralPainterCommand)

// The snapshot is made with the first layer it keeps: the program builds one
// command of each kind at its start, which keeps none.
BaseGreyscaleModifyCommand::BaseGreyscaleModifyCommand()
{
    // No target is set yet, so this only chooses the mask from whether the painter shows; no layer
    // is reapplied and no skin rebuilt.
    setUndoMask();
}

BaseGreyscaleModifyCommand::~BaseGreyscaleModifyCommand()
{
    // The snapshot is shut down while it still exists; the member itself releases it after this
    // body.
    if (m_snapshot)
        m_snapshot->shut_down();
}

// Must run before the layer is changed, or the snapshot would hold the new state and undo would
// bring nothing back. A later call reuses the same snapshot object. With null the target is
// cleared, and swapping or restoring then does nothing.
void BaseGreyscaleModifyCommand::Set(LandscapePictureProfileNew* layer)
{
    m_target = layer;
    if (!layer)
        return;
    if (!m_snapshot)
        m_snapshot = std::make_unique<LandscapePictureProfileNew>();
    m_snapshot->copyLayerState(*layer);
}

// After an edit from A to B the layer holds B and the snapshot A; one swap gives the layer A and
// the snapshot B, and a second swap gives B back. Without a target or a snapshot nothing happens.
void BaseGreyscaleModifyCommand::swapProfiles()
{
    if (LandscapePictureProfileNew* target = m_target.get(); target && m_snapshot)
        target->swapLayerState(*m_snapshot);
}

// Copies one way, so the snapshot keeps its state and can be restored again, unlike a swap.
void BaseGreyscaleModifyCommand::restoreLayerState()
{
    if (LandscapePictureProfileNew* target = m_target.get(); target && m_snapshot)
        target->copyLayerState(*m_snapshot);
}

// Besides the mask, this brings the terrain up to date with the layer. With the painter showing,
// the layer is reapplied and the terrain's lists are invalidated; otherwise the terrain's skin is
// rebuilt. An owner that isn't a ZMatrix gives a null terrain, and the terrain steps are skipped.
void BaseGreyscaleModifyCommand::setUndoMask()
{
    LandscapePictureProfileNew* target = m_target.get();
    ZMatrix* terrain = target ? g_cast<ZMatrix>(target->get_owner()) : nullptr;
    if (PainterShows())
    {
        set_mask(kOpenMask);
        if (target)
        {
            PainterLongWork work;
            // The layer is reapplied before the terrain's lists are invalidated below, and the
            // inner block ends the long-work object as soon as this step is done.
            target->reapply();
        }
        if (terrain)
        {
            terrain->gl_invalidate_lists();
            // The views straight down show the new heights' colours.
            terrain->set_need_make_map(true);
        }
        return;
    }
    set_mask(kClosedMask);
    if (terrain)
    {
        PainterLongWork work;
        terrain->rebuild_skin();
    }
}

// Derived commands call this last, because the refresh has to work on the layer as already
// changed.
bool BaseGreyscaleModifyCommand::execute_command()
{
    setUndoMask();
    return true;
}

bool BaseGreyscaleModifyCommand::Undo()
{
    swapProfiles();
    // Runs after the swap so the refresh uses the exchanged state. The mask is chosen again
    // because the painter may have been opened or closed since the command ran.
    setUndoMask();
    return true;
}

bool BaseGreyscaleModifyCommand::Redo()
{
    // A swap is its own inverse, so undoing the undo is the redo.
    return Undo();
}

PAINTER_UNDO_COMMAND(GrowGreyscaleCommand, BaseGreyscaleModifyCommand, 40046)
bool GrowGreyscaleCommand::execute_command()
{
    LandscapePictureProfileNew* layer = ThePainter().getProfile();
    if (!layer)
        return false;
    Set(layer);
    const GPoint resolution = layer->getResolution();
    // The layer's position becomes the rectangle from the origin to its resolution: 512 x 256
    // gives (0, 0, 512, 256). Set has already kept the earlier state for undo.
    layer->setPosition(GRect(0, 0, resolution.x, resolution.y));
    return BaseGreyscaleModifyCommand::execute_command();
}

PAINTER_UNDO_COMMAND(LoadGreyscaleCommand, BaseGreyscaleModifyCommand, 40049)
bool LoadGreyscaleCommand::execute_command()
{
    LandscapePictureProfileNew* layer = ThePainter().getProfile();
    if (!layer)
        return false;
    // Kept before the dialog, and in any case before loadImage can touch the layer. A cancelled
    // dialog returns false with the layer as it was.
    Set(layer);
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(PainterText(IDS_PAINTER_LOAD_TITLE).c_str(), file,
                                             true))
        return false;
    // A failed load shows the file's name and returns false without reaching the base command, so
    // no mask is set and no terrain refreshed.
    if (!layer->loadImage(file, false))
    {
        MsgBox::message_box(MsgBox::ErrorFlags, PainterText(IDS_PAINTER_CANT_LOAD).c_str(),
                            file.c_str());
        return false;
    }
    return BaseGreyscaleModifyCommand::execute_command();
}
