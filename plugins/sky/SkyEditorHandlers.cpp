/*
 * Editor nodes and pages that let a sky and its layers be edited, extended and previewed.
 * Table-driven handlers share one pattern: set_object filters by type, describe fills a
 * SkyPageTable with the addresses of the object's own fields, and stored carries back a value that
 * has no field of its own form. The light page bypasses the table and moves pointers between a
 * list box and the layer through set_data and get_data. Both ways of adding layers end in
 * AddSkyLayers, which gathers its work in one GeneralCommand. Handlers fetch their object again
 * with g_cast on each call and do nothing when it is absent.
 */
#include "plugins/sky/SkyEditorHandlers.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/Mrv20CloudsLayer.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/ScatteringLayer.h"
#include "plugins/sky/SkyLayer.h"
#include "plugins/sky/SkyVariatorCommand.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/AppResource.h"
#include "app/commands/GeneralCommand.h"
#include "app/editor/PropertiesEditor.h"
#include "app/viewports/CreationCommands.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "math/ViewportRecords.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_META(SkyLayerEditorHandler, GEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META2(CompoundSkyHandler, GEditorHandler, VariatorNode, &g_hSkyModule)
G_IMPLEMENT_META(LayerDepthHandler, GEditorHandler, &g_hSkyModule)
G_IMPLEMENT_META(PickLightHandler, GEditorHandler, &g_hSkyModule)

namespace
{
// Dialog template ids, looked up in the module's own resources, so a change here has to go
// together with the matching dialog.
enum SkyEditorDialog : unsigned
{
    IDD_SKY_COMPOUND = 101,
    IDD_SKY_PICK_LIGHT = 104,
    IDD_SKY_LAYER_DEPTH = 107,
};

// Control ids need to be unique only within one dialog, which is why IDC_SKY_DEPTH can serve both
// the sky's page and the layer depth page.
enum SkyEditorControl : int
{
    IDC_SKY_ADD_LAYER = 1000,
    IDC_SKY_VARIATIONS_WIZARD = 1002,
    IDC_SKY_REFRESH_ORDER = 1001,
    IDC_SKY_BACKGROUND = 1003,
    IDC_SKY_DEPTH = 1006,
    IDC_SKY_LIGHTS = 1012,
    IDC_SKY_BLEND = 1018,
    IDC_SKY_EXPAND = 1031,
    IDC_SKY_DRAW_BACKGROUND = 1088,
};

/// The option a created layer gets, as the creation commands give it.
constexpr unsigned long kSkyCreatedOption = 0x01;
/// The amplitude of colour channels.
constexpr float kSkyColorAmplitude = 2.0f;
/// The renderer type of a layer preview.
constexpr RendererType kSkyPreviewRenderer = RendererType::SoftwarePixel;

/// The classes the add-layer list leaves out: the base and the two
/// abstract ones.
void RemoveAbstractLayerClasses(GClassDictionary& classes)
{
    // The third class is looked up by name at run time, which can yield null, hence the test
    // before removal.
    for (const GMetaClass* meta : {&SkyLayer::gMetaClass_, &ScatteringLayer::gMetaClass_,
                                   GMetaClass::FindByName("GenericCloudsLayer")})
        if (meta)
            classes.remove(meta);
}

/// Whether the sky holds a sky layer.
bool SkyHasLayers(const CompoundSky& sky)
{
    // Children of the sky may be objects other than layers; g_cast gives null for those and the
    // search goes on.
    for (long i = 0; i < sky.getCount(); ++i)
        if (g_cast<SkyLayer>(sky.at(i)))
            return true;
    return false;
}
} // namespace

void AddSkyLayers(CompoundSky& sky)
{
    // The dictionary is filled with the descendants of SkyLayer first and pruned afterwards, so a
    // newly registered layer class shows up in the picker without a change here.
    GClassDictionary classes;
    CollectAllDescendantsMetaClasses(SkyLayer::gMetaClass_, classes);
    RemoveAbstractLayerClasses(classes);
    PickClassNamesDialog picker(classes, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    const GClassDictionary picked = picker.m_classes;
    // The group is made only when the first layer has been built. If nothing is picked, or nothing
    // picked turns out to be a layer, it stays null and no empty command is executed.
    GeneralCommand* group = nullptr;
    for (int i = 0; i < picked.getCount(); ++i)
    {
        GRTTIObject* built = picked.at(i)->buildObject();
        // An object of another type is given back through its own metaclass, which built it, and
        // the loop moves on to the next pick.
        auto* layer = g_cast<SkyLayer>(built);
        if (!layer)
        {
            if (built)
                built->getMetaClass()->destroyObject(built);
            continue;
        }
        // From here two objects may be in play: the command creates whatever "created" points to,
        // while the options and on_created still go to the layer that was built. For a
        // Mrv20CloudsLayer these differ, for other layers they are the same.
        G3D_Object* created = layer;
        if (g_cast<Mrv20CloudsLayer>(layer))
            created = new Clouds;
        auto* create = new CreateObjectCommand;
        create->set_object(created);
        create->set_parent_object(&sky);
        if (!group)
            group = new GeneralCommand;
        group->insert(create);
        // The layer is handed the group after its create command is in and before Do runs, so
        // whatever it adds belongs to the same step.
        layer->set_options(kSkyCreatedOption, true);
        layer->on_created(*group);
    }
    // Do runs once for the whole batch: two picked layers give one group holding both create
    // commands.
    if (group)
        group->Do();
}

// ---- the common layer node --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SkyLayerEditorHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeAdd)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

void SkyLayerEditorHandler::OnPeAdd()
{
    if (CompoundSky* sky = CompoundSky::InScene())
        AddSkyLayers(*sky);
}

void SkyLayerEditorHandler::OnPePreview()
{
    CompoundSky* sky = CompoundSky::InScene();
    if (!sky || !SkyHasLayers(*sky))
        return;
    PropertiesEditor* editor = PropertiesEditor::find_owner_for(this);
    auto* layer = g_cast<SkyLayer>(get_object());
    if (!editor || !editor->get_current_page() || !layer)
        return;
    GProjection* window = GetPreviewWnd(1);
    WorldViewPort* port = window && window->GetSafeHwnd() ? window->get_viewport() : nullptr;
    if (!port)
        return;
    // A member goes in when it is the edited layer or a ramp. Because this is a single test per
    // member, a previewed ramp is listed once, together with the other ramps, and the sky's own
    // order is kept.
    G3D_ObjectListToRender list;
    for (long i = 0; i < sky->getCount(); ++i)
        if (auto* member = g_cast<SkyLayer>(sky->at(i));
            member && (member == layer || g_cast<RampLayer>(member)))
            list.insert(member);
    port->set_rendering_list(list);
    CameraParameters_Info camera = port->getCameraInfo();
    // An angle of 0 is taken as a camera not yet set up. Otherwise the port's camera survives
    // repeated previews of the same layer, except for a SunDiskWithHalo, which sets it each time.
    if (camera.angle == 0.0f || LastPreviewedObject() != layer || g_cast<SunDiskWithHalo>(layer))
    {
        layer->get_preview_camera(camera);
        port->setCameraInfo(camera);
    }
    port->UseABuffer(false);
    port->set_renderer_type(kSkyPreviewRenderer);
    draw_preview(false);
}

// ---- the compound sky -------------------------------------------------------------------------

namespace
{
/// The sky's page: the table's values and the buttons that act on the sky.
class CompoundSkyPage : public SkyTablePage
{
    DECLARE_MESSAGE_MAP()
public:
    using SkyTablePage::SkyTablePage;

protected:
    // Null when the page's handler is of another type, so each button method tests the result
    // before use.
    CompoundSkyHandler* handler() const { return dynamic_cast<CompoundSkyHandler*>(get_handler()); }
    void OnAddLayer()
    {
        if (CompoundSkyHandler* h = handler())
            h->OnPeAdd();
    }
    void OnRefreshOrder()
    {
        if (CompoundSkyHandler* h = handler())
            h->refresh_order();
    }
    /// The variations wizard on this sky.
    void OnVariationsWizard()
    {
        CompoundSkyHandler* h = handler();
        if (auto* sky = h ? g_cast<CompoundSky>(h->get_object()) : nullptr)
            StartSkyVariatorCommand::OpenWizard(*sky);
    }
    void OnExpand()
    {
        // A missing handler and a missing sky both end as a null sky, so one test covers the two.
        CompoundSkyHandler* h = handler();
        auto* sky = h ? g_cast<CompoundSky>(h->get_object()) : nullptr;
        if (!sky)
            return;
        // Pulls the values in the controls into the page's data before the layers change, since
        // set_new_object below then sets the editor up anew for the sky.
        UpdateData(TRUE);
        sky->expand_layers();
        if (PropertiesEditor* editor = PropertiesEditor::find_owner_for(h))
            editor->set_new_object(sky, true, false);
    }
};

BEGIN_MESSAGE_MAP(CompoundSkyPage, SkyTablePage)
ON_BN_CLICKED(IDC_SKY_ADD_LAYER, OnAddLayer)
ON_BN_CLICKED(IDC_SKY_REFRESH_ORDER, OnRefreshOrder)
ON_BN_CLICKED(IDC_SKY_EXPAND, OnExpand)
ON_BN_CLICKED(IDC_SKY_VARIATIONS_WIZARD, OnVariationsWizard)
END_MESSAGE_MAP()
} // namespace

BEGIN_MESSAGE_MAP(CompoundSkyHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeAdd)
END_MESSAGE_MAP()

void CompoundSkyHandler::set_object(GObject* object)
{
    if (g_cast<CompoundSky>(object))
        GEditorHandler::set_object(object);
}

unsigned CompoundSkyHandler::dialog() const
{
    return IDD_SKY_COMPOUND;
}

SkyTablePage* CompoundSkyHandler::new_page(unsigned dialog, CWnd* parent, const SkyPageTable& table)
{
    // The sky needs its own page class because the button clicks are routed by that class's
    // message map.
    return new CompoundSkyPage(dialog, parent, table);
}

bool CompoundSkyHandler::describe(SkyPageTable& table)
{
    auto* sky = g_cast<CompoundSky>(get_object());
    if (!sky)
        return false;
    // This number has no track, whereas the background colour below brings one along.
    SkyNumber depth;
    depth.id = IDC_SKY_DEPTH;
    depth.f = &sky->m_space_depth;
    table.numbers.push_back(depth);
    table.colors.push_back({IDC_SKY_BACKGROUND, &sky->m_background, &sky->m_background_track, 0,
                            SkyText(IDS_SKY_BACKGROUND)});
    // The check box means the opposite of the stored flag, so it edits a copy in the handler: a
    // hidden flag of false shows as checked, and unchecking makes stored set the flag to true.
    m_drawn = !sky->m_background_hidden;
    table.checks.push_back({IDC_SKY_DRAW_BACKGROUND, &m_drawn});
    return true;
}

void CompoundSkyHandler::stored()
{
    if (auto* sky = g_cast<CompoundSky>(get_object()))
        sky->m_background_hidden = !m_drawn;
}

void CompoundSkyHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    // The channels refer to the sky's background colour itself, not to a copy.
    if (auto* sky = g_cast<CompoundSky>(get_object()))
        AddFColorVariationChannels(list, this, SkyText(IDS_SKY_BACKGROUND), &sky->m_background,
                                   kSkyColorAmplitude);
}

void CompoundSkyHandler::OnPeAdd()
{
    if (auto* sky = g_cast<CompoundSky>(get_object()))
        AddSkyLayers(*sky);
}

void CompoundSkyHandler::refresh_order()
{
    if (auto* sky = g_cast<CompoundSky>(get_object()))
        sky->refresh_order();
}

// ---- depth and colour application -------------------------------------------------------------

void LayerDepthHandler::set_object(GObject* object)
{
    if (g_cast<SkyLayer>(object))
        GEditorHandler::set_object(object);
}

unsigned LayerDepthHandler::dialog() const
{
    return IDD_SKY_LAYER_DEPTH;
}

bool LayerDepthHandler::describe(SkyPageTable& table)
{
    auto* layer = g_cast<SkyLayer>(get_object());
    if (!layer)
        return false;
    // Unlike the sky's depth, this one is edited as a length, carries its track and uses the d
    // pointer instead of f.
    SkyNumber depth;
    depth.id = IDC_SKY_DEPTH;
    depth.kind = SkyEditKind::Length;
    depth.d = &layer->m_depth;
    depth.track = &layer->m_depth_track;
    depth.curve = 0;
    depth.caption = SkyText(IDS_SKY_DEPTH);
    table.numbers.push_back(depth);
    table.combos.push_back({IDC_SKY_BLEND,
                            &layer->m_blend_mode,
                            {IDS_SKY_BLEND_MIX, IDS_SKY_BLEND_ADD, IDS_SKY_BLEND_BRIGHTER}});
    return true;
}

// ---- the light a layer follows ----------------------------------------------------------------

SkyLightListPage::SkyLightListPage(unsigned dialog, int listId, CWnd* parent)
    : PEPage(dialog, parent), m_listId(listId)
{
}

SkyLightListPage* SkyLightListPage::Make(unsigned dialog, int listId, CWnd* parent)
{
    // Construction and window creation are separate steps. When Create fails the page is deleted
    // here, so the caller gets either a page with a window or null.
    auto* page = new SkyLightListPage(dialog, listId, parent);
    if (!page->Create(g_hSkyModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void SkyLightListPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Data exchange runs many times in a page's life, but the list box is attached only while
    // m_list has no window. Until the first exchange, list() returns a control without one.
    if (!m_list.GetSafeHwnd())
        DDX_Control(dx, m_listId, m_list);
}

void PickLightHandler::set_object(GObject* object)
{
    if (g_cast<ScatteringLayer>(object))
        GEditorHandler::set_object(object);
}

PEPage* PickLightHandler::get_editor(CWnd* parent)
{
    return SkyLightListPage::Make(IDD_SKY_PICK_LIGHT, IDC_SKY_LIGHTS, parent);
}

void PickLightHandler::set_data(PEPage& page)
{
    auto* lights = dynamic_cast<SkyLightListPage*>(&page);
    auto* layer = g_cast<ScatteringLayer>(get_object());
    if (!lights || !layer)
        return;
    GListBoxCtrl& list = lights->list();
    // Emptying the list first keeps repeated calls from adding the same lights twice.
    list.ResetContent();
    UniformLightSource3D* linked = layer->get_light_source();
    // Item 0 is a valid position, so -1 stands for "not found" and the final choice tests for >=
    // 0.
    int selected = -1;
    for (Scene_Iterator it(true); it(); ++it)
    {
        auto* light = g_cast<UniformLightSource3D>(it.object());
        if (!light || light->getLightType() != UniformLightSource3D::Parallel)
            continue;
        const char* label = light->get_label();
        // A null or empty label would leave a blank item, so the class name stands in.
        const int item = list.AddString(label && *label ? label : light->getMetaClass()->getName());
        // The pointer is stored as exactly UniformLightSource3D*, because get_data casts the void
        // pointer straight back to that type.
        list.SetItemDataPtr(item, light);
        if (light == linked)
            selected = item;
    }
    const int none = list.AddString(SkyText(IDS_SKY_NO_LIGHT).c_str());
    list.SetItemDataPtr(none, nullptr);
    list.SetCurSel(selected >= 0 ? selected : none);
    GEditorHandler::set_data(page);
}

int PickLightHandler::get_data(PEPage& page)
{
    auto* lights = dynamic_cast<SkyLightListPage*>(&page);
    auto* layer = g_cast<ScatteringLayer>(get_object());
    // The base class's get_data runs before the layer is touched; if it reports 0, the light stays
    // as it was.
    if (!lights || !layer || !GEditorHandler::get_data(page))
        return 0;
    GListBoxCtrl& list = lights->list();
    const int item = list.GetCurSel();
    // With no selection GetCurSel is negative, which gives null just as the "NO LIGHT" item does.
    void* data = item >= 0 ? list.GetItemDataPtr(item) : nullptr;
    layer->set_light_source(static_cast<UniformLightSource3D*>(data));
    return 1;
}
