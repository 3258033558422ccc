// The application's default keyboard shortcuts: one shortcut class per
// action class, registered when the library loads in this order, which is
// the order the shortcut manager matches them in. Two bind classes that no
// module of the system registers; they stay in the set for modules that
// do, and eight have no key until the user gives them one.
#include "app/AppModule.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/Shortcuts.h"

namespace
{
// The modifiers of a shortcut (those of the hot-key control).
constexpr unsigned short kShortcutPlain = 0;
constexpr unsigned short kShortcutShift = 1;
constexpr unsigned short kShortcutCtrl = 2;
constexpr unsigned short kShortcutCtrlShift = kShortcutCtrl | kShortcutShift;
constexpr unsigned short kShortcutNoKey = 0;
} // namespace

ACTION_SHORTCUT(ViewportRotateContext, VK_F9, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(ViewportShiftContext, VK_F10, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(ViewportZoomContext, VK_F11, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(ViewportSelectZoomContext, VK_F12, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(ViewportFOVContext, VK_F12, kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(LookAtSelectedCommand, VK_END, kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(LookAtSelectedAllCommand, VK_END, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(LookAtSceneCommand, VK_HOME, kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(LookAtSceneAllCommand, VK_HOME, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(DisableWVPCommand, VK_SPACE, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(UndoWVPCommand, kShortcutNoKey, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(RedoWVPCommand, kShortcutNoKey, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(NewSceneCommand, 'N', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(LoadSceneCommand, 'L', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(SaveSceneCommand, 'S', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(UndoCommand, 'Z', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RedoCommand, 'Y', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RefreshViewportCommand, VK_F5, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(RefreshAllViewportsCommand, VK_F5, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RenderBoundingBoxCommand, '1', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RenderSkeletonCommand, '2', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RenderWireframeCommand, '3', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RenderFlatCommand, '4', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RenderZBufferCommand, '5', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RenderABufferCommand, '6', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(RenderAABufferCommand, '7', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(FinalRenderingFrameCommand, '0', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(StepForwardCommand, VK_OEM_6, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(StepBackwardCommand, VK_OEM_4, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(SelectionContext, VK_F8, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(ToggleSelectionLockCommand, VK_SPACE, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(DeleteSelectedCommand, VK_DELETE, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(DuplicateSelectedCommand, VK_INSERT, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(TrackSpinecraftContext, 'T', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(SelectNextObjectOfTheSameTypeCommand, VK_TAB, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(MoveContext, 'M', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(ScaleContext, 'S', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(RotateContext, 'R', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(RestrictToXCommand, kShortcutNoKey, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(RestrictToYCommand, kShortcutNoKey, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(RestrictToZCommand, kShortcutNoKey, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(ManipulateInWorldCSCommand, kShortcutNoKey, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SelectAndManipulateCommand, kShortcutNoKey, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(CreateCameraContext, 'C', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateFlipBoardContext, 'F', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreatePointLightContext, 'L', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateParallelLightContext, 'A', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateSpotLightContext, 'O', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateTessinVistaPointCommand, 'V', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateLakeCommand, 'K', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(Create3DCloudCommand, 'U', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateCompoundSkyCommand, 'S', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateLandscapeCommand, 'D', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateMaxInterfaceObjectCommand, 'M', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreatePanoramaCommand, 'N', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateWaterfallContext, 'W', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(PlantCreatorContext, 'P', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateZivaBowCommand, 'B', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(CreateRiverCommand, 'R', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT(SkeletonCreationContext, VK_F12, kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(RoadTemplateCreationContext, 'T', kShortcutShift, &g_hAppModule)
ACTION_SHORTCUT_NAMED(CreatePoserCommand, "Poser::CreatePoserCommand", kShortcutNoKey,
                      kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SetAsTopWVPCommand, 'T', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SetAsBottomWVPCommand, 'B', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SetAsLeftWVPCommand, 'L', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SetAsRightWVPCommand, 'G', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SetAsFrontWVPCommand, 'F', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SetAsBackWVPCommand, 'K', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(SetAsPerspectiveWVPCommand, 'P', kShortcutPlain, &g_hAppModule)
ACTION_SHORTCUT(NextLayoutSplitterCommand, VK_NEXT, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(PrevLayoutSplitterCommand, VK_PRIOR, kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(ToggleSingleModeSplitterCommand, 'W', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(AnimateCommand, 'A', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(PressKeyFrameCommand, 'K', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(FirstFrameCommand, 'F', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(LastFrameCommand, 'L', kShortcutCtrlShift, &g_hAppModule)
ACTION_SHORTCUT(PrevKeyCommand, 'P', kShortcutCtrl, &g_hAppModule)
ACTION_SHORTCUT(NextKeyCommand, 'N', kShortcutCtrlShift, &g_hAppModule)
