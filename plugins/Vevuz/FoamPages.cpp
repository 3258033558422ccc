/*
 * Connects the two foam shaders with their pages in the property editor. Each handler accepts just
 * its own shader class, copies the shader's values into the page's members in set_data and back in
 * get_data, and collect_subnodes adds child handlers for the shader's parts. Dialog exchange moves
 * the values between members and controls. The handler of the current foam also rebuilds its
 * children when the style changes and draws a preview framed on the area's boundary. Registrators
 * at the end tie the handlers to the shader classes.
 */
#include "plugins/Vevuz/FoamPages.h"

#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/nature/GradientHandler.h"
#include "app/nature/NoisePages.h"
#include "app/object_nodes/nature/ConditionPages.h"
#include "app/shader_nodes/ColorPages.h"
#include "app/shader_nodes/PhotometryHandlers.h"
#include "app/shader_nodes/TextureHandlers.h"
#include "math/GBox.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/ColorDeviation.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

using namespace RiverPageText;

G_IMPLEMENT_META(FoamEditorHandler, ShaderEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(FoamPlacingConditionsHandler, GEditorHandler, &g_hVevuzModule)
G_IMPLEMENT_META(FoamShaderHandler, GEditorHandler, &g_hVevuzModule)

namespace
{
enum FoamPageId : unsigned
{
    IDD_FOAM_ON_RIVER = 14373,
    IDD_FOAM_PATTERN_STYLE = 14375,
};
enum FoamPageControl : int
{
    IDC_FOAM_ENABLE = 1131,
    IDC_FOAM_LEFT = 1132,
    IDC_FOAM_RIGHT = 1133,
    IDC_FOAM_MIXING = 1134,
    IDC_FOAM_TEXTURE = 1138,
    IDC_FOAM_NOISE = 1139,
    IDC_FOAM_ADDITIONAL = 1141,
};
// Limits given to the number fields: both bands run from 0.01 to 0.5, the mixing depth from 0 to
// 10000.
constexpr double kLeastBand = 0.01, kMostBand = 0.5, kMostMixing = 10000;
// Equals the index the radio exchange gives for the first button of the group, the texture one, so
// the page's style can be stored in the shader without conversion.
constexpr int kTextureStyle = 0;

/// The gradient of a deviation with its colour track.
void AppendGradient(GEditorHandlerCollection& children, NewColorDeviation& deviation)
{
    // The handler needs both the colour data and its track: with the data alone it would have no
    // link to the deviation's animation.
    auto* gradient = new GGradientHandler;
    gradient->set_object(deviation.get_color_data());
    gradient->set_track(&deviation.color_track());
    children.insert(gradient);
}
} // namespace

FoamOnRiverPage::FoamOnRiverPage(CWnd* parent) : PEPage(IDD_FOAM_ON_RIVER, parent) {}

void FoamOnRiverPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FOAM_ENABLE, m_enabled);
    DDX_Check(dx, IDC_FOAM_ENABLE, enabled);
    NumberExchange(dx, IDC_FOAM_LEFT, m_left, left, kLeastBand, kMostBand);
    NumberExchange(dx, IDC_FOAM_RIGHT, m_right, right, kLeastBand, kMostBand);
    NumberExchange(dx, IDC_FOAM_MIXING, m_mixing, mixing, 0, kMostMixing);
}

FoamPatternStylePage::FoamPatternStylePage(CWnd* parent) : PEPage(IDD_FOAM_PATTERN_STYLE, parent) {}

void FoamPatternStylePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FOAM_TEXTURE, m_texture);
    DDX_Control(dx, IDC_FOAM_NOISE, m_noise);
    // The exchange works on the whole radio group beginning at the texture button and yields a
    // zero-based index: 0 when texture is selected. The order of the buttons in the dialog
    // therefore fixes the style numbers.
    DDX_Radio(dx, IDC_FOAM_TEXTURE, style);
    DDX_Control(dx, IDC_FOAM_ADDITIONAL, m_additional);
    DDX_Check(dx, IDC_FOAM_ADDITIONAL, additional);
}

// --- the foam of the first version -------------------------------------------------------

void FoamEditorHandler::set_object(GObject* object)
{
    // An object of another class is ignored without a message, and the handler keeps the object it
    // had before.
    if (g_cast<RiverFoamShader>(object))
        ShaderEditorHandler::set_object(object);
}

PEPage* FoamEditorHandler::get_editor(CWnd* parent)
{
    return PageOn(new FoamOnRiverPage(parent), IDD_FOAM_ON_RIVER, parent);
}

void FoamEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<FoamOnRiverPage*>(&base);
    auto* foam = g_cast<RiverFoamShader>(get_object());
    if (!page || !foam)
        return;
    double left = 0, right = 0;
    // Both band widths come back through reference arguments, so they pass through locals before
    // going to the page.
    foam->getAddFoamPar(left, right);
    page->left = left;
    page->right = right;
    page->enabled = foam->enableFoamBesideShores() ? 1 : 0;
    page->mixing = foam->getMixingDepth();
    // The base call comes last, when the page's members already hold the shader's values.
    GEditorHandler::set_data(base);
}

int FoamEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<FoamOnRiverPage*>(&base);
    auto* foam = g_cast<RiverFoamShader>(get_object());
    // Here the base call comes first, the reverse of set_data: the members are read after it has
    // succeeded, and on failure the shader stays untouched and 0 is returned.
    if (!page || !foam || !GEditorHandler::get_data(base))
        return 0;
    foam->setAddFoamPar(page->left, page->right);
    foam->enableFoamBesideShores(page->enabled != 0);
    foam->setMixingDepth(page->mixing);
    return 1;
}

void FoamEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* foam = g_cast<RiverFoamShader>(get_object());
    if (!foam)
        return;
    // The placing and photometry children edit the same foam object as this node, while the
    // gradient and noise children work on parts that the foam hands out.
    AppendChild(children, new FoamPlacingConditionsHandler, foam);
    AppendChild(children, new PhotometryEditorHandler, foam);
    AppendGradient(children, foam->get_colour_deviation());
    AppendChild(children, new Noise2DParametresHandler, foam->get_noise());
}

void FoamPlacingConditionsHandler::set_object(GObject* object)
{
    if (g_cast<RiverFoamShader>(object))
        GEditorHandler::set_object(object);
}

PEPage* FoamPlacingConditionsHandler::get_editor(CWnd* parent)
{
    auto* page = new PlacingConditionsDialog(parent);
    // When the window cannot be created the page has no other owner yet, so it is deleted here and
    // the caller gets null.
    if (!page->Create(IDD_PLACING_CONDITIONS, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void FoamPlacingConditionsHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<PlacingConditionsDialog*>(&base);
    auto* foam = g_cast<RiverFoamShader>(get_object());
    if (!page || !foam)
        return;
    const RiverFoamShader::Conditions c = foam->getFoamShaderPar();
    page->m_ignore = foam->get_ignore_all() ? 1 : 0;
    page->m_minHeight = c.altitude_min;
    page->m_maxHeight = c.altitude_max;
    page->m_azimuth = c.orientation;
    page->m_azimuthRange = c.orientation_range;
    page->m_minSlopeAngle = c.slope_min;
    page->m_maxSlopeAngle = c.slope_max;
    page->m_threshold = c.flat_limit;
    // The two reference heights go to the page for display. get_data does not write them back, so
    // a change to them there would not reach the shader.
    page->m_lowestTerrainHeight = foam->get_reference_values()[0];
    page->m_highestTerrainHeight = foam->get_reference_values()[1];
    GEditorHandler::set_data(base);
}

int FoamPlacingConditionsHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<PlacingConditionsDialog*>(&base);
    auto* foam = g_cast<RiverFoamShader>(get_object());
    if (!page || !foam || !GEditorHandler::get_data(base))
        return 0;
    foam->set_ignore_all(page->m_ignore != 0);
    // Starts from a fresh structure instead of the shader's current one, so each field that
    // set_data shows has to be filled in here. A condition added to the page must be added in both
    // places, or applying the page resets it.
    RiverFoamShader::Conditions c;
    c.altitude_min = page->m_minHeight;
    c.altitude_max = page->m_maxHeight;
    c.orientation = page->m_azimuth;
    c.orientation_range = page->m_azimuthRange;
    c.slope_min = page->m_minSlopeAngle;
    c.slope_max = page->m_maxSlopeAngle;
    c.flat_limit = page->m_threshold;
    foam->setFoamShaderPar(c);
    return 1;
}

// --- the current foam --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(FoamShaderHandler, ShaderEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnShowPreview)
END_MESSAGE_MAP()

void FoamShaderHandler::set_object(GObject* object)
{
    if (g_cast<FoamShader>(object))
        ShaderEditorHandler::set_object(object);
}

PEPage* FoamShaderHandler::get_editor(CWnd* parent)
{
    return PageOn(new FoamPatternStylePage(parent), IDD_FOAM_PATTERN_STYLE, parent);
}

void FoamShaderHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<FoamPatternStylePage*>(&base);
    auto* foam = g_cast<FoamShader>(get_object());
    if (!page || !foam)
        return;
    page->style = foam->get_foam_style();
    page->additional = foam->get_additional_foam() ? 1 : 0;
    GEditorHandler::set_data(base);
}

int FoamShaderHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<FoamPatternStylePage*>(&base);
    auto* foam = g_cast<FoamShader>(get_object());
    if (!page || !foam || !GEditorHandler::get_data(base))
        return 0;
    // Compared before the new style is stored; afterwards the two would be equal and the change
    // would go unnoticed.
    const bool restyled = foam->get_foam_style() != page->style;
    foam->set_foam_style(page->style);
    foam->set_additional_foam(page->additional != 0);
    // The style decides which children this node has. Going from 0 to 1, for example, replaces the
    // texture child by gradient, noise and constant colour, so the subtree must be collected
    // again. Without a property editor there is no tree to refresh.
    if (restyled)
        if (PropertiesEditor* editor = get_property_editor())
            editor->delayed_refresh_subtree_of(this);
    return 1;
}

void FoamShaderHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* foam = g_cast<FoamShader>(get_object());
    if (!foam)
        return;
    // Any style other than 0 takes the noise branch. The photometry child is added for both.
    if (foam->get_foam_style() != kTextureStyle)
    {
        AppendGradient(children, foam->get_colour_deviation());
        AppendChild(children, new Noise2DParametresHandler, foam->get_noise());
        AppendChild(children, new ConstantColorEditorHandler, foam->get_const_color_shader());
    }
    else
        AppendChild(children, new TextureEditorHandler, foam->get_texture_shader());
    AppendChild(children, new PhotometryEditorHandler, foam->get_phong());
}

// Finds the mesh that carries the foam's area, puts it alone into the preview's rendering list,
// moves the camera to face the area's boundary and draws. It returns without drawing if the
// preview, the area, its boundary line or the mesh cannot be found.
void FoamShaderHandler::OnShowPreview()
{
    GProjection* window = GetPreviewWnd(0);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port || !g_cast<FoamShader>(get_object()))
        return;
    Area* area = nullptr;
    // Climbs the editor tree and stops at the nearest ancestor whose object is an area. The shader
    // itself is not asked where it is used; the node's place in the tree tells it.
    for (GEditorHandler* h = get_parent(); h && !area; h = h->get_parent())
        area = g_cast<Area>(h->get_object());
    auto* line = g_cast<AbstractLineOnMesh>(area ? area->get_area_boundary() : nullptr);
    G3D_Object* shown = line ? line->get_mesh() : nullptr;
    if (!shown)
        return;
    shown->isForPreview(0);
    G3D_ObjectListToRender list;
    list.insert(shown);
    port->set_rendering_list(list);
    // The box is that of the boundary line, not of the whole mesh, so a small area on a long river
    // still fills the view. It is brought into world space because the camera is placed there.
    GBox box = line->bounding_box();
    box.modify(line->make_global());
    // The centre is the origin plus half the diagonal, and r is half the diagonal's length. With
    // perpendicular edges of 2, 3 and 6 the diagonal is 7 and r is 3.5: the camera stands 3.5
    // before the centre and is given 7 as its fourth value.
    const Vector3D centre = box.getOrigin() + (box.getX() + box.getY() + box.getZ()) / 2;
    const double r = (box.getX() + box.getY() + box.getZ()).length() / 2;
    // The viewing direction and up vector are kept from the current camera, so the preview moves
    // to the area without turning.
    const CameraParameters_Info now = port->getCameraInfo();
    const Vector3D direction = now.normal.normalized();
    port->setCameraInfo(
        CameraParameters_Info(centre - direction * r, direction, now.up, float(2 * r), 0.0f));
    port->set_renderer_type(RendererType::SoftwarePixel);
    // The river's mesh is prepared for a given render type, so this must follow set_renderer_type;
    // earlier, it would be prepared for the type the port had before.
    if (auto* river = g_cast<RiverSurface>(shown))
        river->PrepareRiverMesh(port->get_renderer_type());
    port->UseABuffer(false);
    port->UseAntiAliasing(false);
    draw_preview(false);
}

// Constructing these static objects registers the pairs, so the editor can choose the handler from
// the class of the shader without this code being called.
static const GEditorRegistrator gOldFoamEditor(&FoamEditorHandler::gMetaClass_,
                                               &RiverFoamShader::gMetaClass_);
static const GEditorRegistrator gFoamEditor(&FoamShaderHandler::gMetaClass_,
                                            &FoamShader::gMetaClass_);
