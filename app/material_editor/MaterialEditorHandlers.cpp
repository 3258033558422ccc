/*
 * Shows the material editor's document as nodes and pages of the property tree and lets its parts
 * be dragged and dropped. The registrators tie handler classes to object classes; collect_subnodes
 * builds the children from that table, and get_editor makes the page of a node. Data runs from the
 * document through set_data into the page's members and through DoDataExchange into its controls,
 * and for the settings page back again by get_data. The root and settings nodes work on the live
 * editor's document, while the document and set nodes work on the object they were given.
 */
#include "app/material_editor/MaterialEditorHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/material_editor/MaterialEditor.h"
#include "app/materials/MaterialEditorModel.h"
#include "gui/responders/GMover.h"
#include "scene3d/shaders/Shader.h"

#include <cmath>

G_IMPLEMENT_META_BUILDER(MERootHandler, GEditorHandler, &g_hAppModule,
                         &GDefaultBuilder<MERootHandler>)
G_IMPLEMENT_META(MEObjectHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MEObjectEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MaterialSetEditorHandler, GEditorHandler, &g_hAppModule)

namespace
{
// MEObjectEditorHandler has no entry: MaterialEditorObject already leads to MEObjectHandler, which
// makes that second handler itself.
const GEditorRegistrator gMERootEditor(&MERootHandler::gMetaClass_, &MaterialEditor::gMetaClass_);
const GEditorRegistrator gMEObjectEditor(&MEObjectHandler::gMetaClass_,
                                         &MaterialEditorObject::gMetaClass_);
const GEditorRegistrator gMaterialSetEditor(&MaterialSetEditorHandler::gMetaClass_,
                                            &MaterialSet::gMetaClass_);

// Offers both copy and move, but the outcome is not looked at, so nothing is removed from the
// source here. An object that is not a GStreamable starts no drag.
void DragStreamable(GMover& mover, GObject* object)
{
    if (auto* streamable = g_cast<GStreamable>(object))
    {
        mover.add_dragged_object(new StreamableDraggedObject(streamable));
        mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
    }
}

// An object that is null or has no handler for its class simply adds no child. The handler enters
// the collection before it gets its object.
void AppendHandlerFor(GEditorHandlerCollection& children, GObject* object)
{
    if (!object)
        return;
    if (GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(object))
    {
        children.insert(handler);
        handler->set_object(object);
    }
}

MaterialEditorObject* EditorDocument()
{
    MaterialEditor* editor = MaterialEditor::Get();
    return editor ? editor->get_me_object() : nullptr;
}

// The label callback is a plain function pointer, so the lambdas passed in cannot capture and
// receive their collection as `owner`. The pointer passed must have exactly the type the lambda
// casts back to.
void FillList(PEPage& page, long count, GString (*label)(void*, long), void* owner)
{
    auto* list = dynamic_cast<MaterialsListPage*>(&page);
    if (!list || !list->m_list.GetSafeHwnd())
        return;
    list->m_list.ResetContent();
    for (long i = 0; i < count; ++i)
        list->m_list.AddString(label(owner, i).c_str());
}
} // namespace

// ---------------------------------------------------------------- pages

MaterialEditorSettingsPage::MaterialEditorSettingsPage(CWnd* parent)
    : PEPage(IDD_ME_SETTINGS_PAGE, parent)
{
}

void MaterialEditorSettingsPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // DoDataExchange runs at every exchange, but a control may be attached to its window only
    // once, hence the window test. Attaching comes first because the colours below are read from
    // and set on these controls.
    if (!m_sizeEdit.GetSafeHwnd())
        DDX_Control(dx, IDC_ME_PREVIEW_SIZE, m_sizeEdit);
    if (!m_ambientButton.GetSafeHwnd())
        DDX_Control(dx, IDC_ME_AMBIENT, m_ambientButton);
    if (!m_mainLightButton.GetSafeHwnd())
        DDX_Control(dx, IDC_ME_MAIN_LIGHT, m_mainLightButton);
    if (!m_backLightButton.GetSafeHwnd())
        DDX_Control(dx, IDC_ME_BACK_LIGHT, m_backLightButton);
    if (dx->m_bSaveAndValidate)
    {
        m_ambient = m_ambientButton.get_color();
        m_mainLight = m_mainLightButton.get_color();
        m_backLight = m_backLightButton.get_color();
    }
    else
    {
        m_ambientButton.set_color(m_ambient);
        m_mainLightButton.set_color(m_mainLight);
        m_backLightButton.set_color(m_backLight);
    }
    DDX_Double(dx, IDC_ME_PREVIEW_SIZE, m_previewSize);
    // MFC expects a range check directly after the exchange of the same control, so keep these two
    // lines together.
    DDV_MinMaxNumEdit(dx, m_sizeEdit, kMinPreviewSize, kMaxPreviewSize);
}

// ---------------------------------------------------------------- root

MERootHandler::MERootHandler(bool root) : m_root(root) {}

MERootHandler::~MERootHandler() = default;

// One class plays two parts: the root node, and with m_root false the settings node below it. The
// settings node returns at once; without that test it would add another settings node below itself
// without end.
void MERootHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (!m_root)
        return;
    MaterialEditorObject* document = EditorDocument();
    MaterialItem* item = document ? document->getCurrentItem() : nullptr;
    Shader* material = item ? item->material : nullptr;
    AppendHandlerFor(children, material);
    // Added even without a current material, so the settings can be reached in an empty document;
    // its object is then null.
    auto* settings = new MERootHandler(false);
    children.insert(settings);
    settings->set_object(material);
}

PEPage* MERootHandler::get_editor(CWnd* parent)
{
    if (m_root)
        return GEditorHandler::get_editor(parent);
    auto* page = new MaterialEditorSettingsPage(parent);
    if (!page->Create(g_hAppModule, IDD_ME_SETTINGS_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void MERootHandler::set_data(PEPage& page)
{
    auto* settings = dynamic_cast<MaterialEditorSettingsPage*>(&page);
    MaterialEditorObject* document = EditorDocument();
    // Only the settings node has values to fill in; for the root, a page of another type or a
    // missing document, the base class alone does the work.
    if (m_root || !settings || !document)
    {
        GEditorHandler::set_data(page);
        return;
    }
    settings->m_ambient = RGB_Color(document->getAmbientColor());
    settings->m_mainLight = document->getMainLtColor();
    settings->m_backLight = document->getBackLtColor();
    // One number is enough because get_data writes the same size to both sides.
    settings->m_previewSize = double(document->getIconSize().x);
    GEditorHandler::set_data(page);
}

int MERootHandler::get_data(PEPage& page)
{
    auto* settings = dynamic_cast<MaterialEditorSettingsPage*>(&page);
    MaterialEditorObject* document = EditorDocument();
    // The base call stands last, so it is made only when there is a page and a document to serve.
    // If it answers 0, the document is left untouched.
    if (m_root || !settings || !document || !GEditorHandler::get_data(page))
        return 0;
    document->setAmbientColor(GFColor(settings->m_ambient));
    document->setMainLtColor(settings->m_mainLight);
    document->setBackLtColor(settings->m_backLight);
    // Rounds to the nearest whole pixel: 63.6 becomes 64, where a plain cast would give 63.
    const int size = int(std::lround(double(settings->m_previewSize)));
    const GPoint before = document->getIconSize();
    document->setIconSize(GPoint(size, size));
    // Compares with what the document now holds, not with what was asked for. The list is rebuilt
    // only if the icon size really changed, so editing just a colour leaves it alone.
    if (before != document->getIconSize())
        if (MaterialEditor* editor = MaterialEditor::Get())
            editor->ResetMaterialList();
    return 1;
}

void MERootHandler::catchdrag(GMover& mover)
{
    DragStreamable(mover, EditorDocument());
}

// One document among the dragged objects is enough to accept the drop. The loop steps its own
// iterator, not the caller's.
GEditorHandler* MERootHandler::candrop(DraggedObjectsIterator& dragged)
{
    for (DraggedObjectsIterator it = dragged; it; ++it)
        if (it.isKindOf(&MaterialEditorObject::gMetaClass_))
            return this;
    return nullptr;
}

int MERootHandler::catchdrop(const GMover* mover)
{
    if (!mover)
        return 0;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover->dragged_object(i);
        auto* dropped =
            dragged ? g_cast<MaterialEditorObject>(dragged->get_object(false)) : nullptr;
        // Objects of other kinds are passed over. The first document found is used and ends the
        // search, so further documents in the same drop are ignored.
        if (!dropped)
            continue;
        // A copy: the dragged document itself stays as it is.
        auto* document = static_cast<MaterialEditorObject*>(dropped->clone(true));
        auto* command = new NewMECommand;
        command->set_editor_object(document);
        command->Do();
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- documents and sets

void MEObjectHandler::set_object(GObject* object)
{
    // An object of another class is turned into null; the methods below test for that and then
    // show nothing.
    GEditorHandler::set_object(g_cast<MaterialEditorObject>(object));
}

void MEObjectHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* document = g_cast<MaterialEditorObject>(get_object());
    if (!document)
        return;
    // Made directly, not by AppendHandlerFor: that would return another MEObjectHandler for the
    // same document, with the same children again. It comes first, ahead of the nodes of the sets.
    auto* page = new MEObjectEditorHandler;
    children.insert(page);
    page->set_object(document);
    MaterialSetCollection* sets = document->getMaterialSets();
    for (long i = 0; i < sets->getCount(); ++i)
        AppendHandlerFor(children, sets->at(i));
}

void MEObjectEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<MaterialEditorObject>(object));
}

PEPage* MEObjectEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new MaterialsListPage(parent);
    if (!page->Create(g_hAppModule, IDD_ME_MATERIALS_LIST, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void MEObjectEditorHandler::set_data(PEPage& page)
{
    if (auto* document = g_cast<MaterialEditorObject>(get_object()))
        FillList(
            page, document->getMaterialSets()->getCount(),
            [](void* owner, long i)
            {
                MaterialSet* set = static_cast<MaterialSetCollection*>(owner)->at(i);
                // A missing set still gives an empty row, so row i keeps standing for set i.
                return set ? set->getLabel() : GString();
            },
            document->getMaterialSets());
    GEditorHandler::set_data(page);
}

void MEObjectEditorHandler::catchdrag(GMover& mover)
{
    DragStreamable(mover, get_object());
}

void MaterialSetEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<MaterialSet>(object));
}

// Items that are null or have no material get no node, so a node's position can differ from the
// item's index in the set.
void MaterialSetEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* set = g_cast<MaterialSet>(get_object());
    for (long i = 0; set && i < set->getCount(); ++i)
        if (MaterialItem* item = set->item(i))
            AppendHandlerFor(children, item->material);
}

PEPage* MaterialSetEditorHandler::get_editor(CWnd* parent)
{
    // The same page and dialog as for the list of sets; only set_data decides which labels go into
    // it.
    auto* page = new MaterialsListPage(parent);
    if (!page->Create(g_hAppModule, IDD_ME_MATERIALS_LIST, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void MaterialSetEditorHandler::modify_caption(CString& caption)
{
    // A set without a label keeps the caption that was passed in.
    if (auto* set = g_cast<MaterialSet>(get_object()); set && !set->getLabel().isEmpty())
        caption = set->getLabel().c_str();
}

void MaterialSetEditorHandler::set_data(PEPage& page)
{
    if (auto* set = g_cast<MaterialSet>(get_object()))
        FillList(
            page, set->getCount(),
            [](void* owner, long i)
            {
                // The cast matches the `set` passed as owner below. A missing item yields an empty
                // row, which keeps the rows in step with the item indices.
                MaterialItem* item = static_cast<MaterialSet*>(owner)->item(i);
                return item ? item->getLabel() : GString();
            },
            set);
    GEditorHandler::set_data(page);
}

void MaterialSetEditorHandler::catchdrag(GMover& mover)
{
    DragStreamable(mover, get_object());
}
