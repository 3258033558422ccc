/*
 * Carries the viewport options for drawing, selection, playback and redraw between the options
 * page, the registry and the project file. Nearly all of them live as static settings of the
 * classes that use them, and the functions here copy them in and out. The exception is the redraw
 * mode, which is kept here in g_updateMode and also handed to the numeric field commands. The
 * registry holds the full set, while the project record holds just the depth buffer flag and the
 * field order, so loading a project replaces those two.
 */
#include "app/preferences/ViewportPreference.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/controls/ControlCommands.h"
#include "app/editor/PreviewViewPort.h"
#include "app/preferences/PreferencePages.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "image/Colors.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GChildFrame.h"
#include "scene3d/viewports/WorldViewPort.h"

using namespace AdvancedSettings;

namespace
{
// Registry value names, used by both save and load. Changing one makes the setting stored under
// the old name unreachable.
const char* const kPyramidal = "Pyramidal_Z_Buffer";
const char* const kBackgroundMap = "DrawBackgroundMap";
const char* const kGrid = "DrawGrid";
const char* const kCaption = "CreateWindowWithCaption";
const char* const kFieldOrder = "FieldOrder";
const char* const kSaveLastPicture = "SaveLastRenderedPicture";
const char* const kFastSelection = "FastSelection";
const char* const kPlayback = "WVPAnimPlayback";
const char* const kPlaybackForSelected = "WVPAnimPlaybackForSelected";
const char* const kPlayWhenDragged = "WVPAnimPlaybackWhenDragged";
const char* const kDetails = "DetailsDuringDragging";
const char* const kMode = "ModeDuringDragging";
const char* const kUpdateMode = "ViewportUpdateMode";
const char* const kPreviewType = "PreviewRenderingType";
// Not a registry name: it tells AbstractCtrlOwner which controls to update after the preview type
// changes.
const char* const kPreviewCtrlOwner = "PreviewRenderTypeCtrlOwner";

// The first byte of the project record, which decides what follows the depth buffer flag. Version
// 0 ends there, version 2 has a field order and a background colour, and version 3 has the field
// order alone. A version 1 record would be read like version 3.
enum ProjectVersion : uint8_t
{
    WithoutFieldOrder = 0,
    WithBackgroundColor = 2,
    Current = 3,
};

/// Renderer types of the rows of "Mode" while dragging.
const RendererType kModeRows[] = {RendererType::Skeleton, RendererType::Wireframe,
                                  RendererType::OpenGL};

// A bit mask, not a page row. data_to_page and data_from_page translate between the two.
unsigned char g_updateMode = ViewportPreference::UpdateAll;

// Turns any number into one of the two valid orders, so a stray 7 in the registry or a project
// counts as odd first.
GFieldRenderingInfo::Order FieldOrderOf(long value)
{
    return value != 0 ? GFieldRenderingInfo::OddFirst : GFieldRenderingInfo::EvenFirst;
}
} // namespace

IMPLEMENT_DYNCREATE(CEditViewportOptionsPage, CPropertyPage)

CEditViewportOptionsPage::CEditViewportOptionsPage() : CPropertyPage(IDD_PREF_VIEWPORT) {}

// For a radio group the control given is its first button and the variable receives the position
// within the group. Even first is therefore 0 and odd first is 1, which is what FieldOrderOf
// expects.
void CEditViewportOptionsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_VP_PYRAMIDAL, m_pyramidal);
    DDX_Check(dx, IDC_VP_BACKGROUND_MAP, m_backgroundMap);
    DDX_Check(dx, IDC_VP_GRID, m_grid);
    DDX_Check(dx, IDC_VP_CAPTION, m_caption);
    DDX_Radio(dx, IDC_VP_FIELD_EVEN, m_fieldOrder);
    DDX_Check(dx, IDC_VP_SAVE_LAST_PICTURE, m_saveLastPicture);
    DDX_Check(dx, IDC_VP_FAST_SELECTION, m_fastSelection);
    DDX_Check(dx, IDC_VP_PLAYBACK_ACTIVE, m_playbackInActive);
    DDX_Check(dx, IDC_VP_PLAYBACK_SELECTED, m_playbackForSelected);
    DDX_Check(dx, IDC_VP_PLAY_WHEN_DRAGGED, m_playWhenDragged);
    DDX_WholeNumber(dx, IDC_VP_DETAILS, m_detailsEdit, m_details, PreferenceRanges::MinDetails,
                    PreferenceRanges::MaxDetails);
    DDX_CBIndex(dx, IDC_VP_MODE, m_modeRow);
    DDX_CBIndex(dx, IDC_VP_PREVIEW_TYPE, m_previewRow);
    DDX_Radio(dx, IDC_VP_REDRAW_ALL, m_redrawRow);
}

unsigned char ViewportPreference::GetUpdateMode()
{
    return g_updateMode;
}

void ViewportPreference::SetUpdateMode(unsigned char mode)
{
    g_updateMode = mode;
}

// The numeric fields' commands take the preference as their update mask.
unsigned long GNumEditCommand::ViewportUpdateMode()
{
    // Read anew at every call, so a mode chosen on the page counts from the next command on.
    return g_updateMode;
}

void ViewportPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CEditViewportOptionsPage&>(base);
    page.m_pyramidal = ViewPortSettings::UsePyramidalDepthBuffer();
    page.m_backgroundMap = ViewPortSettings::DrawBackgroundMap();
    page.m_grid = ViewPortSettings::DrawGrid();
    page.m_caption = GChildFrame::IsCreateWithCaption() != 0;
    page.m_fieldOrder =
        GFieldRenderingInfo::getFieldOrder() == GFieldRenderingInfo::OddFirst ? 1 : 0;
    page.m_saveLastPicture = ViewPortSettings::NeedSaveLastRenderedPicture();
    page.m_fastSelection = ObjectSelector::FastSelection;
    page.m_playbackInActive = MovieController::AnimPlaybackInActiveWVP;
    page.m_playbackForSelected = MovieController::AnimPlaybackForSelected;
    page.m_playWhenDragged = MovieController::AnimPlayWhenDragging;
    page.m_details = ViewPortSettings::GetDetailsDuringDragging();
    // Looks for the row of the current mode. load also accepts modes that have no row here, such
    // as bounding boxes, and the page then keeps the row it already had.
    for (int row = 0; row < int(std::size(kModeRows)); ++row)
        if (kModeRows[row] == ViewPortSettings::GetModeDuringDragging())
            page.m_modeRow = row;
    page.m_previewRow = PreviewViewPort::GetDefaultRenderType();
    // The lowest bit is tested first, so a mask of 3 shows row 0. A mask of 2 shows row 1, and one
    // with neither bit shows row 2. The rows must stay in the order of the modes table in
    // data_from_page.
    page.m_redrawRow = g_updateMode & 1 ? 0 : g_updateMode & 2 ? 1 : 2;
}

void ViewportPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CEditViewportOptionsPage&>(base);
    // Has to be worked out before the setters below overwrite the old values. Only the background
    // map and the grid lead to a redraw at the end.
    const bool redraw = (page.m_backgroundMap != 0) != ViewPortSettings::DrawBackgroundMap() ||
                        (page.m_grid != 0) != ViewPortSettings::DrawGrid();
    ViewPortSettings::DrawBackgroundMap(page.m_backgroundMap != 0);
    ViewPortSettings::DrawGrid(page.m_grid != 0);
    ViewPortSettings::UsePyramidalDepthBuffer(page.m_pyramidal != 0);
    GChildFrame::SetCreateWithCaption(page.m_caption != 0);
    ViewPortSettings::NeedSaveLastRenderedPicture(page.m_saveLastPicture != 0);
    ObjectSelector::FastSelection = page.m_fastSelection != 0;
    MovieController::AnimPlaybackInActiveWVP = page.m_playbackInActive != 0;
    MovieController::AnimPlaybackForSelected = page.m_playbackForSelected != 0;
    MovieController::AnimPlayWhenDragging = page.m_playWhenDragged != 0;
    GFieldRenderingInfo::setFieldOrder(FieldOrderOf(page.m_fieldOrder));
    ViewPortSettings::SetDetailsDuringDragging(int(page.m_details));
    // A list without a selection gives -1, and the mode then stays as it is.
    if (page.m_modeRow >= 0 && page.m_modeRow < int(std::size(kModeRows)))
        ViewPortSettings::SetModeDuringDragging(kModeRows[page.m_modeRow]);
    PreviewViewPort::SetDefaultRenderType(page.m_previewRow);
    // Comes after the new preview type is stored, so that whatever it updates can read the new
    // value.
    AbstractCtrlOwner::UpdateByName(kPreviewCtrlOwner, false);
    // Indexed by the radio row, and the reverse of the bit tests in data_to_page.
    static const unsigned char modes[] = {UpdateAll, UpdateActive, UpdateNone};
    if (page.m_redrawRow >= 0 && page.m_redrawRow < int(std::size(modes)))
        g_updateMode = modes[page.m_redrawRow];
    if (!redraw)
        return;
    // Viewports whose renderer type lies above the automatic redraw limit are passed over and keep
    // their present picture. The redraw mode chosen on the page plays no part in this loop.
    for (WorldViewPort_Iterator it; it(); ++it)
        if (it.viewport()->get_renderer_type() <= G3D_Object::WhatAutomaticRedraw())
            it.viewport()->invalidate_scene();
}

// The mode while dragging is stored as its renderer number and the redraw mode as its mask, not as
// page rows. The page can be rearranged without affecting saved settings, but renumbering
// RendererType would.
void ViewportPreference::save()
{
    RegistryManager& registry = RegistryManager::get();
    WriteFlag(kPyramidal, ViewPortSettings::UsePyramidalDepthBuffer());
    WriteFlag(kBackgroundMap, ViewPortSettings::DrawBackgroundMap());
    WriteFlag(kGrid, ViewPortSettings::DrawGrid());
    WriteFlag(kCaption, GChildFrame::IsCreateWithCaption() != 0);
    registry.WriteProfileInt(Section(), kFieldOrder, int(GFieldRenderingInfo::getFieldOrder()));
    WriteFlag(kSaveLastPicture, ViewPortSettings::NeedSaveLastRenderedPicture());
    WriteFlag(kFastSelection, ObjectSelector::FastSelection);
    WriteFlag(kPlayback, MovieController::AnimPlaybackInActiveWVP);
    WriteFlag(kPlaybackForSelected, MovieController::AnimPlaybackForSelected);
    WriteFlag(kPlayWhenDragged, MovieController::AnimPlayWhenDragging);
    WritePrefLong(Section(), kDetails, ViewPortSettings::GetDetailsDuringDragging());
    WritePrefLong(Section(), kMode, long(ViewPortSettings::GetModeDuringDragging()));
    registry.WriteProfileInt(Section(), kUpdateMode, g_updateMode);
    WritePrefLong(Section(), kPreviewType, PreviewViewPort::GetDefaultRenderType());
}

// The current value of a setting serves as the default for its read. The numeric ones are checked
// or limited in different ways before use.
void ViewportPreference::load()
{
    RegistryManager& registry = RegistryManager::get();
    ViewPortSettings::UsePyramidalDepthBuffer(
        ReadFlag(kPyramidal, ViewPortSettings::UsePyramidalDepthBuffer()));
    ViewPortSettings::DrawBackgroundMap(
        ReadFlag(kBackgroundMap, ViewPortSettings::DrawBackgroundMap()));
    ViewPortSettings::DrawGrid(ReadFlag(kGrid, ViewPortSettings::DrawGrid()));
    GChildFrame::SetCreateWithCaption(ReadFlag(kCaption, GChildFrame::IsCreateWithCaption() != 0));
    GFieldRenderingInfo::setFieldOrder(FieldOrderOf(long(registry.GetProfileInt(
        Section(), kFieldOrder, int(GFieldRenderingInfo::getFieldOrder())))));
    ViewPortSettings::NeedSaveLastRenderedPicture(
        ReadFlag(kSaveLastPicture, ViewPortSettings::NeedSaveLastRenderedPicture()));
    ObjectSelector::FastSelection = ReadFlag(kFastSelection, ObjectSelector::FastSelection);
    MovieController::AnimPlaybackInActiveWVP =
        ReadFlag(kPlayback, MovieController::AnimPlaybackInActiveWVP);
    MovieController::AnimPlaybackForSelected =
        ReadFlag(kPlaybackForSelected, MovieController::AnimPlaybackForSelected);
    MovieController::AnimPlayWhenDragging =
        ReadFlag(kPlayWhenDragged, MovieController::AnimPlayWhenDragging);
    long details = ViewPortSettings::GetDetailsDuringDragging();
    ReadPrefLong(Section(), kDetails, details);
    // A stored number outside the permitted range is moved to the nearest limit, not rejected.
    ViewPortSettings::SetDetailsDuringDragging(
        int(std::clamp(details, PreferenceRanges::MinDetails, PreferenceRanges::MaxDetails)));
    long mode = long(ViewPortSettings::GetModeDuringDragging());
    ReadPrefLong(Section(), kMode, mode);
    // Unlike the details, a mode out of range is ignored and the current one stays. The test
    // relies on the renderer types being numbered without gaps between these two ends.
    if (mode >= long(RendererType::BoundingBoxes) && mode <= long(RendererType::SoftwarePixel))
        ViewPortSettings::SetModeDuringDragging(RendererType(mode));
    // The cast keeps the low eight bits only, so a stored 257 would become 1.
    g_updateMode = (unsigned char)registry.GetProfileInt(Section(), kUpdateMode, g_updateMode);
    long preview = PreviewViewPort::GetDefaultRenderType();
    ReadPrefLong(Section(), kPreviewType, preview);
    PreviewViewPort::SetDefaultRenderType(int(preview));
    // Switched on at every load. It has no registry value, and save does not write it.
    ViewPortSettings::UseLandingOnDrop(true);
}

// Writes the version byte, the flag and then the field order as a word. load_project_data reads
// them in this sequence, so an added field needs a new version number and a matching test there.
void ViewportPreference::save_project_data(opstream& os)
{
    os.writeByte(Current);
    os.writeByte(ViewPortSettings::UsePyramidalDepthBuffer() ? 1 : 0);
    os.writeWord(uint16_t(GFieldRenderingInfo::getFieldOrder()));
}

// Reads the whole record into local variables first and applies it only after the stream check.
// Versions are compared for equality, so a number above 3 is read like version 3.
void ViewportPreference::load_project_data(ipstream& is)
{
    const uint8_t version = is.readByte();
    const bool pyramidal = is.readByte() != 0;
    // Version 0 has no such word in the stream, and reading one would eat into the data that
    // follows. The 0 used in its place means even first.
    const long order = version != WithoutFieldOrder ? is.readWord() : 0;
    RGB_Color background;
    // Only version 2 carries the colour. It must be read there even though current records no
    // longer contain it, or the stream would stand at the wrong place afterwards.
    if (version == WithBackgroundColor)
        is >> background;
    // A record cut short changes nothing.
    is.check();
    ViewPortSettings::UsePyramidalDepthBuffer(pyramidal);
    GFieldRenderingInfo::setFieldOrder(FieldOrderOf(order));
    // The colour from a version 2 record is handed to the scene and is not kept as a viewport
    // preference.
    if (version == WithBackgroundColor)
        G3D_Scene::BackgroundColorReadFix(background);
}

G_IMPLEMENT_META(ViewportPreference, GPreference, &g_hAppModule)
