/*
 * Breeds and shows variations of one script, each kept as a text in `variants`. Mutation and
 * pictures load a text into the single script copy under `clone_root`, so that copy holds
 * whichever sample was used last, and the texts are the lasting state. Mutation and crossbreeding
 * go through `focus`, the parameter page found inside the copied handler tree.
 * `init_variants_storage` has to fill the texts first, because the slot methods check their index
 * against that list. A picture renders the object a text builds and keeps it in `preview_object`
 * until the next picture or the destructor.
 */
#include "plugins/Growscript/ScriptVariator.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "app/editor/GEditorHandler.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <string>

G_IMPLEMENT_META(LSysVariator, Variator, &g_hGrowscriptModule)

namespace
{
/// The module's view names "Preview" to "Bottom" and renderer names
/// "Skeleton" to "Production".
const int kScriptViewCount = 7;
const int kScriptRendererCount = 6;
/// The samples of the wizard: 0 the start, 1 to 8 the children, 9 the current.
const int kScriptSampleCount = 10;
const int kScriptCurrentSample = 9;
/// The drop effect of a copy.
const DWORD kScriptDropCopy = 1;
/// The renderer indices that switch the A-buffer and anti-aliasing.
const int kScriptABufferFrom = 4;
const int kScriptAntiAliasingAt = 5;
const int kScriptLastRenderer = 5;
/// The six side views: eye 10 back from the centre along the direction.
const double kScriptViewDistance = 10.0;
// A fifth of pi, about 0.628 radians or 36 degrees.
const float kScriptRasterAngle = 3.14159265358979323846f * 0.2f;
struct ScriptSideView
{
    Vector3D direction;
    Vector3D up;
};
// Indexed by view number minus one, so the order has to match the view names that follow
// "Preview". The last two look along z and therefore take y as their up vector; an up vector
// parallel to the direction would leave the camera's roll undefined.
const ScriptSideView kScriptSideViews[] = {
    {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
};
const int kScriptSideViewCount = int(sizeof kScriptSideViews / sizeof kScriptSideViews[0]);

bool IsScriptSample(int slot)
{
    return slot >= 0 && slot < kScriptSampleCount;
}

// Indices 3, 4 and 5 share the software renderer and differ only in the A-buffer and anti-aliasing
// switches that `get_picture` sets afterwards. An index out of range ends up here too.
RendererType ScriptPictureRenderer(int index)
{
    switch (index)
    {
    case 0:
        return RendererType::Skeleton;
    case 1:
        return RendererType::Wireframe;
    case 2:
        return RendererType::OpenGL;
    default:
        return RendererType::SoftwarePixel;
    }
}

/// The first dragged script object, or null.
LScriptComponent* DraggedScript(COleDataObject* data)
{
    if (!data)
        return nullptr;
    for (DraggedObjectsIterator it(data); it; ++it)
        if (auto* script = g_cast<LScriptComponent>(it.get(&G3D_Object::gMetaClass_, false)))
            return script;
    return nullptr;
}

/// The first handler of the tree whose caption is `caption`, depth first.
GEditorHandler* FindHandlerByCaption(GEditorHandler* root, const CString& caption)
{
    if (!root)
        return nullptr;
    return root->traverse_handlers_tree(
        [](GEditorHandler& handler, void* data)
        {
            // Both captions pass through `modify_caption` before they are compared, here and in
            // the constructor, so like is compared with like. The callback returns true to go on
            // and false at the match, which ends the walk.
            CString own = handler.get_caption();
            handler.modify_caption(own);
            return own != *static_cast<const CString*>(data);
        },
        const_cast<CString*>(&caption));
}
} // namespace

LSysVariator::LSysVariator()
{
    load_names();
}

LSysVariator::LSysVariator(GEditorHandler* handler) : Variator(handler)
{
    // The page is looked up by caption in the copied tree, not taken from `handler`, so that
    // breeding changes the copy's parameters. When no page matches, `focus` stays null and the
    // name lists stay empty, although `copy()` may still find a script; that is why the methods
    // test both.
    clone_root = m_handler;
    if (!handler || !clone_root)
        return;
    CString caption = handler->get_caption();
    handler->modify_caption(caption);
    focus = dynamic_cast<LSysParameterHandler*>(FindHandlerByCaption(clone_root, caption));
    if (focus)
        load_names();
}

LSysVariator::~LSysVariator()
{
    if (GObject* shown = preview_object.get())
    {
        if (WorldViewPort* port = get_preview_wvp())
            port->reset_rendering_list(false);
        ScriptTranslator::Destroy(shown);
    }
}

void LSysVariator::load_names()
{
    // The fixed names take indices 0 to 6 and the scene's cameras follow from 7. `get_camera_info`
    // relies on this order to tell a side view from a camera name.
    view_names.load_all(g_hGrowscriptModule, IDS_SCRIPT_PREVIEW_FIRST, kScriptViewCount);
    collect_camera_views(view_names);
    renderer_names.load_all(g_hGrowscriptModule, IDS_SCRIPT_RENDERER_FIRST, kScriptRendererCount);
}

LScriptComponent* LSysVariator::copy() const
{
    return clone_root ? g_cast<LScriptComponent>(clone_root->get_object()) : nullptr;
}

void LSysVariator::collect_nodes()
{
    // The wizard may gather again: the one node stays one.
    m_nodes.remove_all();
    if (LSysParameterHandler* node = focus.get())
        m_nodes.insert(static_cast<VariatorNode*>(node));
}

TGVector<GString>& LSysVariator::get_view_names()
{
    // Refilled at each call, so a change made through the returned reference lasts only until the
    // next one.
    m_viewNames = view_names;
    return m_viewNames;
}

TGVector<GString>& LSysVariator::get_renderer_names()
{
    m_rendererNames = renderer_names;
    return m_rendererNames;
}

void LSysVariator::init_variants_storage(int count)
{
    LScriptComponent* script = copy();
    if (!focus || !script || count < 0)
        return;
    variants.clear();
    // Two more than the children: the start in front and the current sample at the end. With 8
    // children this makes 10 texts, slots 0 to 9, all equal to the copy's present text.
    for (int i = 0; i < count + 2; ++i)
        variants.append(script->get_string());
}

// Writes only to the children, slots 1 to 8, while `from` may be any sample, the current one
// included. The parent's text is loaded into the copy, the page mutates the copy, and the result
// is read back, so the parent's own text stays as it was.
void LSysVariator::run_mutation(int from, int to)
{
    LScriptComponent* script = copy();
    LSysParameterHandler* root = focus.get();
    if (!root || !script || to <= 0 || to >= kScriptCurrentSample || !IsScriptSample(from) ||
        from >= long(variants.getCount()) || to >= long(variants.getCount()))
        return;
    script->set_string(variants[from]);
    root->run_mutation();
    variants[to] = script->get_string();
}

void LSysVariator::crossbreed(int* slots, int count, int to)
{
    LSysParameterHandler* root = focus.get();
    if (!root || !slots || count <= 0 || !IsScriptSample(to) || to >= long(variants.getCount()))
        return;
    // The list holds the addresses of texts inside `variants`, so the vector must not grow or
    // shrink while it is in use. One bad slot abandons the whole crossing before anything is
    // written.
    TGCollection<GString> list(count, 4, false);
    for (int i = 0; i < count; ++i)
    {
        if (!IsScriptSample(slots[i]) || slots[i] >= long(variants.getCount()))
            return;
        list.insert(&variants[slots[i]]);
    }
    // Averaging works on a separate text, because `to` may also be among the parents; its old text
    // then still counts as a parent until the result is stored.
    GString base = variants[to];
    root->average_parameters(base, list);
    variants[to] = base;
}

void LSysVariator::set_as_current(int slot)
{
    // Slot 9 is the target and so is refused as a source. Testing that slot 9 exists also covers
    // the smaller source index.
    if (!focus || slot < 0 || slot >= kScriptCurrentSample ||
        kScriptCurrentSample >= long(variants.getCount()))
        return;
    variants[kScriptCurrentSample] = variants[slot];
}

WorldViewPort* LSysVariator::get_preview_wvp()
{
    LSysParameterHandler* root = focus.get();
    PropertiesEditor* editor = root ? PropertiesEditor::find_owner_for(root) : nullptr;
    if (!editor || !editor->get_current_page())
        return nullptr;
    // A window object can exist without its system window, hence the handle test.
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    return window && window->m_hWnd ? window->get_viewport() : nullptr;
}

void LSysVariator::get_camera_info(CameraParameters_Info& info, int view, const Vector3D& centre)
{
    // These defaults stand when view 0 has no view port to ask, or when the view number is out of
    // range.
    info.height = 1.0f;
    info.angle = kScriptRasterAngle;
    if (view == 0)
    {
        if (WorldViewPort* port = get_preview_wvp())
            info = port->getCameraInfo();
        return;
    }
    if (view >= 1 && view <= kScriptSideViewCount)
    {
        const ScriptSideView& side = kScriptSideViews[view - 1];
        info.normal = side.direction;
        info.up = side.up;
        // The eye steps back against the viewing direction. For view 1, with direction (0, 1, 0)
        // and centre (2, 3, 4), it stands at (2, -7, 4) and looks along +y at the centre.
        info.position = centre - side.direction * kScriptViewDistance;
        return;
    }
    if (view > kScriptSideViewCount && view < long(view_names.getCount()))
        get_camera_info_by_name(info, view_names[view]);
}

PixelMap* LSysVariator::get_picture(int slot, int renderer, int view, bool look)
{
    LSysParameterHandler* root = focus.get();
    LScriptComponent* script = copy();
    if (!root || !script || !IsScriptSample(slot) || slot >= long(variants.getCount()))
        return nullptr;
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    WorldViewPort* port = window && window->m_hWnd ? window->get_viewport() : nullptr;
    // The port is shared with other drawing, so a rendering in progress makes the call give up
    // before the copy's text or the rendering list is touched.
    if (!port || port->rendering_running())
        return nullptr;
    script->set_string(variants[slot]);
    if (!script->run_approved())
        return nullptr;
    // The output now belongs to this method: it is either destroyed here or handed to
    // `preview_object`.
    GObject* output = script->run_and_take_output();
    auto* object = g_cast<G3D_Object>(output);
    if (!object)
    {
        if (output)
            ScriptTranslator::Destroy(output);
        return nullptr;
    }
    // The list is emptied before the previous object is destroyed, so the port keeps no reference
    // to a dead object. A script that fails above leaves the previous picture's object in place.
    port->reset_rendering_list(false);
    if (GObject* previous = preview_object.get())
        ScriptTranslator::Destroy(previous);
    CRect client;
    port->GetClientRect(&client);
    if (client.Width() != m_pictureWidth || client.Height() != m_pictureHeight)
    {
        // Only for the time of the resize; the requested renderer is set once the new list is in
        // place.
        port->set_renderer_type(RendererType::Skeleton);
        port->resize_viewport(GPoint(m_pictureWidth, m_pictureHeight), true);
    }
    G3D_ObjectListToRender list;
    list.insert(object);
    port->set_rendering_list(list);
    const Vector3D centre = object->bounding_box().getCenter();
    port->set_renderer_type(ScriptPictureRenderer(renderer));
    // Renderer 3 turns both switches off, 4 turns on the A-buffer alone and 5 turns on both. An
    // index outside 0 to 5 leaves them as the port had them.
    if (renderer >= 0 && renderer <= kScriptLastRenderer)
    {
        port->UseABuffer(renderer >= kScriptABufferFrom);
        port->UseAntiAliasing(renderer == kScriptAntiAliasingAt);
    }
    CameraParameters_Info camera;
    get_camera_info(camera, view, centre);
    port->setCameraInfo(camera);
    // The side views are aimed at the object whatever `look` says, since their eye distance is
    // fixed and takes no account of its size. The preview and scene cameras stay as they are
    // unless `look` is set.
    if (look || (view >= 1 && view <= kScriptSideViewCount))
        port->look_at_object(object, false, true);
    port->should_save_buffer(true);
    root->draw_preview(false);
    // Rendering has to finish before buffer saving is switched off and the picture is read.
    port->wait_rendering();
    port->should_save_buffer(false);
    preview_object = output;
    const PixelMap* shown = port->get_picture(true);
    // The caller gets a picture of its own, which later drawing in the port does not change.
    return shown ? new PixelMap(*shown) : nullptr;
}

GStreamable* LSysVariator::get_draggable(int slot)
{
    if (!focus || !IsScriptSample(slot) || slot >= long(variants.getCount()))
        return nullptr;
    if (export_lsystem)
    {
        auto* script = new LScriptComponent(variants[slot]);
        const char* label = script->G3D_Object::get_label();
        char number[32];
        std::snprintf(number, sizeof number, "LSystem_%d", slot);
        // The slot number is appended to the script's own label: a label "Tree" in slot 3 gives
        // "TreeLSystem_3".
        script->set_label((std::string(label ? label : "") + number).c_str());
        return static_cast<G3D_Object*>(script);
    }
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    // The text runs in a local script, so the copy and `preview_object` are left alone. The output
    // is taken out of the run and outlives this script; anything but a 3D object is destroyed
    // below.
    LScriptComponent temporary(variants[slot]);
    GObject* output = temporary.run_approved() ? temporary.run_and_take_output() : nullptr;
    if (app)
        app->EndWaitCursor();
    if (auto* object = g_cast<G3D_Object>(output))
        return object;
    if (output)
        ScriptTranslator::Destroy(output);
    return nullptr;
}

DWORD LSysVariator::OnDragOver(COleDataObject* data, DWORD, int)
{
    // The slot plays no part here: a script is accepted over any sample, and `take_variant` checks
    // the slot at the drop.
    return DraggedScript(data) ? kScriptDropCopy : 0;
}

bool LSysVariator::take_variant(LScriptComponent* script, int slot)
{
    if (!script || !focus || !IsScriptSample(slot) || slot >= long(variants.getCount()))
        return false;
    variants[slot] = script->get_string();
    return true;
}

BOOL LSysVariator::OnDrop(COleDataObject* data, DWORD effect, int slot)
{
    if (effect != kScriptDropCopy)
        return FALSE;
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    const bool taken = take_variant(DraggedScript(data), slot);
    if (app)
        app->EndWaitCursor();
    return taken ? TRUE : FALSE;
}

void LSysVariator::custom_options_dialog()
{
    // Choice 0 stands for the script and 1 for the built object, the reverse of the flag's own
    // numeric value. Cancelling keeps the present setting.
    LSysVariatorOptionsDialog dialog(export_lsystem ? 0 : 1);
    if (dialog.DoModal() == IDOK)
        export_lsystem = dialog.choice == 0;
}

// ---- options -------------------------------------------------------------------------------

LSysVariatorOptionsDialog::LSysVariatorOptionsDialog(int choice, CWnd* parent)
    : GDialog(g_hGrowscriptModule, IDD_LSYS_VARIATOR_OPTIONS, parent), choice(choice)
{
}

void LSysVariatorOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // Moves the choice both ways, as the zero-based position in the radio group that starts at
    // this control. The buttons' order in the dialog resource therefore has to match the meaning
    // of `choice`.
    DDX_Radio(dx, IDC_LSYS_EXPORT_LSYSTEM, choice);
}
