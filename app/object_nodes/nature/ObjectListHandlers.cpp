/*
 * Edits the sample objects of an ObjectSetContents. The handler hands the set to the page and
 * stores the flipboard choice back; the page lists the set's places and lets the user delete,
 * select, export or drop objects, or turn the scattered ones into scene objects. Deleting and
 * dropping raise m_busy, so that the page ignores the area notices its own work causes, and then
 * rebuild the buttons and the list. The page reaches the set through alive_contents(), which can
 * answer null at any time.
 */
#include "app/object_nodes/nature/ObjectListHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/HideShowCommand.h"
#include "app/commands/PropertyCommands.h"
#include "app/controls/TablePages.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/editor/PropertiesEditor.h"
#include "app/external/MenuBasedClasses.h"
#include "app/nature/ContentsDragDrop.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/pages/MaterialTitlePages.h"
#include "app/viewports/CreationCommands.h"
#include "base/pstream.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/GListBox.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/areas/Area.h"
#include "scene3d/document/GRecorder.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/vegetation/TreeContents.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

G_IMPLEMENT_META(ObjectListEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(ObjectListEditorHandler, ShaderPropertyEditorHandler)
ON_COMMAND_EX(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(ObjectListPEPage, PEPage)

BEGIN_MESSAGE_MAP(ObjectListPEPage, PEPage)
ON_BN_CLICKED(IDC_OL_DELETE, OnDelete)
ON_BN_CLICKED(IDC_OL_SELECT_ALL, OnSelectAll)
ON_BN_CLICKED(IDC_OL_SCENE_OBJECTS, OnSceneObjects)
ON_BN_CLICKED(IDC_OL_EXPORT, OnExport)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

namespace
{
const char kMissingPlacePrefix[] = "(?) ";
/// The tool ids of the list's lines.
constexpr UINT_PTR kPlaceToolBase = 1000;
// The constructor and the destructor both walk this array, so each reason registered is also
// unregistered.
const GCallBackReason kObjectListAreaReasons[] = {GCallBackReason(Area::ReasonContentsAdded),
                                                  GCallBackReason(Area::ReasonContentsRemoved)};

/// The first file pattern of an exporter's filter ("menu|type|patterns").
std::string FirstExportPattern(const std::string& filter)
{
    // For "Export|Meshes|*.abc;*.abd|" the text after the second bar is cut at the next bar to
    // "*.abc;*.abd" and at the semicolon to "*.abc". With fewer than two bars the result is empty.
    const size_t first = filter.find('|');
    if (first == std::string::npos)
        return {};
    const size_t second = filter.find('|', first + 1);
    if (second == std::string::npos)
        return {};
    std::string patterns = filter.substr(second + 1);
    patterns = patterns.substr(0, patterns.find('|'));
    return patterns.substr(0, patterns.find(';'));
}

/// The text after the last '.' of a name or pattern; empty without one.
std::string ExportExtensionOf(const std::string& name)
{
    // A dot before the last slash belongs to a folder: "dir.v1/plant" has no extension, while
    // "*.abc" gives "abc".
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return name.substr(dot + 1);
}

/// One exporter of every class that derives from G3D_Exporter.
std::vector<std::unique_ptr<G3D_Exporter, void (*)(G3D_Exporter*)>> BuildExporters()
{
    // Each exporter is held with a deleter that goes through its own metaclass, matching how
    // buildObject made it. A class whose construction throws is skipped, so one failing exporter
    // does not block the others.
    std::vector<std::unique_ptr<G3D_Exporter, void (*)(G3D_Exporter*)>> built;
    GClassDictionary classes;
    G3D_Exporter::gMetaClass_.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        const GMetaClass* meta = classes.at(i);
        GRTTIObject* object = nullptr;
        try
        {
            object = meta->buildObject();
        }
        catch (const std::exception&)
        {
            continue;
        }
        // An object that turns out to be no exporter is destroyed at once through the metaclass
        // that built it.
        if (auto* exporter = g_cast<G3D_Exporter>(object))
            built.emplace_back(exporter,
                               [](G3D_Exporter* e) { e->getMetaClass()->destroyObject(e); });
        else if (object)
            meta->destroyObject(object);
    }
    return built;
}

bool ChooseExportFileInDialog(const char* filter, const char* folder, const char* extension,
                              GFile& file)
{
    // FALSE asks for a save dialog. The extension is added to a name typed without one, and
    // OFN_NOCHANGEDIR keeps browsing from changing the program's current folder.
    GFileDialog dialog(FALSE, extension, nullptr,
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                           OFN_PATHMUSTEXIST | OFN_LONGNAMES,
                       filter, AfxGetMainWnd());
    dialog.SetInitialDir(folder);
    CString title;
    title.LoadString(IDS_OL_EXPORT_TITLE);
    dialog.SetTitle(title);
    // On cancel the caller's file is left untouched.
    if (dialog.DoModal() != IDOK)
        return false;
    file = GFile(static_cast<const char*>(dialog.GetPathName()));
    return true;
}

// For lists that own their objects: gather's collected copies go through here, so a borrowed
// object has to be taken out first.
void DestroyGathered(G3D_Object_List& objects)
{
    for (long i = 0; i < objects.getCount(); ++i)
        GStreamable::destroy(objects.at(i));
    objects.remove_all();
}
} // namespace

// OnExport asks for the file through this pointer, so another function can take the place of the
// modal dialog.
bool (*ObjectListPEPage::ChooseExportFile)(const char*, const char*, const char*,
                                           GFile&) = &ChooseExportFileInDialog;

// ---- the node ----------------------------------------------------------------------------------

void ObjectListEditorHandler::set_object(GObject* object)
{
    // An object of another class is replaced by null, so contents() is either a real object set or
    // null.
    ShaderPropertyEditorHandler::set_object(g_cast<ObjectSetContents>(object) ? object : nullptr);
}

ObjectSetContents* ObjectListEditorHandler::contents() const
{
    return g_cast<ObjectSetContents>(get_object());
}

PEPage* ObjectListEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new ObjectListPEPage(this, parent);
    // When the dialog cannot be created the page is deleted here and the caller gets null.
    if (!page->Create(IDD_OBJECT_LIST, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void ObjectListEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ObjectListPEPage*>(&base);
    ObjectSetContents* set = contents();
    if (!page || !set)
        return;
    // query_drop judges dragged objects by this class, so it has to be set before anything is
    // dragged over the page.
    page->m_contentsClass = set->getMetaClass();
    page->m_drawAsFlipboards = set->get_use_flipboards();
    page->refresh_list();
    ShaderPropertyEditorHandler::set_data(base);
}

int ObjectListEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ObjectListPEPage*>(&base);
    ObjectSetContents* set = contents();
    // The base exchange runs before m_drawAsFlipboards is read, so the set receives the box's
    // current state, and nothing is stored when the exchange fails.
    if (!page || !set || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    set->set_use_flipboards(page->m_drawAsFlipboards);
    auto* trees = g_cast<TreeContents>(set);
    // A tree set left without samples drops its materials table, provided this node has a parent.
    if (set->nSamples() == 0 && get_parent() && trees && trees->nMaterials() > 0)
        trees->delete_materials_table();
    return 1;
}

BOOL ObjectListEditorHandler::OnPePreview(UINT)
{
    auto* parent = dynamic_cast<RenderableObjectContentsEditorHandler*>(get_parent());
    if (!parent)
        return TRUE;
    int first = 0;
    PropertiesEditor* editor = get_property_editor();
    auto* page = editor ? dynamic_cast<ObjectListPEPage*>(editor->get_current_page()) : nullptr;
    if (page && page->m_hWnd)
    {
        int index = 0;
        // LB_GETSELITEMS with room for one index returns 1 when a line is selected. With nothing
        // selected, or no list page open, the preview falls back to object 0.
        if (::SendDlgItemMessage(page->m_hWnd, IDC_OL_LIST, LB_GETSELITEMS, 1, LPARAM(&index)) == 1)
            first = index;
    }
    // The number must be set before FALSE is returned, because FALSE lets the command travel on.
    parent->set_preview_object_number(first);
    // The contents' node shows the preview.
    return FALSE;
}

// ---- the page ----------------------------------------------------------------------------------

ObjectListPEPage::ObjectListPEPage(ObjectListEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_OBJECT_LIST, parent), m_handlerRef(handler), m_handler(handler)
{
    // The callbacks receive this page as their data pointer, so the destructor has to remove them
    // before the page is gone.
    for (GCallBackReason reason : kObjectListAreaReasons)
        Area::RegisterCallback(reason, &OnAreaContents, this);
}

ObjectListPEPage::~ObjectListPEPage()
{
    for (GCallBackReason reason : kObjectListAreaReasons)
        Area::UnRegisterCallback(reason, &OnAreaContents, this);
}

ObjectSetContents* ObjectListPEPage::alive_contents() const
{
    // m_handler is followed only after m_handlerRef has tested true. A non-null answer therefore
    // also tells callers that m_handler may be used.
    return m_handlerRef ? m_handler->contents() : nullptr;
}

void ObjectListPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The list's missing window marks the first exchange; both controls are bound then and not
    // again on later loads and saves.
    if (!m_list.m_hWnd)
    {
        DDX_Control(dx, IDC_OL_LIST, m_list);
        DDX_Control(dx, IDC_OL_FLIPBOARDS, m_flipboards);
    }
    DDX_Check(dx, IDC_OL_FLIPBOARDS, m_drawAsFlipboards);
    refresh_buttons();
}

BOOL ObjectListPEPage::OnInitDialog()
{
    const BOOL done = PEPage::OnInitDialog();
    // Registering as a drop target needs the window, so it follows the base initialisation.
    Register(this);
    EnableToolTips(TRUE);
    return done;
}

void ObjectListPEPage::refresh_list()
{
    if (!m_list.m_hWnd)
        return;
    // Each line carries its place as item data, from which OnDelete finds what to remove. The
    // pointers are those of the set at this moment, so the list must be refreshed after places are
    // added or removed.
    m_list.ResetContent();
    ObjectSetContents* set = alive_contents();
    LocationsList* places = set ? set->get_locations() : nullptr;
    for (long i = 0; places && i < places->getCount(); ++i)
    {
        GObjectPlace* place = places->at(i);
        GString text = place->get_string();
        if (!place->exists())
            text = GString(kMissingPlacePrefix) + text;
        // The data goes to the line number AddString returns and not to i, since a list box may
        // put a string elsewhere.
        const int line = m_list.AddString(text.c_str());
        m_list.SetItemDataPtr(line, place);
    }
    m_list.Invalidate();
}

void ObjectListPEPage::refresh_buttons()
{
    ObjectSetContents* set = alive_contents();
    LocationsList* places = set ? set->get_locations() : nullptr;
    const bool any = places && places->getCount() > 0;
    bool board = false;
    // The flipboard box is enabled only when the set has places and none of them is itself of
    // class FlipBoard; one such place is enough to disable it.
    for (long i = 0; places && i < places->getCount(); ++i)
        board = board || places->at(i)->get_class() == &FlipBoard::gMetaClass_;
    for (unsigned id : {IDC_OL_DELETE, IDC_OL_SELECT_ALL, IDC_OL_SCENE_OBJECTS, IDC_OL_EXPORT})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(any);
    if (CWnd* check = GetDlgItem(IDC_OL_FLIPBOARDS))
        check->EnableWindow(any && !board);
}

void ObjectListPEPage::OnDelete()
{
    ObjectSetContents* set = alive_contents();
    if (!set || !m_list.m_hWnd)
        return;
    // GetSelCount answers a negative value on error, which is clamped to 0 and leaves the
    // selection empty.
    std::vector<int> chosen(size_t(std::max(m_list.GetSelCount(), 0)));
    if (!chosen.empty())
        m_list.GetSelItems(int(chosen.size()), chosen.data());
    auto* batch = new GeneralCommand;
    LocationsList* places = set->get_locations();
    for (auto line = chosen.rbegin(); line != chosen.rend(); ++line)
    {
        auto* place = static_cast<GObjectPlace*>(m_list.GetItemDataPtr(*line));
        // A line whose place is no longer in the set is passed over, so that no command is made
        // for it.
        if (!places || places->indexOf(place) < 0)
            continue;
        auto* remove = new AddRemoveObjectPlaceCommand(false);
        remove->set_object(set);
        remove->set_property(place);
        batch->insert(remove);
    }
    if (batch->getCount() > 0)
    {
        // Removing places can trigger OnAreaContents for this very set; the flag suppresses its
        // refresh while the whole batch runs, and the refresh below does the work once.
        m_busy = true;
        batch->Do();
        m_busy = false;
    }
    else
        delete batch;
    refresh_buttons();
    refresh_list();
    const int count = m_list.GetCount();
    if (chosen.empty() || count == 0)
        return;
    m_list.SetSel(std::min(chosen.front(), count - 1), TRUE);
}

void ObjectListPEPage::OnSelectAll()
{
    if (m_list.m_hWnd && m_list.GetCount() > 0)
        m_list.SelItemRange(TRUE, 0, m_list.GetCount() - 1);
}

// Draws the set into a collector instead of the screen to obtain its scattered objects. On success
// the caller takes over the objects; the boundary line, added last when asked for, still belongs
// to the area.
bool ObjectListPEPage::gather(G3D_Object_List& objects, bool withLine)
{
    ObjectSetContents* set = alive_contents();
    if (!set)
        return false;
    Area* area = nullptr;
    // Climbs from this node to the nearest ancestor that edits an area. Without an area whose
    // boundary lies on a renderable mesh there is nowhere to scatter.
    for (GEditorHandler* h = m_handler->get_parent(); h && !area; h = h->get_parent())
        area = g_cast<Area>(h->get_object());
    auto* line = area ? g_cast<AbstractLineOnMesh>(area->get_area_boundary()) : nullptr;
    auto* mesh = line ? g_cast<RenderableMesh>(line->get_mesh()) : nullptr;
    if (!mesh)
        return false;
    set->set_parameters();
    // MaxTypeForRendering is shared by all foresters, so its value is kept and put back after the
    // drawing; the persistent request is likewise raised for this one drawing. set_dirty comes
    // before the drawing, not after.
    const RendererType lowest = Forester::MaxTypeForRendering;
    Forester::MaxTypeForRendering = RendererType::BoundingBoxes;
    set->parameters().m_persistentRequest = 1;
    set->set_dirty();
    UnloadObjectsRenderer collector;
    set->draw_garden(collector, RendererType::BoundingBoxes, mesh, area);
    set->parameters().m_persistentRequest = 0;
    Forester::MaxTypeForRendering = lowest;
    for (long i = 0; i < collector.objects.getCount(); ++i)
        objects.insert(collector.objects.at(i));
    if (withLine)
        objects.insert(line);
    if (objects.getCount() > 1)
        return true;
    // The line is taken out before the list is destroyed, or the area's own boundary would be
    // destroyed with the copies.
    if (withLine)
        objects.remove(line);
    DestroyGathered(objects);
    return false;
}

void ObjectListPEPage::OnSceneObjects()
{
    G3D_Object_List gathered;
    if (!gather(gathered, true))
        return;
    auto* batch = new GeneralCommand;
    // The line is the last entry: of five gathered, 0 to 3 are inserted and 4 is the line to hide.
    const long scattered = gathered.getCount() - 1;
    for (long i = 0; i < scattered; ++i)
        batch->insert(new InsertObjectInSceneCommand(gathered.at(i)));
    if (batch->getCount() == 0)
    {
        delete batch;
        return;
    }
    G3D_Object_List line;
    line.insert(gathered.at(scattered));
    // Hiding the boundary joins the same batch as the insertions, so both are carried out by one
    // Do.
    auto* hide = new HideShowCommand;
    hide->SetList(line, HideShowCommand::Hide);
    batch->insert(hide);
    batch->Do();
}

void ObjectListPEPage::OnExport()
{
    auto exporters = BuildExporters();
    if (exporters.empty() || !alive_contents())
        return;
    std::string filter;
    std::vector<std::string> patterns;
    for (const auto& exporter : exporters)
    {
        GString description;
        exporter->file_filter(description);
        const std::string text = description.c_str();
        const size_t bar = text.find('|');
        // The menu part is cut off and each entry ends with one bar: "Export|A|*.a" and
        // "Export|B|*.b|" become "A|*.a|B|*.b|", and the bar added after the loop closes the
        // filter. patterns grows in step with exporters, so one index serves both.
        filter += (bar == std::string::npos ? text : text.substr(bar + 1));
        if (filter.empty() || filter.back() != '|')
            filter += '|';
        patterns.push_back(FirstExportPattern(text));
    }
    filter += '|';
    const std::string& first = patterns.front();
    // Where files of the first exporter's kind belong.
    const GString folder = GFile(fpbase::redirected_name(first.c_str()).c_str()).get_directory();
    const std::string extension = ExportExtensionOf(first);
    GFile file;
    if (!ChooseExportFile(filter.c_str(), folder.c_str(), extension.c_str(), file))
        return;
    const std::string chosen = ExportExtensionOf(file.c_str());
    G3D_Exporter* target = nullptr;
    // The typed extension, not the filter picked in the dialog, selects the exporter; the first
    // one whose first pattern matches wins. A name without an extension matches none.
    for (size_t i = 0; i < exporters.size() && !target; ++i)
        if (!chosen.empty() && ExportExtensionOf(patterns[i]) == chosen)
            target = exporters[i].get();
    if (!target)
        return;
    G3D_Object_List gathered;
    // Objects are gathered only after a file and an exporter are settled, so the earlier returns
    // leave no copies behind.
    if (!gather(gathered, false))
        return;
    try
    {
        target->export_objects_list(file.c_str(), gathered);
    }
    catch (const std::exception& error)
    {
        // The copies go either way; the user learns why nothing was written.
        DestroyGathered(gathered);
        AfxMessageBox(error.what(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    DestroyGathered(gathered);
}

DROPEFFECT ObjectListPEPage::OnDragOver(COleDataObject* data, DWORD, CPoint)
{
    GMover* mover = GMover::GetMover(data);
    return mover ? query_drop(*mover) : DROPEFFECT_NONE;
}

BOOL ObjectListPEPage::OnDrop(COleDataObject* data, DROPEFFECT, CPoint)
{
    GMover* mover = GMover::GetMover(data);
    return mover && drop(*mover) ? TRUE : FALSE;
}

DROPEFFECT ObjectListPEPage::query_drop(GMover& mover)
{
    // One acceptable object is enough to show the copy cursor; drop() tests each object again and
    // skips the others.
    for (int i = 0; i < mover.get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover.dragged_object(i);
        if (dragged && dragged->get_object_place() &&
            Contents::CanContentsAcceptObject(m_contentsClass, dragged->get_object_class_id(),
                                              false))
            return DROPEFFECT_COPY;
    }
    return DROPEFFECT_NONE;
}

bool ObjectListPEPage::drop(GMover& mover)
{
    ObjectSetContents* set = alive_contents();
    if (!set)
        return false;
    const int before = set->nSamples();
    std::unique_ptr<PixelMap> icon;
    m_busy = true;
    for (int i = 0; i < mover.get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover.dragged_object(i);
        if (!dragged || !dragged->get_object_place() ||
            !Contents::CanContentsAcceptObject(set->getMetaClass(), dragged->get_object_class_id(),
                                               false))
            continue;
        if (ContentsDragDrop::do_drop(*dragged, set))
            if (PixelMap* own = dragged->get_icon())
                icon.reset(own);
    }
    m_busy = false;
    refresh_buttons();
    refresh_list();
    const int after = set->nSamples();
    // Only the first objects dropped into an empty set give it their picture. The copy is made
    // while icon still owns the original, which is then released to the set.
    if (before == 0 && after > 0 && icon)
    {
        set_object_representation(set, new PixelMap(*icon));
        set->set_representation_map(icon.release());
        RefreshContentsPicture(*set);
    }
    // Success is judged by the number of samples, so a drop that added none answers false.
    return after > before;
}

void ObjectListPEPage::OnAreaContents(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<ObjectListPEPage*>(data);
    auto* change = static_cast<AreaContentsInfo*>(info);
    ObjectSetContents* set = self->alive_contents();
    // Skips notices about other contents, those caused by this page's own commands, and those that
    // arrive while it has no visible window.
    if (!change || !set || change->contents != set || self->m_busy || !self->m_hWnd ||
        !self->IsWindowVisible())
        return;
    self->m_handler->delayed_refresh_subtree();
}

INT_PTR ObjectListPEPage::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    const INT_PTR row = GListBox::ItemToolHitTest(m_list, *this, point, info, kPlaceToolBase);
    return row >= 0 ? row : PEPage::OnToolHitTest(point, info);
}

BOOL ObjectListPEPage::OnToolTipText(UINT, NMHDR* notice, LRESULT* result)
{
    const UINT_PTR id = notice->idFrom;
    if (id < kPlaceToolBase || !m_list.m_hWnd || int(id - kPlaceToolBase) >= m_list.GetCount())
        return FALSE;
    // The notice receives only a pointer, so the text is kept in the member m_tip, which outlives
    // this call.
    m_list.GetText(int(id - kPlaceToolBase), m_tip);
    reinterpret_cast<TOOLTIPTEXTA*>(notice)->lpszText =
        const_cast<char*>(static_cast<const char*>(m_tip));
    *result = 0;
    return TRUE;
}
