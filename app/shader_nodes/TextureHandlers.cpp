/*
 * Moves picture and mapping settings between texture shaders and two kinds of property page, and
 * draws a preview of the mapped picture. For a node, get_editor builds the page, set_data fills
 * its members from the shader and get_data writes them back, returning 0 if the page, the shader
 * or the base step is not there to work with. A texture node adds a mapping node on the same
 * shader, so both change one object. The mapping page itself keeps track of whether the default
 * placement still holds. The preview draws copies on a board that is shared by all mapping nodes.
 */
#include "app/shader_nodes/TextureHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/pages/ImageLocationPage.h"
#include "app/pages/MaterialTitlePages.h"
#include "base/GString.h"
#include "image/PixelMap.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_META(TextureEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MaskedTextureEditorHandler, TextureEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PictureOpacityEditorHandler, TextureEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ImageFileEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MappingEditorHandler, GEditorHandler, &g_hAppModule)

namespace
{
// These objects pair a handler class with the shader class it edits while the module's statics are
// built. ImageFileEditorHandler and MappingEditorHandler have no entry here; a mapping node comes
// from TextureEditorHandler::collect_subnodes.
const GEditorRegistrator gTextureEditor(&TextureEditorHandler::gMetaClass_,
                                        &AdvancedTextureShader::gMetaClass_);
const GEditorRegistrator gMaskedTextureEditor(&MaskedTextureEditorHandler::gMetaClass_,
                                              &AdvancedMaskedTextureShader::gMetaClass_);
const GEditorRegistrator gPictureOpacityEditor(&PictureOpacityEditorHandler::gMetaClass_,
                                               &PictureOpacityShader::gMetaClass_);

/// The page's ranges.
constexpr double kMapLeastTiling = 0.00001, kMapMostTiling = 100000.0;
// Used with both signs, so a shift runs from -1 to 1.
constexpr double kMapShiftBound = 1.0;
constexpr double kMapMostSoftEdge = 1.0;
// Upper ends only; the exchange passes 0 as the lower end. The rate is in percent as typed, so its
// limit of 1000 reaches the shader as 10.
constexpr double kMapMostRate = 1000.0, kMapMostScale = 1000.0;
constexpr double kMapLeastSamples = 8.0, kMapMostSamples = 512.0;
/// The sampling rate is shown in percent.
constexpr double kMapPercent = 100.0;
// The largest finite float, which leaves the rotation curve practically unbounded. The page gives
// the rotation no range either.
constexpr double kMapLargestFloat = 3.4028234663852886e38;

/// The mapping preview: the board stands 0.1 in front of its centre along
/// X, looking back, at this angle of view.
constexpr double kMapPreviewDistance = 0.1;
constexpr float kMapPreviewAngle = 1.0466667f;

/// The edits whose change leaves the default placement.
const unsigned kPlacementEdits[] = {IDC_MAP_MAX_SAMPLES, IDC_MAP_ROTATE,  IDC_MAP_TILING_X,
                                    IDC_MAP_TILING_Y,    IDC_MAP_SHIFT_X, IDC_MAP_SHIFT_Y,
                                    IDC_MAP_SOFT_X,      IDC_MAP_SOFT_Y,  IDC_MAP_SAMPLING_RATE,
                                    IDC_MAP_PYR_SCALE};

// Holds the board of the latest preview and is empty before the first one. As there is a single
// static for the whole program, OnPePreview can destroy an earlier board even if another node made
// it.
TGPointer<FlipBoard>& MappingPreviewBoard()
{
    static TGPointer<FlipBoard> board;
    return board;
}

// The range check takes the edit control and not the value, so it can come before the value is
// read. The limits are in the units shown on the page, percent in the case of the sampling rate.
void MapNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value, double min,
                       double max)
{
    DDV_MinMaxNumEdit(dx, edit, min, max);
    DDX_Double(dx, id, value);
}

// Joins the two strings without a separator, so a gap between them has to be part of the first
// string. A second id of 0 gives a name of one part, and a second string that fails to load is
// left out.
GString MapCurveName(unsigned first, unsigned second)
{
    GString name, more;
    name.loadString(g_hAppModule, first);
    if (second && more.loadString(g_hAppModule, second))
        name += more;
    return name;
}
} // namespace

// ---------------------------------------------------------------- texture

AdvancedTextureShader* TextureEditorHandler::texture() const
{
    return HandledObject<AdvancedTextureShader>(*this);
}

// The alpha switches are set before the dialog is created. If creation fails, the page is deleted
// here and the caller gets null.
PEPage* TextureEditorHandler::MakePicturePage(CWnd* parent, bool alpha)
{
    auto* page = new ImageLocationPEPage(parent);
    page->show_alpha_ctrls(alpha);
    if (!page->Create(IDD_IMAGE_LOCATION, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

PEPage* TextureEditorHandler::get_editor(CWnd* parent)
{
    return MakePicturePage(parent, true);
}

void TextureEditorHandler::set_object(GObject* object)
{
    // The cast gives null for any other object, so an unsuitable object replaces the earlier
    // shader with none.
    GEditorHandler::set_object(g_cast<AdvancedTextureShader>(object));
}

void TextureEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The child gets the same shader as this node, before it joins the collection. Each call makes
    // a new handler.
    auto* mapping = new MappingEditorHandler;
    mapping->set_object(get_object());
    children.insert(mapping);
}

int TextureEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    AdvancedTextureShader* shader = texture();
    if (!page || !shader || !GEditorHandler::get_data(base))
        return 0;
    // A copy taken before the two steps that may alter the location, the setter and the transfer
    // into the track. Comparing after both catches a change made by either, and an unchanged
    // picture keeps its representations.
    const PixelMapLocation before = shader->get_map_location();
    shader->set_map_location(page->get_map_location());
    page->from_dialog_to_track(shader->map_location_track());
    if (shader->get_map_location() != before)
        reset_representation();
    shader->set_use_alpha(page->m_useAlpha != 0);
    // The pyramidal filter is reset only if the inversion differs, and after the new state is
    // stored, so whatever is built next starts from the new state.
    const bool invert = page->m_invertAlpha != 0;
    if (invert != shader->get_invert_alpha())
    {
        shader->set_invert_alpha(invert);
        shader->reset_pyramidal_filter();
    }
    return 1;
}

void TextureEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    AdvancedTextureShader* shader = texture();
    if (!page || !shader)
        return;
    // The page's members are filled first; the base step comes last, when they hold the shader's
    // values.
    page->set_map_location(shader->get_map_location());
    page->from_track_to_dialog(shader->map_location_track());
    page->m_useAlpha = shader->get_use_alpha() ? 1 : 0;
    page->m_invertAlpha = shader->get_invert_alpha() ? 1 : 0;
    GEditorHandler::set_data(base);
}

void TextureEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    AdvancedTextureShader* shader = texture();
    // Until the edit has a window there is nothing to pair with the track.
    if (page && shader && page->name_edit().GetSafeHwnd())
        page->wnd_track_pair(page->name_edit(), shader->map_location_track());
}

void TextureEditorHandler::reset_representation()
{
    // Works outwards from the shader to the parent's object. A node without a parent, or with a
    // parent that holds no object, stops after the shader.
    set_object_representation(get_object(), nullptr);
    GEditorHandler* parent = get_parent();
    GObject* owner = parent ? parent->get_object() : nullptr;
    if (!owner)
        return;
    set_object_representation(owner, nullptr);
    // A contents keeps a map of representations besides its own. The map is emptied before the
    // refresh, so that the refresh does not meet the old entries.
    if (auto* contents = g_cast<Contents>(owner))
    {
        contents->clear_representation_map();
        RefreshContentsPicture(*contents);
    }
}

PEPage* MaskedTextureEditorHandler::get_editor(CWnd* parent)
{
    // Only the showing of the alpha switches differs. get_data and set_data are inherited, so the
    // page's alpha members still travel to and from the shader.
    return MakePicturePage(parent, false);
}

PEPage* PictureOpacityEditorHandler::get_editor(CWnd* parent)
{
    return MakePicturePage(parent, false);
}

// ---------------------------------------------------------------- image file

PEPage* ImageFileEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new ImageLocationPEPage(parent);
    if (!page->Create(IDD_IMAGE_LOCATION, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int ImageFileEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    auto* shader = HandledObject<AdvancedTextureShader>(*this);
    if (!page || !shader || !GEditorHandler::get_data(base))
        return 0;
    // The comparison can come before the write because the setter is the one step here that
    // changes the location. The page's alpha members are not read.
    if (shader->get_map_location() != page->get_map_location())
    {
        shader->set_map_location(page->get_map_location());
        reset_representation();
    }
    return 1;
}

void ImageFileEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    auto* shader = HandledObject<AdvancedTextureShader>(*this);
    if (!page || !shader)
        return;
    page->set_map_location(shader->get_map_location());
    GEditorHandler::set_data(base);
}

void ImageFileEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    auto* shader = HandledObject<AdvancedTextureShader>(*this);
    if (page && shader && page->name_edit().GetSafeHwnd())
        page->wnd_track_pair(page->name_edit(), shader->map_location_track());
}

void ImageFileEditorHandler::reset_representation()
{
    // Leaves the parent's object alone, unlike the texture handler. The method is virtual, so a
    // derived handler can clear more.
    set_object_representation(get_object(), nullptr);
}

// ---------------------------------------------------------------- mapping page

IMPLEMENT_DYNAMIC(MappingPEPage, PEPage)

BEGIN_MESSAGE_MAP(MappingPEPage, PEPage)
ON_EN_CHANGE(IDC_MAP_MAX_SAMPLES, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_ROTATE, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_TILING_X, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_TILING_Y, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_SHIFT_X, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_SHIFT_Y, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_SOFT_X, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_SOFT_Y, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_SAMPLING_RATE, OnPlacementChanged)
ON_EN_CHANGE(IDC_MAP_PYR_SCALE, OnPlacementChanged)
END_MESSAGE_MAP()

MappingPEPage::MappingPEPage(CWnd* parent) : PEPage(IDD_MAPPING_PAGE, parent) {}

void MappingPEPage::DoDataExchange(CDataExchange* dx)
{
    // Filling the edits makes them send EN_CHANGE, which must not pass for typing by the user.
    // m_exchanging marks this time for OnPlacementChanged. The former value is put back at the
    // end, not false, so an exchange run inside another leaves the flag set for the outer one.
    const bool nested = m_exchanging;
    m_exchanging = true;
    PEPage::DoDataExchange(dx);
    // The controls are attached to their windows once, in the first exchange; later exchanges only
    // move values. The flag also tells idle that the controls can be queried.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_MAP_PYRAMIDAL, m_pyramidal);
        DDX_Control(dx, IDC_MAP_SUPER_SAMPLING, m_superSampling);
        DDX_Control(dx, IDC_MAP_MIRROR_X, m_mirrorXBox);
        DDX_Control(dx, IDC_MAP_MIRROR_Y, m_mirrorYBox);
        DDX_Control(dx, IDC_MAP_CUBE, m_cubeBox);
        DDX_Control(dx, IDC_MAP_DEFAULT, m_defaultBox);
        DDX_Control(dx, IDC_MAP_SAMPLING_RATE, m_samplingEdit);
        DDX_Control(dx, IDC_MAP_MAX_SAMPLES, m_maxSamplesEdit);
        DDX_Control(dx, IDC_MAP_PYR_SCALE, m_pyrScaleEdit);
        DDX_Control(dx, IDC_MAP_SOFT_Y, m_softYEdit);
        DDX_Control(dx, IDC_MAP_SOFT_X, m_softXEdit);
        DDX_Control(dx, IDC_MAP_SHIFT_Y, m_shiftYEdit);
        DDX_Control(dx, IDC_MAP_SHIFT_X, m_shiftXEdit);
        DDX_Control(dx, IDC_MAP_TILING_Y, m_tilingYEdit);
        DDX_Control(dx, IDC_MAP_TILING_X, m_tilingXEdit);
        DDX_Control(dx, IDC_MAP_ROTATE, m_rotateEdit);
        m_bound = true;
    }
    // The index counts from the first button of the group, so 0 is the pyramidal filter and -1
    // means that no button is chosen.
    DDX_Radio(dx, IDC_MAP_PYRAMIDAL, m_filtering);
    DDX_Check(dx, IDC_MAP_MIRROR_X, m_mirror_x);
    DDX_Check(dx, IDC_MAP_MIRROR_Y, m_mirror_y);
    DDX_Check(dx, IDC_MAP_CUBE, m_cubic);
    // Read before the comparison below, which may overrule it. If a mirror was shown as 0 and is
    // now ticked, 1 differs from 0 and m_default becomes 0, whatever its box said.
    DDX_Check(dx, IDC_MAP_DEFAULT, m_default);
    // A click on a mirror or the cube is a placement edit as well.
    if (dx->m_bSaveAndValidate &&
        (m_mirror_x != m_shownMirrorX || m_mirror_y != m_shownMirrorY || m_cubic != m_shownCubic))
        leave_default_placement();
    // Recorded in both directions: after a load these equal what the page shows, and after a save
    // a click already handled does not count again in the next one.
    m_shownMirrorX = m_mirror_x;
    m_shownMirrorY = m_mirror_y;
    m_shownCubic = m_cubic;
    MapNumberExchange(dx, IDC_MAP_SAMPLING_RATE, m_samplingEdit, m_sampling_rate, 0, kMapMostRate);
    MapNumberExchange(dx, IDC_MAP_MAX_SAMPLES, m_maxSamplesEdit, m_max_samples, kMapLeastSamples,
                      kMapMostSamples);
    MapNumberExchange(dx, IDC_MAP_PYR_SCALE, m_pyrScaleEdit, m_pyramidal_scale, 0, kMapMostScale);
    MapNumberExchange(dx, IDC_MAP_SOFT_Y, m_softYEdit, m_soft_y, 0, kMapMostSoftEdge);
    MapNumberExchange(dx, IDC_MAP_SOFT_X, m_softXEdit, m_soft_x, 0, kMapMostSoftEdge);
    MapNumberExchange(dx, IDC_MAP_SHIFT_Y, m_shiftYEdit, m_shift_y, -kMapShiftBound,
                      kMapShiftBound);
    MapNumberExchange(dx, IDC_MAP_SHIFT_X, m_shiftXEdit, m_shift_x, -kMapShiftBound,
                      kMapShiftBound);
    MapNumberExchange(dx, IDC_MAP_TILING_Y, m_tilingYEdit, m_tiling_y, kMapLeastTiling,
                      kMapMostTiling);
    MapNumberExchange(dx, IDC_MAP_TILING_X, m_tilingXEdit, m_tiling_x, kMapLeastTiling,
                      kMapMostTiling);
    // The rotation is the one number transferred without a range.
    DDX_Double(dx, IDC_MAP_ROTATE, m_rotation);
    // The placement values are checked a second time, now as numbers and after all of them are
    // read. The sampling rate, the sample count and the pyramid scale have only the check on their
    // edits.
    DDV_MinMaxDouble(dx, m_tiling_x, kMapLeastTiling, kMapMostTiling);
    DDV_MinMaxDouble(dx, m_tiling_y, kMapLeastTiling, kMapMostTiling);
    DDV_MinMaxDouble(dx, m_shift_x, -kMapShiftBound, kMapShiftBound);
    DDV_MinMaxDouble(dx, m_shift_y, -kMapShiftBound, kMapShiftBound);
    DDV_MinMaxDouble(dx, m_soft_x, 0, kMapMostSoftEdge);
    DDV_MinMaxDouble(dx, m_soft_y, 0, kMapMostSoftEdge);
    m_exchanging = nested;
}

void MappingPEPage::idle()
{
    // The buttons are polled here instead of being followed by click messages, so the edits match
    // them whether the user or an exchange set them. Before the first exchange the controls have
    // no windows and are left alone.
    PEPage::idle();
    if (!m_bound)
        return;
    const bool sampling = m_superSampling.GetCheck() == BST_CHECKED;
    m_samplingEdit.EnableWindow(sampling);
    m_maxSamplesEdit.EnableWindow(sampling);
    m_pyrScaleEdit.EnableWindow(m_pyramidal.GetCheck() == BST_CHECKED);
}

void MappingPEPage::OnPlacementChanged()
{
    // Without this test, showing a shader that uses the default placement would switch the default
    // off as soon as its edits are filled.
    if (!m_exchanging)
        leave_default_placement();
}

void MappingPEPage::leave_default_placement()
{
    // Both are needed: clearing the box changes what the user sees, and clearing the member covers
    // a save under way that has already read the box.
    m_default = 0;
    if (m_defaultBox.GetSafeHwnd())
        m_defaultBox.SetCheck(BST_UNCHECKED);
}

// ---------------------------------------------------------------- mapping handler

BEGIN_MESSAGE_MAP(MappingEditorHandler, ShaderPropertyEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

AdvancedTextureShader* MappingEditorHandler::texture() const
{
    return HandledObject<AdvancedTextureShader>(*this);
}

void MappingEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<AdvancedTextureShader>(object) ? object : nullptr);
}

PEPage* MappingEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new MappingPEPage(parent);
    if (!page->Create(IDD_MAPPING_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    // Done after creation, as the button has no window before that. MappingPEPage::idle enables
    // and disables only edits, so it does not undo this.
    if (g_cast<PictureProfileShader>(get_object()))
        if (CWnd* pyramidal = page->GetDlgItem(IDC_MAP_PYRAMIDAL))
            pyramidal->EnableWindow(FALSE);
    return page;
}

int MappingEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<MappingPEPage*>(&base);
    AdvancedTextureShader* shader = texture();
    MappingParameters* m = shader ? shader->get_mapping() : nullptr;
    if (!page || !m || !GEditorHandler::get_data(base))
        return 0;
    // The default placement is off while the values are written and takes the page's state only
    // after them. The typed values are thus stored even if the default stays chosen, and set_data
    // can show them again.
    m->set_default_mapping(false);
    shader->set_x_soft_border(float(double(page->m_soft_x)));
    shader->set_y_soft_border(float(double(page->m_soft_y)));
    m->set_mirror_x(page->m_mirror_x != 0);
    m->set_mirror_y(page->m_mirror_y != 0);
    m->set_x_scale(float(double(page->m_tiling_x)));
    m->set_y_scale(float(double(page->m_tiling_y)));
    m->set_x_shift(float(double(page->m_shift_x)));
    m->set_y_shift(float(double(page->m_shift_y)));
    m->set_angle_in_degrees(float(double(page->m_rotation)));
    m->set_default_mapping(page->m_default != 0);
    // Only the advanced kind of parameters has cubic mapping. For another kind the page's switch
    // has no effect, and set_data shows it as off.
    if (auto* advanced = g_cast<AdvancedMappingParameters>(m))
        advanced->enable_cubic_mapping(page->m_cubic != 0);
    // With no button chosen, -1 becomes 0, the index of the first button.
    shader->set_filtering_method(page->m_filtering < 0 ? 0 : page->m_filtering);
    // Percent to factor: 250 on the page is stored as 2.5, and set_data multiplies by 100 to show
    // 250 again.
    shader->set_supersampling(double(page->m_sampling_rate) / kMapPercent);
    shader->set_max_samples(page->m_max_samples);
    shader->set_pyramidal_scale(float(double(page->m_pyramidal_scale)));
    // Comes after the setters, when all the new values are in place.
    shader->update_internal_parameters();
    return 1;
}

void MappingEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<MappingPEPage*>(&base);
    AdvancedTextureShader* shader = texture();
    MappingParameters* m = shader ? shader->get_mapping() : nullptr;
    if (!page || !m)
        return;
    // The stored placement, not the default one the getters give.
    const bool placedByDefault = m->default_mapping_used();
    m->set_default_mapping(false);
    page->m_soft_x = shader->get_x_soft_border();
    page->m_soft_y = shader->get_y_soft_border();
    page->m_mirror_x = m->mirror_x() ? 1 : 0;
    page->m_mirror_y = m->mirror_y() ? 1 : 0;
    page->m_tiling_x = m->get_x_scale();
    page->m_tiling_y = m->get_y_scale();
    page->m_shift_x = m->get_x_shift();
    page->m_shift_y = m->get_y_shift();
    page->m_rotation = m->get_angle_in_degrees();
    auto* advanced = g_cast<AdvancedMappingParameters>(m);
    page->m_cubic = advanced && advanced->cubic_mapping_enabled() ? 1 : 0;
    page->m_default = placedByDefault ? 1 : 0;
    // Put back only after the last placement getter has run; any earlier and the remaining getters
    // would give default values. Restoring it also means that showing the page does not change
    // which placement the shader uses.
    m->set_default_mapping(placedByDefault);
    page->m_filtering = int(shader->get_filtering_method());
    page->m_sampling_rate = shader->get_supersampling() * kMapPercent;
    page->m_max_samples = shader->get_max_samples();
    page->m_pyramidal_scale = shader->get_pyramidal_scale();
    GEditorHandler::set_data(base);
}

void MappingEditorHandler::map_controls_to_tracks(PEPage& page)
{
    AdvancedTextureShader* shader = texture();
    MappingParameters* m = shader ? shader->get_mapping() : nullptr;
    if (!m)
        return;
    // Only these five placement values are paired with tracks. The track members are references,
    // so the table can be built only after m is known to exist. An edit that the dialog lacks is
    // skipped.
    const struct
    {
        unsigned id;
        GAnimationTrack& track;
    } pairs[] = {{IDC_MAP_TILING_X, m->x_scale_track()},
                 {IDC_MAP_TILING_Y, m->y_scale_track()},
                 {IDC_MAP_SHIFT_X, m->x_shift_track()},
                 {IDC_MAP_SHIFT_Y, m->y_shift_track()},
                 {IDC_MAP_ROTATE, m->angle_track()}};
    for (const auto& pair : pairs)
        if (CWnd* control = page.GetDlgItem(int(pair.id)))
            page.wnd_track_pair(*control, pair.track);
}

void MappingEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    AdvancedTextureShader* shader = texture();
    MappingParameters* m = shader ? shader->get_mapping() : nullptr;
    if (!tracks || !m)
        return;
    // The tiling and shift limits are the page's own constants, so curve and edit keep the same
    // range. The X and Y curves of a pair differ in colour; the rotation has no axis, so its
    // second name is 0.
    const struct
    {
        GAnimationTrack& track;
        unsigned name, axis;
        double min, max;
        RGB_Color colour;
    } items[] = {
        {m->x_scale_track(), IDS_CURVE_TILING, IDS_CURVE_X, kMapLeastTiling, kMapMostTiling,
         GCurveEditor::getRColor()},
        {m->y_scale_track(), IDS_CURVE_TILING, IDS_CURVE_Y, kMapLeastTiling, kMapMostTiling,
         GCurveEditor::getGColor()},
        {m->x_shift_track(), IDS_CURVE_SHIFT, IDS_CURVE_X, -kMapShiftBound, kMapShiftBound,
         GCurveEditor::getRColor()},
        {m->y_shift_track(), IDS_CURVE_SHIFT, IDS_CURVE_Y, -kMapShiftBound, kMapShiftBound,
         GCurveEditor::getGColor()},
        {m->angle_track(), IDS_CURVE_ROTATE, 0, -kMapLargestFloat, kMapLargestFloat,
         GCurveEditor::getRColor()},
    };
    // The track member is a reference, so its address is that of the shader's own track and stays
    // valid when this local table is gone.
    for (const auto& item : items)
        tracks->append(new TrackServiceItem(&item.track,
                                            new DoubleTrackDivider(item.min, item.max, 1.0, 0.0),
                                            MapCurveName(item.name, item.axis), item.colour));
}

void MappingEditorHandler::OnPePreview()
{
    // Without a shader or a viewport this returns before anything is allocated, and the board of
    // the last preview stays in place.
    GProjection* window = GetPreviewWnd(1);
    AdvancedTextureShader* shader = texture();
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!shader || !port)
        return;
    auto* board = new FlipBoard;
    board->isForPreview(1);
    board->set_apply_shaders(true);
    board->set_facing_mode(0);
    // The board gets a clone, so the shader being edited is not itself attached to a preview
    // object.
    if (auto* copy = g_cast<AdvancedTextureShader>(shader->clone(true)))
        board->attach_shader(copy);
    // A board draws the samples of a picture of its own: the shader's, which
    // the copy then colours through its mapping.
    if (const PixelMap* picture = shader->get_map())
        board->set_picture(new PixelMap(*picture));

    // The viewport's camera is read, changed and set again, so the fields not named here keep
    // their values. For a box centred on the origin the camera stands at (0.1, 0, 0) and looks
    // along (-1, 0, 0) with Z up.
    CameraParameters_Info camera = port->getCameraInfo();
    const GBox box = board->bounding_box();
    camera.position = box.getCenter() + Vector3D(kMapPreviewDistance, 0, 0);
    camera.normal = Vector3D(-1, 0, 0);
    camera.up = Vector3D(0, 0, 1);
    camera.height = 1.0f;
    camera.angle = kMapPreviewAngle;
    port->setCameraInfo(camera);

    // The viewport gets the new list before the earlier board is destroyed, so it is not left with
    // a list that names a destroyed board. The shared pointer is overwritten only after that, as
    // it is the way to reach the old board.
    G3D_ObjectListToRender list;
    list.insert(board);
    port->set_rendering_list(list);
    if (FlipBoard* previous = MappingPreviewBoard().get())
        GStreamable::Destroy(previous);
    MappingPreviewBoard() = board;
    // The drawing comes last, once the camera, the list and the renderer are set.
    port->set_renderer_type(RendererType::SoftwarePixel);
    draw_preview(false);
}
