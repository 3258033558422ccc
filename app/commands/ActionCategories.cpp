// The groups under which the shortcut preferences list the application's
// actions. Handed to the names mapper when the library loads, before the
// application reads its names table, so that these come first.
#include "app/commands/ActionCategories.h"

#include "gui/NamesMapper.h"

namespace
{
// Adjacent literals join into one string, so the separators inside the quotes matter: a list
// continued on the next line needs its comma and space, and each group needs its closing bracket,
// colon and semicolon. Without the comma after CreateTessinVistaPointCommand, that name and
// CreateLakeCommand would run together as one. "[EnableAreaObjectsCommand]: Areas;" is a whole
// group with a single class. The names are plain text, so the compiler does not notice when a
// class is renamed, and a class inside a namespace is written with it, as in
// Poser::CreatePoserCommand.
const char* const kActionCategories =
    "[RefreshViewportCommand, RefreshAllViewportsCommand, ViewportRotateContext, "
    "ViewportShiftContext, ViewportZoomContext, ViewportSelectZoomContext, LookAtSelectedCommand, "
    "LookAtSelectedAllCommand, LookAtSceneCommand, LookAtSceneAllCommand, DisableWVPCommand, "
    "ViewportFOVContext, UndoWVPCommand, RedoWVPCommand, ViewportLoadPictureCommand, "
    "SetAsTopWVPCommand, SetAsBottomWVPCommand, SetAsLeftWVPCommand, SetAsRightWVPCommand, "
    "SetAsFrontWVPCommand, SetAsBackWVPCommand, SetAsPerspectiveWVPCommand, "
    "NextLayoutSplitterCommand, PrevLayoutSplitterCommand, ToggleSingleModeSplitterCommand]: "
    "Viewports;"
    "[NewSceneCommand, LoadSceneCommand, SaveSceneCommand, UndoCommand, RedoCommand, "
    "StepForwardCommand, StepBackwardCommand]: Main;"
    "[CreateCameraContext, CreateFlipBoardContext, CreatePointLightContext, "
    "CreateParallelLightContext, CreateSpotLightContext, CreateTessinVistaPointCommand, "
    "CreateLakeCommand, Create3DCloudCommand, CreateCompoundSkyCommand, CreateLandscapeCommand, "
    "CreateMaxInterfaceObjectCommand, CreatePanoramaCommand, CreateWaterfallContext, "
    "PlantCreatorContext, CreateZivaBowCommand, CreateRiverCommand, SkeletonCreationContext, "
    "RoadTemplateCreationContext, Poser::CreatePoserCommand, StuckSkeletonCreationContext]: "
    "Creation;"
    "[AnimateCommand, PressKeyFrameCommand, FirstFrameCommand, PrevFrameCommand, "
    "NextFrameCommand, LastFrameCommand, PrevKeyCommand, NextKeyCommand, "
    "TrackSpinecraftContext]: Animation;"
    "[ActivateLandscapePainterCommand, ActivateODBCommand, ShowAnimBarCommand, "
    "ShowCreationBarCommand, ShowPropertyEditorCommand, ShowTrackEditorCommand, "
    "ActivateMaterialEditorCommand, ActivateCurveEditorCommand]: Windows;"
    "[ContextHelpCommand, PEPageHelpCommand]: Help;"
    "[EnableAreaObjectsCommand]: Areas;"
    "[SelectionContext, ToggleSelectionLockCommand, SelectionFilterCtrlOwner, "
    "DeleteSelectedCommand, DuplicateSelectedCommand, "
    "SelectNextObjectOfTheSameTypeCommand]: Selection;"
    "[RenderBoundingBoxCommand, RenderSkeletonCommand, RenderWireframeCommand, "
    "RenderFlatCommand, RenderZBufferCommand, RenderABufferCommand, RenderAABufferCommand, "
    "FinalRenderingFrameCommand, PreviewRenderTypeCtrlOwner]: Rendering;"
    "[MoveContext, ScaleContext, RotateContext, RestrictToXCommand, RestrictToYCommand, "
    "RestrictToZCommand, ManipulateInWorldCSCommand, SelectAndManipulateCommand]: Manipulation;";

// Its constructor does the registering while the library's globals are initialised. The pointer it
// reads is a constant already set by then, so the order of other globals does not matter to it.
const NamesMapperInitializer gActionCategories{CString(kActionCategories)};
} // namespace

// Answers the very text that was registered. It is a string literal that lasts as long as the
// library is loaded, and the caller must not free it.
const char* ActionCategoriesText()
{
    return kActionCategories;
}
