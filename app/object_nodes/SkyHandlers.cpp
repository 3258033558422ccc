/*
 * Builds the property-editor nodes of a sky and of a cloud layer, and moves the sky's gradient,
 * depth and horizon angle between the sky and its page. The two object nodes take only objects of
 * their own class, add their own children before the base's and grey commands through their
 * message maps. The gradient node holds a snapshot that set_data shows and takes, get_data writes
 * back and map_controls_to_tracks pairs with controls. The page's whole numbers are the sky's
 * values times 90.
 */
#include "app/object_nodes/SkyHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/nature/CloudHandlers.h"
#include "app/object_nodes/SkyGradientEditor.h"
#include "image/ColorCollections.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/sky/NewSkyWithClouds.h"

#include <cmath>

namespace
{
/// The page shows the sky's values times this.
constexpr float kSkyPageScale = 90.0f;

// Makes a plain PEPage, which serves both object nodes as their own page. If the dialog cannot be
// created, the page is deleted and the result is null.
PEPage* MakeSkyPlainPage(CWnd* parent, unsigned dialog)
{
    auto* page = new PEPage(dialog, parent);
    if (!page->Create(g_hAppModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

/// The object alone in the preview window, drawn there.
void PreviewSkyObject(GEditorHandler& handler, G3D_Object* object)
{
    // The callers pass the result of a cast, so null means the node has no fitting object and
    // nothing is previewed. Drawing also waits for PreviewAlone to return true.
    if (object && PreviewAlone(*object))
        handler.draw_preview(false);
}
} // namespace

// ---- the sky's gradient -----------------------------------------------------------------------

G_IMPLEMENT_META(GSkyHandler, GEditorHandler, &g_hAppModule)

PEPage* GSkyHandler::get_editor(CWnd* parent)
{
    auto* page = new CSkyGradientEditor(parent);
    if (!page->Create(g_hAppModule, IDD_SKY_GRADIENT, parent))
    {
        delete page;
        return nullptr;
    }
    page->gradient_view().setMaxN(CSkyGradientEditor::kSkyGradientStops);
    return page;
}

unsigned GSkyHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

void GSkyHandler::set_object(GObject* object)
{
    // The old track is dropped before the new object is looked at, so an object that is no sky
    // leaves neither a track nor an object behind.
    m_gradient.set_track(nullptr);
    auto* sky = g_cast<NewSkyWithClouds>(object);
    GEditorHandler::set_object(sky);
    if (sky)
        m_gradient.set_track(&sky->sky_color_track());
}

void GSkyHandler::set_data(PEPage& page)
{
    auto* editor = dynamic_cast<CSkyGradientEditor*>(&page);
    auto* sky = g_cast<NewSkyWithClouds>(get_object());
    if (!editor || !sky)
        return;
    float horizon = 0.0f, depth = 0.0f;
    sky->get_sky_params(horizon, depth);
    OrderedColorCollection& colours = sky->getSkyColorCollection();
    // The snapshot is shown before the base's set_data and taken after it, so it is taken from a
    // page the base has finished with.
    m_gradient.show(*editor, colours);
    // An empty collection has no end colours to read. With a single stop both ends get the same
    // colour, since the last index is then 0.
    if (colours.getCount() > 0)
        editor->gradient_view().setBoundsColors(colours.at(0)->color,
                                                colours.at(colours.getCount() - 1)->color);
    // Rounding keeps the round trip exact: 7 on the page is stored as about 0.0778, and should the
    // product come back just under 7, lround still gives 7 where a plain cast would give 6. A
    // horizon of -0.5 shows as -45.
    editor->m_gradientDepth = int(std::lround(depth * kSkyPageScale));
    editor->m_horizonAngle = int(std::lround(horizon * kSkyPageScale));
    GEditorHandler::set_data(page);
    m_gradient.take(*editor);
}

int GSkyHandler::get_data(PEPage& page)
{
    auto* editor = dynamic_cast<CSkyGradientEditor*>(&page);
    auto* sky = g_cast<NewSkyWithClouds>(get_object());
    if (!editor || !sky || !GEditorHandler::get_data(page))
        return 0;
    m_gradient.write_back(*editor, sky->getSkyColorCollection());
    // Horizon first, depth second, as in get_sky_params; both are floats, so swapped arguments
    // would still compile. An angle of -45 becomes -0.5 and a depth of 45 becomes 0.5.
    sky->change_params(float(editor->m_horizonAngle) * (1.0f / kSkyPageScale),
                       float(editor->m_gradientDepth) * (1.0f / kSkyPageScale));
    return 1;
}

void GSkyHandler::map_controls_to_tracks(PEPage& page)
{
    auto* editor = dynamic_cast<CSkyGradientEditor*>(&page);
    auto* sky = g_cast<NewSkyWithClouds>(get_object());
    // Without a gradient track nothing is paired, not even the two number edits.
    if (!editor || !sky || !m_gradient.track())
        return;
    if (CWnd* horizon = editor->GetDlgItem(IDC_SKY_HORIZON_ANGLE))
        editor->wnd_track_pair(*horizon, sky->horizont_cos_track());
    if (CWnd* depth = editor->GetDlgItem(IDC_SKY_GRADIENT_DEPTH))
        editor->wnd_track_pair(*depth, sky->mixture_param_track());
    m_gradient.pair(*editor);
}

int GSkyHandler::turn_off(int mode)
{
    auto* sky = g_cast<NewSkyWithClouds>(get_object());
    if (!sky)
        return 2;
    // Mode 1 only asks; any other value flips the drawing state first. The answer describes the
    // state after the flip, and 2 above means there is no sky.
    if (mode != 1)
        sky->setSkyDrawState(!sky->getSkyDrawState());
    return sky->getSkyDrawState() ? 0 : 1;
}

// ---- the sky's node ---------------------------------------------------------------------------

G_IMPLEMENT_META(GSkyEditorHandler, ModifyObjectHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GSkyEditorHandler, ModifyObjectHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DUPLICATE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdateModificationCommands)
END_MESSAGE_MAP()

PEPage* GSkyEditorHandler::get_editor(CWnd* parent)
{
    return MakeSkyPlainPage(parent, IDD_SKY_TITLE);
}

void GSkyEditorHandler::set_object(GObject* object)
{
    // An object that is no sky is passed on as null instead of being ignored, so the base is told
    // to hold nothing.
    ModifyObjectHandler::set_object(g_cast<NewSkyWithClouds>(object) ? object : nullptr);
}

void GSkyEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new GSkyHandler);
    children.insert(new GCloudsHandler);
    children.insert(new GStarsHandler);
    if (auto* sky = g_cast<NewSkyWithClouds>(get_object()))
    {
        // The drift node works on the sky's clouds, not on the sky itself, so it needs a sky to
        // get them from and is left out without one.
        auto* blowing = new GCloudsBlowingHandler;
        blowing->set_object(&sky->get_clouds());
        children.insert(blowing);
    }
    ModifyObjectHandler::collect_subnodes(children);
}

void GSkyEditorHandler::OnPePreview()
{
    PreviewSkyObject(*this, g_cast<NewSkyWithClouds>(get_object()));
}

// The message map sends the updates of five commands here, and ui stands for the one being
// updated, so a single call greys each in turn.
void GSkyEditorHandler::OnUpdateModificationCommands(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

// ---- a cloud layer's node ---------------------------------------------------------------------

G_IMPLEMENT_META(GCloudsEditorHandler, ModifyObjectHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GCloudsEditorHandler, ModifyObjectHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateManipulationCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateManipulationCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateManipulationCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdateManipulationCommands)
END_MESSAGE_MAP()

PEPage* GCloudsEditorHandler::get_editor(CWnd* parent)
{
    return MakeSkyPlainPage(parent, IDD_CLOUDS_LAYER);
}

void GCloudsEditorHandler::set_object(GObject* object)
{
    ModifyObjectHandler::set_object(g_cast<Clouds>(object) ? object : nullptr);
}

void GCloudsEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new GCloudsLayerHandler);
    // As with the sky, the drift node gets the clouds object inside the layer, so it is added only
    // when there is a layer.
    if (auto* layer = g_cast<Clouds>(get_object()))
    {
        auto* blowing = new GCloudsBlowingHandler;
        blowing->set_object(&layer->get_clouds());
        children.insert(blowing);
    }
    ModifyObjectHandler::collect_subnodes(children);
}

void GCloudsEditorHandler::OnPePreview()
{
    PreviewSkyObject(*this, g_cast<Clouds>(get_object()));
}

// Four commands come here, one fewer than for the sky: duplicating has no entry in this map, so
// its update goes on to the base's handling.
void GCloudsEditorHandler::OnUpdateManipulationCommands(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

namespace
{
// The constructors of these two objects do the work: run during static initialisation, they tie
// each scene class to its node's class.
const GEditorRegistrator gSkyRegistration(&GSkyEditorHandler::gMetaClass_,
                                          &NewSkyWithClouds::gMetaClass_);
const GEditorRegistrator gCloudsRegistration(&GCloudsEditorHandler::gMetaClass_,
                                             &Clouds::gMetaClass_);
} // namespace
