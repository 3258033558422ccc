/*
 * Edits 3DS materials as a tree of handlers: a table lists its materials, a material entry splits
 * into one node per map slot, a slot into a map and a mask, and those into source and parameter
 * nodes. The slot, map and mask nodes copy nothing; they point into the one MatEntry, which must
 * outlive them. Simple pages move their values in get_data and set_data, while larger ones are
 * described by lists of PageBinding, whose lambdas read and write the object behind a control.
 * Dropping a material and converting an entry go through a GeneralCommand, whereas inserting into
 * an empty table changes it directly.
 */
#include "app/object_nodes/materials/Material3DSHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/GeneralCommand.h"
#include "app/commands/PropertyCommands.h"
#include "app/pages/ImageLocationPage.h"
#include "app/shader_nodes/Material3DSPages.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/responders/GMover.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/3ds/Simple3DSMap.h"

#include <cmath>
#include <cstdint>

G_IMPLEMENT_META(EmulatedMaterial3DSHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(Material3DSHandler, MaterialEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MatEntryHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(Value3DSHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(Simple3DSMapHandler, ImageFileEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(Map3DSHandler, Simple3DSMapHandler, &g_hAppModule)
G_IMPLEMENT_META(Mask3DSHandler, Simple3DSMapHandler, &g_hAppModule)
G_IMPLEMENT_META(MapSrc3DSHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MaskSrc3DSHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MapPar3DSHandler, GEditorHandler, &g_hAppModule)

namespace
{
// The table and the entry are tied to the class of their object. Slot, map, source and parameter
// nodes can't be chosen that way, because several of them handle the same object, so their parents
// build them in collect_subnodes.
const GEditorRegistrator gEmulatedMaterial3DSEditor(&EmulatedMaterial3DSHandler::gMetaClass_,
                                                    &EmulatedMaterial3DS::gMetaClass_);
const GEditorRegistrator gMatEntryEditor(&MatEntryHandler::gMetaClass_, &MatEntry::gMetaClass_);

/// The 3DS shading the record stores for each list entry.
constexpr int32_t kShading3DS = 3;
constexpr int32_t kShadingPhong = 5;
// Used with both signs as the curve range of shininess, glossiness and falloff.
constexpr double kInt32Limit = 2147483647.0;
constexpr double kPercent = 100.0;
// The bump slot's page accepts strengths from -1000 to 1000.
constexpr double kBumpLimit = 1000.0;
// Bounds the offset and scale curves in both directions.
constexpr double kMaxPlacement = 10000.0;
// Rotation curves run from -180 to 180, a half turn each way.
constexpr double kMaxHalfTurn = 180.0;

CString LoadedString(unsigned id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Returns the id of the button pressed, so callers that ask a question compare it with IDOK.
// Without a main window the box has no owner.
int Ask(unsigned id, UINT kind)
{
    CWnd* main = AfxGetMainWnd();
    return ::MessageBoxA(main ? main->m_hWnd : nullptr, LoadedString(id), AfxGetAppName(), kind);
}

// The cast is dereferenced at once, so the object must be a MatEntry. The entry page's bindings
// rely on this.
MatEntry& Entry(GObject& object)
{
    return *g_cast<MatEntry>(&object);
}

// Gives null for a plain map, which callers use as the test for whether mask settings apply.
MAT_MASK* AsMask(GObject& object)
{
    return g_cast<MAT_MASK>(&object);
}

MAT_MAP* AsTextureMap(GObject& object)
{
    return g_cast<MAT_MAP>(&object);
}

// For objects already known to be some kind of 3DS map; unlike the two casts above it leaves no
// null to test.
Simple3DSMap& AsMap(GObject& object)
{
    return *g_cast<Simple3DSMap>(&object);
}

/// A tiling bit shown as a check; `shownSet` says whether a set bit
/// shows checked.
PageBinding TilingBit(unsigned id, uint16_t bit, bool shownSet, MAT_MASK* (*writable)(GObject&))
{
    PageBinding b{id};
    b.get = [=](GObject& o)
    {
        // Two equal flags give a checked box. The Tile check is tied to the NoTiling bit with
        // shownSet false: when the bit is clear, false == false gives 1, so the box is checked
        // while tiling is on.
        const bool set = (AsMap(o).get_tiling() & bit) != 0;
        return double(set == shownSet ? 1 : 0);
    };
    b.set = [=](GObject& o, double v)
    {
        // The cast passed as writable decides which objects may change this bit; where it gives
        // null, the write is dropped.
        if (!writable(o))
            return;
        Simple3DSMap& map = AsMap(o);
        // The inverse of the getter. Unchecking Tile passes 0, so (false == false) makes set true
        // and NoTiling is switched on. The other tiling bits are carried over unchanged.
        const bool set = (v != 0) == shownSet;
        map.set_tiling(uint16_t(set ? map.get_tiling() | bit : map.get_tiling() & ~bit));
    };
    return b;
}

// Limits a tiling bit to texture maps. MAT_MAP converts to its base MAT_MASK, which gives the cast
// the signature TilingBit expects.
MAT_MASK* OfTextureMap(GObject& o)
{
    return AsTextureMap(o);
}

/// Three curves of a colour track, one per component.
void ColourChannels(TrackServiceCollection* tracks, GAnimationTrack* track, const CString& prefix,
                    const RGB_Color (&colours)[3])
{
    static const unsigned names[3] = {IDS_CURVE_RED, IDS_CURVE_GREEN, IDS_CURVE_BLUE};
    static const int components[3] = {ColorTrackDivider::Red, ColorTrackDivider::Green,
                                      ColorTrackDivider::Blue};
    // The three items share one track, and the divider selects the component each of them shows.
    // The label is the prefix followed by the component's name, and colours[i] must stand in the
    // same red, green, blue order.
    for (int i = 0; i < 3; ++i)
        tracks->append(new TrackServiceItem(track, new ColorTrackDivider(components[i]),
                                            GString((const char*)(prefix + LoadedString(names[i]))),
                                            colours[i]));
}

// One curve over a whole number track, limited to min and max.
void NumberChannel(TrackServiceCollection* tracks, GAnimationTrack* track, const CString& name,
                   double min, double max, const RGB_Color& colour)
{
    tracks->append(new TrackServiceItem(track, new DoubleTrackDivider(min, max, 1.0, 0.0),
                                        GString((const char*)name), colour));
}
} // namespace

// ---- EmulatedMaterial3DSHandler ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(EmulatedMaterial3DSHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_UPDATE_COMMAND_UI(ID_PE_ADD, OnUpdatePeInsert)
END_MESSAGE_MAP()

EmulatedMaterial3DS* EmulatedMaterial3DSHandler::material() const
{
    return g_cast<EmulatedMaterial3DS>(get_object());
}

void EmulatedMaterial3DSHandler::set_object(GObject* object)
{
    // Anything but a 3DS material table is stored as null, which is why the other methods test
    // material() first.
    GEditorHandler::set_object(g_cast<EmulatedMaterial3DS>(object) ? object : nullptr);
}

void EmulatedMaterial3DSHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    EmulatedMaterial3DS* table = material();
    if (!table)
        return;
    // Positions without an entry are skipped, so a node's place among the children may differ from
    // its entry's index in the table.
    for (int i = 0; i < table->entryCount(); ++i)
        if (Shader* entry = table->get_entry(i))
        {
            auto* node = new Material3DSHandler;
            node->set_object(entry);
            children.insert(node);
        }
}

unsigned EmulatedMaterial3DSHandler::get_menu_idr()
{
    EmulatedMaterial3DS* table = material();
    // The table menu is given only while the table exists and is empty, the same condition under
    // which OnUpdatePeInsert enables the command.
    return table && table->entryCount() == 0 ? IDR_PE_MATERIALS_TABLE_MENU : IDR_PE_DEFAULT_MENU;
}

PEPage* EmulatedMaterial3DSHandler::get_editor(CWnd* parent)
{
    auto* page = new MaterialsListPage(parent);
    // A page without a window is of no use to the caller, so it is deleted here and null is
    // returned.
    if (!page->Create(IDD_ME_MATERIALS_LIST, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void EmulatedMaterial3DSHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<MaterialsListPage*>(&base);
    EmulatedMaterial3DS* table = material();
    // The list box can be filled only once its window exists.
    if (page && page->m_list.GetSafeHwnd())
    {
        // Clearing first keeps a repeated call from listing the materials twice. With no table the
        // loop doesn't run and the list stays empty.
        page->m_list.ResetContent();
        for (int i = 0; table && i < table->entryCount(); ++i)
            if (Shader* entry = table->get_entry(i))
                page->m_list.AddString(entry->get_label().c_str());
    }
    GEditorHandler::set_data(base);
}

void EmulatedMaterial3DSHandler::OnPeInsert()
{
    EmulatedMaterial3DS* table = material();
    if (!table)
        return;
    GClassDictionary classes;
    // Offers the classes descending from Shader; the user's choice comes back in the dialog's
    // m_classes.
    CollectAllDescendantsMetaClasses(Shader::gMetaClass_, classes);
    PickClassNamesDialog picker(classes, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    // Made only after the dialog was confirmed, so cancelling leaves nothing to free.
    auto* entry = new Shader(Shader::MaterialShader);
    const GClassDictionary picked = picker.m_classes;
    for (int i = 0; i < picked.getCount(); ++i)
    {
        // The class builds an object of its general base type, and the cast decides its fate: a
        // shader goes into the new material, another streamable object is released through
        // Destroy, and the rest is deleted. A null result ends in the last branch, where delete
        // does nothing.
        GRTTIObject* built = picked.at(i)->buildObject();
        if (auto* shader = dynamic_cast<Shader*>(built))
            entry->v_insert(shader);
        else if (auto* streamable = dynamic_cast<GStreamable*>(built))
            GStreamable::Destroy(streamable);
        else
            delete built;
    }
    // The material gets its label and shaders before it joins the table, and the subtree is
    // rebuilt last, so collect_subnodes finds it complete.
    entry->set_label(LoadedString(IDS_M3DS_NEW_MATERIAL));
    table->add_material(entry);
    GEditorHandler::SetLastVisitedPlace(*entry);
    refresh_subtree();
}

void EmulatedMaterial3DSHandler::OnUpdatePeInsert(CCmdUI* ui)
{
    EmulatedMaterial3DS* table = material();
    ui->Enable(table && table->entryCount() == 0);
}

// ---- Material3DSHandler ------------------------------------------------------------------------

unsigned Material3DSHandler::get_menu_idr()
{
    // The menu depends on where the node hangs: directly under a 3DS table handler it gets the
    // first one, under another parent or none the second.
    GEditorHandler* parent = get_parent();
    return parent && dynamic_cast<EmulatedMaterial3DSHandler*>(parent) ? IDR_PE_MATERIAL_MENU
                                                                       : IDR_PE_TABLE_MATERIAL_MENU;
}

bool Material3DSHandler::add_to_track_editor()
{
    return false;
}

GEditorHandler* Material3DSHandler::candrop(DraggedObjectsIterator& dragged)
{
    // Walks its own iterator, so the caller's position isn't moved by restart and the loop.
    DraggedObjectsIterator it(dragged);
    // One object of a suitable class is enough to accept the drop. catchdrop looks at each object
    // again and more strictly.
    for (it.restart(); it; ++it)
        if (it.isKindOf(&Shader::gMetaClass_) || it.isKindOf(&FloraContents::gMetaClass_))
            return this;
    return nullptr;
}

int Material3DSHandler::catchdrop(const GMover* mover)
{
    if (!mover || !get_material(nullptr))
        return 0;
    bool replaced = false;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        GObject* dragged = mover->dragged_object(i)->get_object(false);
        // An object whose contents can't be had ends the whole drop with a warning; the objects
        // after it are not tried.
        if (!dragged)
        {
            Ask(IDS_M3DS_CANT_GET_CONTENTS, MB_ICONWARNING | MB_OK);
            return 0;
        }
        auto* shader = g_cast<Shader>(dragged);
        // A shader counts only if it is a material, while candrop lets any shader pass.
        const bool usable = (shader && shader->isMaterial()) || g_cast<FloraContents>(dragged);
        // An unusable object is skipped without a question, as the second half is then not
        // evaluated. Each usable one is asked about separately, and cancelling passes over that
        // one alone.
        if (!usable || Ask(IDS_M3DS_REPLACE_MATERIAL, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
            continue;
        // The entry takes copies: the dragged material stays as it was.
        auto* command = new GeneralCommand;
        command->set_mask(GeneralCommand::PropertiesReset);
        // replace_shaders fills the command, and Do carries it out only if something was put in. A
        // command that failed at any of the three steps is deleted here; one that was done is not,
        // so it must not be touched afterwards.
        if (replace_shaders(dragged, command) && command->getCount() > 0 && command->Do())
            replaced = true;
        else
            delete command;
    }
    return replaced ? 1 : 0;
}

// ---- Value3DSPage ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(Value3DSPage, PEPage)
MRV_EMPTY_MESSAGE_MAP(Value3DSPage, PEPage)

Value3DSPage::Value3DSPage(CWnd* parent) : PEPage(IDD_VALUE_3DS_PAGE, parent) {}

Value3DSPage::~Value3DSPage()
{
    // Detaches the edit object from its window before the member is destroyed. The handle is null
    // if no data exchange has attached the control yet.
    if (m_edit.m_hWnd)
        m_edit.UnsubclassWindow();
}

void Value3DSPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Data exchange runs many times in a page's life, but the control is attached only on the
    // first run.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_M3DS_VALUE, m_edit);
        m_bound = true;
    }
    // Repeated at each exchange because the handler may change the limits after the page was
    // created, as it does for the bump slot.
    m_edit.set_min(minimum);
    m_edit.set_max(maximum);
    // The number is read into a temporary. When it lies outside the limits, the check leaves the
    // function by an exception, so value keeps its last accepted number.
    GDouble shown(value);
    DDX_Double(dx, IDC_M3DS_VALUE, shown);
    if (dx->m_bSaveAndValidate)
    {
        DDV_MinMaxDouble(dx, shown.get(), minimum, maximum);
        value = shown.get();
    }
}

// ---- MatEntryHandler ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MatEntryHandler, GEditorHandler)
ON_COMMAND(ID_PE_CONVERT, OnPeConvert)
END_MESSAGE_MAP()

MatEntry* MatEntryHandler::entry() const
{
    return g_cast<MatEntry>(get_object());
}

const PageTable& MatEntryHandler::page_table() const
{
    return MatEntryPEPage::Table();
}

const std::vector<PageBinding>& MatEntryHandler::bindings() const
{
    // Binds a control to a 16-bit field and the track that animates it. The page works in doubles,
    // and the cast on writing drops the fraction: 42.9 is stored as 42.
    auto shortValue =
        [](unsigned id, int16_t MatEntry::*field, GDoubleAnimationTrack& (MatEntry::*track)())
    {
        PageBinding b{id};
        b.get = [field](GObject& o) { return double(Entry(o).*field); };
        b.set = [field](GObject& o, double v) { Entry(o).*field = int16_t(v); };
        b.track = [track](GObject& o) -> GAnimationTrack* { return &(Entry(o).*track)(); };
        return b;
    };
    auto flag = [](unsigned id, bool MatEntry::*field)
    {
        PageBinding b{id};
        b.get = [field](GObject& o) { return Entry(o).*field ? 1.0 : 0.0; };
        b.set = [field](GObject& o, double v) { Entry(o).*field = v != 0; };
        return b;
    };
    // For switches that the record keeps as 16-bit numbers. Any nonzero value shows as checked,
    // but a write stores exactly 1 or 0; map_tracks_to_dividers compares the self-illumination
    // mode with that 1.
    auto shortFlag = [](unsigned id, int16_t MatEntry::*field)
    {
        PageBinding b{id};
        b.get = [field](GObject& o) { return Entry(o).*field != 0 ? 1.0 : 0.0; };
        b.set = [field](GObject& o, double v) { Entry(o).*field = v != 0 ? 1 : 0; };
        return b;
    };
    // Colour controls use their own pair of accessors and convert between the record's GFColor and
    // the page's RGB_Color.
    auto colour =
        [](unsigned id, GFColor MatEntry::*field, GFColorAnimationTrack& (MatEntry::*track)())
    {
        PageBinding b{id};
        b.getColour = [field](GObject& o) { return RGB_Color(Entry(o).*field); };
        b.setColour = [field](GObject& o, const RGB_Color& c) { Entry(o).*field = GFColor(c); };
        b.track = [track](GObject& o) -> GAnimationTrack* { return &(Entry(o).*track)(); };
        return b;
    };
    PageBinding shading{IDC_M3DS_SHADING};
    shading.get = [](GObject& o)
    {
        // Only the stored value 3 shows as Phong3DS; all others show as Phong. The setter writes 3
        // or 5, so a record holding 4 shows as Phong and holds 5 once the page has been stored.
        return double(Entry(o).m_shading == kShading3DS ? MatEntryPEPage::Phong3DS
                                                        : MatEntryPEPage::Phong);
    };
    shading.set = [](GObject& o, double v)
    { Entry(o).m_shading = int(v) == MatEntryPEPage::Phong3DS ? kShading3DS : kShadingPhong; };
    // Built on the first call and then shared by all entry handlers. This works because the
    // lambdas capture member pointers and never an object: the record is passed in at each use.
    static const std::vector<PageBinding> list{
        shortValue(IDC_M3DS_SHININESS, &MatEntry::m_shininess, &MatEntry::shininess_track),
        shortValue(IDC_M3DS_GLOSSINESS, &MatEntry::m_shin2pct, &MatEntry::glossiness_track),
        shortValue(IDC_M3DS_TRANSPARENCY, &MatEntry::m_transparency, &MatEntry::transparency_track),
        shortFlag(IDC_M3DS_SELF_ILLUM_COLOR_ON, &MatEntry::m_self_illum_mode),
        shortFlag(IDC_M3DS_WIRE, &MatEntry::m_wire),
        shortFlag(IDC_M3DS_TWO_SIDED, &MatEntry::m_two_sided),
        shortValue(IDC_M3DS_SELF_ILLUM, &MatEntry::m_self_illum_pct, &MatEntry::self_illum_track),
        shortValue(IDC_M3DS_FALLOFF, &MatEntry::m_xpfall, &MatEntry::falloff_track),
        shortFlag(IDC_M3DS_FALLOFF_ON, &MatEntry::m_use_xpfall),
        shading,
        flag(IDC_M3DS_LOCK_AMBIENT, &MatEntry::m_ambient_lock),
        flag(IDC_M3DS_LOCK_AMBIENT_MAP, &MatEntry::m_ambient_map_lock),
        flag(IDC_M3DS_LOCK_SPECULAR, &MatEntry::m_specular_lock),
        flag(IDC_M3DS_LOCK_SPECULAR_MAP, &MatEntry::m_specular_map_lock),
        colour(IDC_M3DS_AMBIENT, &MatEntry::m_ambient, &MatEntry::ambient_track),
        colour(IDC_M3DS_DIFFUSE, &MatEntry::m_diffuse, &MatEntry::diffuse_track),
        colour(IDC_M3DS_SPECULAR, &MatEntry::m_specular, &MatEntry::specular_track),
        colour(IDC_M3DS_SELF_ILLUM_COLOR, &MatEntry::m_self_illum_clr,
               &MatEntry::self_illum_color_track)};
    return list;
}

void MatEntryHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (!entry())
        return;
    for (int slot = 0; slot < Value3DSHandler::SlotCount; ++slot)
    {
        // All slot nodes get the same record; the slot number alone tells them which map and mask
        // to reach for.
        auto* node = new Value3DSHandler(Value3DSHandler::HandlerType(slot));
        node->set_object(get_object());
        children.insert(node);
    }
}

PEPage* MatEntryHandler::get_editor(CWnd* parent)
{
    return MatEntryPEPage::Make(this, parent);
}

unsigned MatEntryHandler::get_menu_idr()
{
    return IDR_PE_MAT_ENTRY_MENU;
}

void MatEntryHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    MatEntry* record = entry();
    if (!record || !tracks)
        return;
    const RGB_Color plain = GCurveEditor::getDColor();
    // Shininess, glossiness and falloff get the wide range in both directions, while transparency
    // and the self-illumination amount run from 0 to 100.
    NumberChannel(tracks, &record->shininess_track(), LoadedString(IDS_M3DS_SLOT_SHININESS),
                  -kInt32Limit, kInt32Limit, plain);
    NumberChannel(tracks, &record->transparency_track(), "Transparency ", 0, kPercent, plain);
    NumberChannel(tracks, &record->glossiness_track(), "Glossiness", -kInt32Limit, kInt32Limit,
                  plain);
    NumberChannel(tracks, &record->falloff_track(), "Falloff", -kInt32Limit, kInt32Limit, plain);
    const CString selfIllum = LoadedString(IDS_M3DS_SLOT_SELF_ILLUM);
    // Self-illumination is either a colour or an amount. Mode 1 offers the three colour curves,
    // any other mode the single number curve, so one of the two tracks is always left out.
    if (record->m_self_illum_mode == 1)
        ColourChannels(tracks, &record->self_illum_color_track(), selfIllum,
                       {RGB_Color(155, 0, 0), RGB_Color(0, 155, 0), RGB_Color(0, 0, 155)});
    else
        NumberChannel(tracks, &record->self_illum_track(), selfIllum, 0, kPercent,
                      RGB_Color(100, 0, 200));
    ColourChannels(tracks, &record->ambient_track(), LoadedString(IDS_CURVE_AMBIENT),
                   {RGB_Color(200, 0, 0), RGB_Color(0, 200, 0), RGB_Color(0, 0, 200)});
    ColourChannels(tracks, &record->diffuse_track(), LoadedString(IDS_CURVE_DIFFUSE),
                   {RGB_Color(250, 0, 0), RGB_Color(0, 250, 0), RGB_Color(0, 0, 250)});
    ColourChannels(tracks, &record->specular_track(), LoadedString(IDS_CURVE_SPECULAR),
                   {RGB_Color(128, 0, 0), RGB_Color(0, 128, 0), RGB_Color(0, 0, 128)});
}

void MatEntryHandler::OnPeConvert()
{
    auto* parent = dynamic_cast<MaterialEditorHandler*>(get_parent());
    MatEntry* record = entry();
    // Both the record and the material that contains it are needed, as the record is removed from
    // that material and the new shaders are put in its place.
    Shader* material = parent ? parent->get_material(nullptr) : nullptr;
    if (!record || !material)
        return;
    // Nothing has been changed up to here, so a conversion without a result simply ends the
    // method.
    Shader* standard = record->convert_to_standart();
    if (!standard)
        return;
    auto* command = new GeneralCommand;
    command->set_mask(GeneralCommand::PropertiesReset);
    // The removal of the record enters the command ahead of the insertions, so that one command
    // covers the whole exchange.
    auto* remove = new AddRemoveShaderCommand(false);
    remove->set_object(material);
    remove->set_property(record);
    command->insert(remove);
    // Runs backwards because v_remove shortens the list: with three children i takes 2, 1 and 0,
    // and no removal shifts a child still to be visited.
    for (long i = standard->getCount(); i-- > 0;)
    {
        Shader* child = standard->at(i);
        standard->v_remove(child);
        // insert_shader is called only if the material would take the child as an insertion. Any
        // other answer counts as a refusal.
        const bool added = parent->can_replace_shader(material, child, command) ==
                               MaterialEditorHandler::kInsert &&
                           parent->insert_shader(child, command);
        // The child has already left the converted shader and the command did not take it, so it
        // has to be destroyed here.
        if (!added)
            GStreamable::Destroy(child);
    }
    // By now the container is empty, so destroying it doesn't take the moved children along.
    GStreamable::Destroy(standard);
    GEditorHandler::SetLastVisitedPlace(*material);
    command->Do();
}

// ---- Value3DSHandler ---------------------------------------------------------------------------

namespace
{
// What sets one slot apart from another: its caption, its help id, and two functions that pick its
// map and mask out of a record.
struct SlotInfo
{
    unsigned caption;
    unsigned help;
    Simple3DSMap& (*map)(MatEntry&);
    MAT_MASK& (*mask)(MatEntry&);
};

// Member names can't be passed to a function, so the macro writes them into lambdas. These capture
// nothing and therefore convert to the plain function pointers of SlotInfo.
#define MRV_SLOT(caption, help, map, mask)                                                         \
    {                                                                                              \
        caption, help, [](MatEntry& e) -> Simple3DSMap& { return e.map; },                         \
            [](MatEntry& e) -> MAT_MASK& { return e.mask; }                                        \
    }

// The slot number is used directly as the index, so the rows must stand in the order of
// HandlerType and slot must lie below SlotCount. A new slot needs its row at the matching place.
const SlotInfo& Slot(Value3DSHandler::HandlerType slot)
{
    static const SlotInfo slots[Value3DSHandler::SlotCount] = {
        MRV_SLOT(IDS_CURVE_AMBIENT, IDH_M3DS_SLOT_AMBIENT, m_ambient_map, m_ambient_mask),
        MRV_SLOT(IDS_M3DS_SLOT_TEXTURE1, IDH_M3DS_SLOT_TEXTURE1, m_texture1_map, m_texture1_mask),
        MRV_SLOT(IDS_M3DS_SLOT_TEXTURE2, IDH_M3DS_SLOT_TEXTURE2, m_texture2_map, m_texture2_mask),
        MRV_SLOT(IDS_CURVE_SPECULAR, IDH_M3DS_SLOT_SPECULAR, m_specular_map, m_specular_mask),
        MRV_SLOT(IDS_CURVE_OPACITY, IDH_M3DS_SLOT_OPACITY, m_opacity_map, m_opacity_mask),
        MRV_SLOT(IDS_M3DS_SLOT_BUMP, IDH_M3DS_SLOT_BUMP, m_bump_map, m_bump_mask),
        MRV_SLOT(IDS_M3DS_SLOT_SHININESS, IDH_M3DS_SLOT_SHININESS, m_shininess_map,
                 m_shininess_mask),
        MRV_SLOT(IDS_M3DS_SLOT_SELF_ILLUM, IDH_M3DS_SLOT_SELF_ILLUM, m_self_illum_map,
                 m_self_illum_mask),
        MRV_SLOT(IDS_M3DS_SLOT_REFLECTION, IDH_M3DS_SLOT_REFLECTION, m_reflection_map,
                 m_reflection_mask)};
    return slots[slot];
}

#undef MRV_SLOT
} // namespace

Value3DSHandler::Value3DSHandler(HandlerType slot) : m_slot(slot) {}

void Value3DSHandler::set_object(GObject* object)
{
    // The node holds the whole MatEntry, not the slot's map; map() and mask() look the part up at
    // each call.
    GEditorHandler::set_object(g_cast<MatEntry>(object) ? object : nullptr);
}

// The result points into the record and is valid only as long as the record is. Without a record
// it is null, and the other methods use that as their test.
Simple3DSMap* Value3DSHandler::map() const
{
    auto* record = g_cast<MatEntry>(get_object());
    return record ? &Slot(m_slot).map(*record) : nullptr;
}

MAT_MASK* Value3DSHandler::mask() const
{
    auto* record = g_cast<MatEntry>(get_object());
    return record ? &Slot(m_slot).mask(*record) : nullptr;
}

void Value3DSHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Testing the map covers the mask too, since both are null exactly when there is no record.
    if (!map())
        return;
    auto* mapNode = new Map3DSHandler;
    mapNode->set_object(map());
    children.insert(mapNode);
    auto* maskNode = new Mask3DSHandler;
    maskNode->set_object(mask());
    children.insert(maskNode);
}

PEPage* Value3DSHandler::get_editor(CWnd* parent)
{
    auto* page = new Value3DSPage(parent);
    if (!page->Create(IDD_VALUE_3DS_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    // All slots share one dialog, so the help id can't come from the dialog and is set per slot.
    page->m_nIDHelp = Slot(m_slot).help;
    return page;
}

void Value3DSHandler::modify_caption(CString& caption)
{
    caption = LoadedString(Slot(m_slot).caption);
}

int Value3DSHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<Value3DSPage*>(&base);
    Simple3DSMap* slotMap = map();
    if (!page || !slotMap || !GEditorHandler::get_data(base))
        return 0;
    // Strength is kept as a whole number, cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    slotMap->set_strength(long(int16_t(std::trunc(page->value))));
    return 1;
}

void Value3DSHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<Value3DSPage*>(&base);
    Simple3DSMap* slotMap = map();
    if (!page || !slotMap)
        return;
    page->value = double(slotMap->get_strength());
    // Only the bump slot replaces the limits; the others keep those the page started with. This
    // must come before the base call, along with the value, so that the page is shown with both.
    if (m_slot == Bump)
    {
        page->minimum = -kBumpLimit;
        page->maximum = kBumpLimit;
    }
    GEditorHandler::set_data(base);
}

void Value3DSHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<Value3DSPage*>(&base);
    // The edit gets its window at the page's first data exchange; before that there is nothing to
    // pair with the track.
    if (page && map() && page->edit().GetSafeHwnd())
        page->wnd_track_pair(page->edit(), map()->strength_track());
}

void Value3DSHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    if (tracks && map())
        NumberChannel(tracks, &map()->strength_track(), LoadedString(IDS_CURVE_VALUE), 0, kPercent,
                      GCurveEditor::getDColor());
}

// ---- Simple3DSMapHandler -----------------------------------------------------------------------

Simple3DSMap* Simple3DSMapHandler::map() const
{
    return g_cast<Simple3DSMap>(get_object());
}

void Simple3DSMapHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<Simple3DSMap>(object) ? object : nullptr);
}

void Simple3DSMapHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The parameter node is made only for a MAT_MASK, because its bindings dereference that cast
    // without a test. A plain map has no such child.
    if (auto* mask = g_cast<MAT_MASK>(get_object()))
    {
        auto* node = new MapPar3DSHandler;
        node->set_object(mask);
        children.insert(node);
    }
}

int Simple3DSMapHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    Simple3DSMap* picture = map();
    if (!page || !picture || !GEditorHandler::get_data(base))
        return 0;
    // The location is held both as a plain value and in a track. Both are written here, just as
    // set_data reads both.
    picture->set_map_location(page->get_map_location());
    page->from_dialog_to_track(picture->map_location_track());
    return 1;
}

void Simple3DSMapHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    Simple3DSMap* picture = map();
    if (!page || !picture)
        return;
    // Location and track go to the page before the base call, the reverse of the order in
    // get_data.
    page->set_map_location(picture->get_map_location());
    page->from_track_to_dialog(picture->map_location_track());
    GEditorHandler::set_data(base);
}

void Simple3DSMapHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    if (page && map() && page->name_edit().GetSafeHwnd())
        page->wnd_track_pair(page->name_edit(), map()->map_location_track());
}

namespace
{
// Shared by the map and mask nodes, which call it before the base class adds the parameter node,
// so the source stands first. The new node edits the same object as its parent.
void SourceFirst(GEditorHandler& parent, GEditorHandlerCollection& children)
{
    if (!g_cast<Simple3DSMap>(parent.get_object()))
        return;
    auto* node = new MapSrc3DSHandler;
    node->set_object(parent.get_object());
    children.insert(node);
}
} // namespace

void Map3DSHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    SourceFirst(*this, children);
    Simple3DSMapHandler::collect_subnodes(children);
}

void Mask3DSHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    SourceFirst(*this, children);
    Simple3DSMapHandler::collect_subnodes(children);
}

// ---- MapSrc3DSHandler --------------------------------------------------------------------------

const PageTable& MapSrc3DSHandler::page_table() const
{
    return MapSrc3DSPEPage::Table();
}

const std::vector<PageBinding>& MapSrc3DSHandler::bindings() const
{
    PageBinding filtering{IDC_M3DS_PYRAMIDAL};
    filtering.get = [](GObject& o)
    {
        // A filter type other than pyramidal or none is shown as summed area, so one of the three
        // buttons is always chosen.
        const int kind = AsMap(o).get_filter_type();
        return double(kind == MapSrc3DSPEPage::Pyramidal || kind == MapSrc3DSPEPage::NoFilter
                          ? kind
                          : MapSrc3DSPEPage::SummedArea);
    };
    filtering.set = [](GObject& o, double v) { AsMap(o).set_filter_type(int(v)); };
    PageBinding scale{IDC_M3DS_PYR_SCALE};
    scale.get = [](GObject& o) { return double(AsMap(o).get_pyramidal_scale()); };
    scale.set = [](GObject& o, double v) { AsMap(o).set_pyramidal_scale(float(v)); };
    // Binds one of five colours: which is 0 or 1 for the mix colours and 2 to 4 for the red, green
    // and blue tints. Only a MAT_MAP has them; for other maps reading gives a default colour,
    // writing does nothing and there is no track.
    auto colour = [](unsigned id, const GFColor& (MAT_MAP::*get)() const, int which,
                     GFColorAnimationTrack& (MAT_MAP::*track)())
    {
        PageBinding b{id};
        b.getColour = [get](GObject& o)
        {
            MAT_MAP* m = AsTextureMap(o);
            return m ? RGB_Color((m->*get)()) : RGB_Color();
        };
        b.setColour = [which](GObject& o, const RGB_Color& c)
        {
            MAT_MAP* m = AsTextureMap(o);
            if (!m)
                return;
            // The setters take a whole group at once, so the present colours are read, one is
            // replaced and all are written back. For which = 3 that is tint[1], the green tint,
            // and the other four keep their values.
            GFColor mix[2] = {m->get_mix_c1(), m->get_mix_c2()};
            GFColor tint[3] = {m->get_tint_r(), m->get_tint_g(), m->get_tint_b()};
            if (which < 2)
                mix[which] = GFColor(c);
            else
                tint[which - 2] = GFColor(c);
            m->set_mix_colors(mix[0], mix[1]);
            m->set_tints(tint[0], tint[1], tint[2]);
        };
        b.track = [track](GObject& o) -> GAnimationTrack*
        {
            MAT_MAP* m = AsTextureMap(o);
            return m ? &(m->*track)() : nullptr;
        };
        return b;
    };
    // Mix and tint bits can be written only on a texture map, while inverting is open to masks as
    // well. The list holds no object, so all handlers share it.
    static const std::vector<PageBinding> list{
        filtering,
        scale,
        TilingBit(IDC_M3DS_MIX_ON, Simple3DSMap::Tint, true, &OfTextureMap),
        TilingBit(IDC_M3DS_TINT_ON, Simple3DSMap::RGBTint, true, &OfTextureMap),
        TilingBit(IDC_M3DS_INVERT, Simple3DSMap::Negative, true, &AsMask),
        colour(IDC_M3DS_MIX_C1, &MAT_MAP::get_mix_c1, 0, &MAT_MAP::mix_c1_track),
        colour(IDC_M3DS_MIX_C2, &MAT_MAP::get_mix_c2, 1, &MAT_MAP::mix_c2_track),
        colour(IDC_M3DS_TINT_R, &MAT_MAP::get_tint_r, 2, &MAT_MAP::tint_r_track),
        colour(IDC_M3DS_TINT_G, &MAT_MAP::get_tint_g, 3, &MAT_MAP::tint_g_track),
        colour(IDC_M3DS_TINT_B, &MAT_MAP::get_tint_b, 4, &MAT_MAP::tint_b_track)};
    return list;
}

void MapSrc3DSHandler::set_data(PEPage& base)
{
    GObject* object = get_object();
    if (auto* page = dynamic_cast<MapSrc3DSPEPage*>(&base); page && object)
        page->map_kind = AsTextureMap(*object) ? MapSrc3DSPEPage::TextureMap
                         : AsMask(*object)     ? MapSrc3DSPEPage::MaskMap
                                               : MapSrc3DSPEPage::PlainMap;
    TableObjectHandler::set_data(base);
}

void MapSrc3DSHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    // Masks and plain maps have no colour tracks and add no curves.
    MAT_MAP* m = get_object() ? AsTextureMap(*get_object()) : nullptr;
    if (!m || !tracks)
        return;
    // All five tracks use the same three curve colours, so only the label prefix tells them apart,
    // for example "C1 " from "G ".
    const RGB_Color colours[3] = {GCurveEditor::getRColor(), GCurveEditor::getGColor(),
                                  GCurveEditor::getBColor()};
    ColourChannels(tracks, &m->mix_c1_track(), "C1 ", colours);
    ColourChannels(tracks, &m->mix_c2_track(), "C2 ", colours);
    ColourChannels(tracks, &m->tint_r_track(), "R ", colours);
    ColourChannels(tracks, &m->tint_g_track(), "G ", colours);
    ColourChannels(tracks, &m->tint_b_track(), "B ", colours);
}

// ---- MaskSrc3DSHandler -------------------------------------------------------------------------

void MaskSrc3DSHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<MAT_MASK>(object) ? object : nullptr);
}

PEPage* MaskSrc3DSHandler::get_editor(CWnd* parent)
{
    auto* page = new MaskSrc3DSPEPage(parent);
    if (!page->Create(IDD_MASK_SRC_3DS_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int MaskSrc3DSHandler::get_data(PEPage& page)
{
    // Returns 0 when no mask is held, without running the base exchange.
    return g_cast<MAT_MASK>(get_object()) ? GEditorHandler::get_data(page) : 0;
}

void MaskSrc3DSHandler::set_data(PEPage& page)
{
    if (g_cast<MAT_MASK>(get_object()))
        GEditorHandler::set_data(page);
}

// ---- MapPar3DSHandler --------------------------------------------------------------------------

const PageTable& MapPar3DSHandler::page_table() const
{
    return MapPar3DSPEPage::Table();
}

const std::vector<PageBinding>& MapPar3DSHandler::bindings() const
{
    // The cast is dereferenced untested, so the edited object must be a MAT_MASK;
    // Simple3DSMapHandler makes this node for nothing else.
    auto number = [](unsigned id, double (MAT_MASK::*get)() const, void (MAT_MASK::*set)(double),
                     GDoubleAnimationTrack& (MAT_MASK::*track)())
    {
        PageBinding b{id};
        b.get = [get](GObject& o) { return (AsMask(o)->*get)(); };
        b.set = [set](GObject& o, double v) { (AsMask(o)->*set)(v); };
        b.track = [track](GObject& o) -> GAnimationTrack* { return &(AsMask(o)->*track)(); };
        return b;
    };
    PageBinding improved{IDC_M3DS_IMPROVED};
    // Any mapping version but mvOld counts as improved.
    improved.get = [](GObject& o)
    { return AsMask(o)->get_mapping_version() != MAT_MASK::mvOld ? 1.0 : 0.0; };
    improved.set = [](GObject& o, double v)
    {
        MAT_MASK& mask = *AsMask(o);
        // Checking the box raises only mvOld to mvCurrent. A mask with some other version keeps
        // it, so storing a page that was left alone doesn't change its mapping.
        if (v == 0)
            mask.set_mapping_version(MAT_MASK::mvOld);
        else if (mask.get_mapping_version() == MAT_MASK::mvOld)
            mask.set_mapping_version(MAT_MASK::mvCurrent);
    };
    static const std::vector<PageBinding> list{
        number(IDC_M3DS_BLUR, &MAT_MASK::get_blur, &MAT_MASK::set_blur, &MAT_MASK::blur_track),
        TilingBit(IDC_M3DS_DECAL, Simple3DSMap::Decal, true, &AsMask),
        TilingBit(IDC_M3DS_TILE, Simple3DSMap::NoTiling, false, &AsMask),
        TilingBit(IDC_M3DS_MIRROR, Simple3DSMap::Mirror, true, &AsMask),
        number(IDC_M3DS_OFFSET_U, &MAT_MASK::get_uoffset, &MAT_MASK::set_uoffset,
               &MAT_MASK::uoffset_track),
        number(IDC_M3DS_SCALE_U, &MAT_MASK::get_uscale, &MAT_MASK::set_uscale,
               &MAT_MASK::uscale_track),
        number(IDC_M3DS_OFFSET_V, &MAT_MASK::get_voffset, &MAT_MASK::set_voffset,
               &MAT_MASK::voffset_track),
        number(IDC_M3DS_SCALE_V, &MAT_MASK::get_vscale, &MAT_MASK::set_vscale,
               &MAT_MASK::vscale_track),
        number(IDC_M3DS_ROTATE, &MAT_MASK::get_rotangle, &MAT_MASK::set_rotangle,
               &MAT_MASK::rotangle_track),
        improved};
    return list;
}

std::vector<PageCurve> MapPar3DSHandler::curves() const
{
    // Returns a function rather than a divider, so that each call makes a new one. The cast to the
    // base gives that function the result type TrackDivider*.
    auto divider = [](double min, double max) {
        return [=]
        { return static_cast<TrackDivider*>(new DoubleTrackDivider(min, max, 1.0, 0.0)); };
    };
    // Turns a member pointer into a function that finds the track in whichever mask it is given,
    // so no curve is bound to a particular object.
    auto track = [](GDoubleAnimationTrack& (MAT_MASK::*t)())
    {
        return [t](GObject& o) -> GAnimationTrack* { return &(AsMask(o)->*t)(); };
    };
    // Offsets and scales carry an X or Y as second label; rotation and blur have no axis and pass
    // 0 there.
    const RGB_Color plain = GCurveEditor::getDColor();
    return {{track(&MAT_MASK::uoffset_track), divider(-kMaxPlacement, kMaxPlacement),
             IDS_CURVE_OFFSET, IDS_CURVE_X, plain},
            {track(&MAT_MASK::voffset_track), divider(-kMaxPlacement, kMaxPlacement),
             IDS_CURVE_OFFSET, IDS_CURVE_Y, plain},
            {track(&MAT_MASK::uscale_track), divider(-kMaxPlacement, kMaxPlacement),
             IDS_CURVE_SCALE, IDS_CURVE_X, plain},
            {track(&MAT_MASK::vscale_track), divider(-kMaxPlacement, kMaxPlacement),
             IDS_CURVE_SCALE, IDS_CURVE_Y, plain},
            {track(&MAT_MASK::rotangle_track), divider(-kMaxHalfTurn, kMaxHalfTurn),
             IDS_CURVE_ROTATE, 0, plain},
            {track(&MAT_MASK::blur_track), divider(0, kPercent), IDS_CURVE_BLUR, 0, plain}};
}

int MapPar3DSHandler::get_data(PEPage& page)
{
    MAT_MASK* mask = edited_object();
    if (!mask || !TableObjectHandler::get_data(page))
        return 0;
    // The rotation matrix is set after the bindings have stored the new values, or it would still
    // match the old placement. If the base call fails, the matrix is left alone.
    mask->set_rot_matrix();
    return 1;
}
