/*
 * Edits one mesh modifier through two kinds of tree node: one toggles, deletes and captions it,
 * the other passes its area, multiplier and priority through a page. Each node fetches the
 * modifier from its held object by a checked cast, so a wrong or absent object ends in a null
 * test. The page keeps its own pointer to the modifier, because both the data exchange and typing
 * in the multiplier field consult it. Its test for an area over the whole land can also write the
 * mesh factor, so that test has to run before the factor is read for display.
 */
#include "app/object_nodes/terrain/MeshModifierHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/PropertyCommands.h"
#include "base/GString.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

G_IMPLEMENT_META(MeshModifierInAreaHandler, GEditorHandler, &g_hAppModule)

namespace
{
/// Texts of the multiplier that are numbers still being typed.
constexpr const char* kUnfinishedNumbers[] = {"", "-", "-0", "-0,", "-0."};

ZMatrix* ModifiedTerrain(const MeshModifierBehaviour* modifier)
{
    // The result is null without a modifier and also when its owner is not a ZMatrix, so callers
    // need only one test.
    return modifier ? g_cast<ZMatrix>(static_cast<GObject*>(modifier->get_owner())) : nullptr;
}

/// The first area behaviour of the terrain, or null.
MeshAreaBehaviour* TerrainAreas(ZMatrix* terrain)
{
    for (GBehaviour* b = terrain ? terrain->get_behaviours() : nullptr; b; b = b->get_next())
        if (auto* areas = g_cast<MeshAreaBehaviour>(b))
            return areas;
    return nullptr;
}
} // namespace

// ---- the generic node --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MeshModifierHandler, GEditorHandler)
ON_COMMAND(ID_PE_DELETE, OnDelete)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE, OnUpdateDelete)
END_MESSAGE_MAP()

MeshModifierBehaviour* MeshModifierHandler::behaviour() const
{
    return g_cast<MeshModifierBehaviour>(get_object());
}

unsigned MeshModifierHandler::get_menu_idr()
{
    return IDR_PE_MESH_MODIFIER_MENU;
}

void MeshModifierHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    MeshModifierBehaviour* modifier = behaviour();
    if (!modifier)
        return;
    // The nature editors' handler, found by its name.
    if (GEditorHandler* node = GEditorHandler::CreateByClassName("PlacingConditionsEditorHandler",
                                                                 &modifier->get_conditions()))
        children.insert(node);
}

void MeshModifierHandler::modify_caption(CString& caption)
{
    if (MeshModifierBehaviour* modifier = behaviour())
    {
        char count[32];
        // The count goes on before the base sees the caption, so the base's rules work on the full
        // text; 12 entries add " (12)". The buffer holds even the longest 64-bit number with its
        // brackets.
        std::snprintf(count, sizeof count, " (%ld)", modifier->get_entry_count());
        caption += count;
    }
    GEditorHandler::modify_caption(caption);
}

int MeshModifierHandler::turn_off(int mode)
{
    MeshModifierBehaviour* modifier = behaviour();
    if (!modifier)
        return 0;
    if (mode == 0)
    {
        modifier->set_enabled(!modifier->get_enabled());
        modifier->set_changed(true);
    }
    // The state is read again after a possible toggle, so mode 0 on an enabled modifier returns 1,
    // the new state, while other modes report the state unchanged.
    modifier->force_rebuild_skin();
    return modifier->get_enabled() ? 0 : 1;
}

void MeshModifierHandler::OnDelete()
{
    MeshModifierBehaviour* modifier = behaviour();
    auto* mesh =
        modifier ? g_cast<ProjectableMesh>(static_cast<GObject*>(modifier->get_owner())) : nullptr;
    if (!mesh)
        return;
    auto* remove = new AddRemoveBehaviourCommand(false);
    remove->set_object(mesh);
    remove->set_property(modifier);
    // The parent is fetched before the command runs, because afterwards the modifier is off its
    // mesh and this node may no longer be fit to ask.
    GEditorHandler* parent = get_parent();
    remove->Do();
    if (parent)
        parent->refresh_subtree();
}

void MeshModifierHandler::OnUpdateDelete(CCmdUI* ui)
{
    MeshModifierBehaviour* modifier = behaviour();
    // The item is enabled on the same condition that OnDelete checks: the modifier must belong to
    // a ProjectableMesh.
    ui->Enable(modifier && g_cast<ProjectableMesh>(static_cast<GObject*>(modifier->get_owner())));
}

// ---- the in-area page --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MeshModifierInAreaDialog, PEPage)
ON_EN_CHANGE(IDC_MM_MULTIPLIER, OnChangeModifierMeshFactor)
END_MESSAGE_MAP()

MeshModifierInAreaDialog::MeshModifierInAreaDialog(CWnd* parent)
    : PEPage(IDD_MESH_MODIFIER_IN_AREA, parent)
{
}

MeshModifierInAreaDialog::~MeshModifierInAreaDialog() = default;

double MeshModifierInAreaDialog::MeshStep(double terrainStep, double multiplier)
{
    // Adding 0.5 before the cut rounds to whole hundredths: a step of 10 with multiplier 3 gives
    // 333.33, then 333.83, cut to 333, so 3.33. The multiplier must not be 0; callers test for
    // that first.
    return std::trunc(terrainStep * 100 / multiplier + 0.5) * 0.01;
}

bool MeshModifierInAreaDialog::area_covers_all_land()
{
    Area* area = m_behaviour ? m_behaviour->get_area() : nullptr;
    Polyangle* outline = area ? area->get_region() : nullptr;
    if (!outline)
        return true;
    std::unique_ptr<PointArray> points(outline->get_point_array());
    if (!points)
        return false;
    const GRect& box = points->get_rect();
    // A box 10001 wide and high gives 10000 * 10000 = 100000000 and counts as the whole land; one
    // of 10000 gives 9999 * 9999 = 99980001 and does not. The factors are widened first so that a
    // larger box cannot overflow an int.
    if ((long long)(box.width() - 1) * (long long)(box.height() - 1) < kWholeLandArea)
        return false;
    // The question has a side effect: the modifier itself is changed, not just the page. The
    // earlier return for a missing area leaves its factor alone.
    m_behaviour->set_mesh_factor(1);
    return true;
}

void MeshModifierInAreaDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MM_AREAS, m_areas);
    DDX_Control(dx, IDC_MM_PRIORITY, m_priorityEdit);
    DDV_MinMaxNumEdit(dx, m_priorityEdit, kMinPriority, kMaxPriority);
    DDX_Control(dx, IDC_MM_MULTIPLIER, m_multiplierEdit);
    DDV_MinMaxNumEdit(dx, m_multiplierEdit, kMinMultiplier, kMaxMultiplier);
    DDX_Double(dx, IDC_MM_MULTIPLIER, multiplier);
    DDX_Text(dx, IDC_MM_STEP, step);
    DDX_Double(dx, IDC_MM_PRIORITY, priority);
    if (!dx->m_bSaveAndValidate)
    {
        // This comes after the values are put into the controls, so the "1" replaces whatever
        // multiplier the exchange has just shown. When saving, the block is skipped and the typed
        // text stands.
        if (area_covers_all_land())
        {
            m_multiplierEdit.SetWindowText("1");
            m_multiplierEdit.EnableWindow(FALSE);
        }
        else
            m_multiplierEdit.EnableWindow(TRUE);
    }
}

void MeshModifierInAreaDialog::OnChangeModifierMeshFactor()
{
    // A change notice can arrive before the exchange has attached the edit control, when there is
    // no window to read from.
    if (!m_behaviour || !m_multiplierEdit.m_hWnd)
        return;
    CString text;
    m_multiplierEdit.GetWindowText(text);
    for (const char* unfinished : kUnfinishedNumbers)
        if (std::strcmp(text, unfinished) == 0)
            return;
    // Text that does not start with a number gives 0 here, which the next test turns away, so the
    // old step stays on show.
    const double m = std::atof(text);
    ZMatrix* terrain = ModifiedTerrain(m_behaviour);
    // A multiplier of 0 has no step; the range refuses it.
    if (!terrain || m == 0 || !std::isfinite(m))
        return;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.2f", MeshStep(terrain->get_dx(), m));
    if (CWnd* field = GetDlgItem(IDC_MM_STEP))
        field->SetWindowText(shown);
}

// ---- the in-area node --------------------------------------------------------------------

MeshModifierBehaviour* MeshModifierInAreaHandler::behaviour() const
{
    return g_cast<MeshModifierBehaviour>(get_object());
}

void MeshModifierInAreaHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<MeshModifierBehaviour>(object));
}

PEPage* MeshModifierInAreaHandler::get_editor(CWnd* parent)
{
    auto* page = new MeshModifierInAreaDialog(parent);
    // The modifier must be known before the window is created: an exchange during creation would
    // otherwise find none, take the whole land as covered and lock the multiplier at 1.
    page->set_behaviour(behaviour());
    if (!page->Create(IDD_MESH_MODIFIER_IN_AREA, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int MeshModifierInAreaHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<MeshModifierInAreaDialog*>(&page);
    MeshModifierBehaviour* modifier = behaviour();
    // The base must accept the page before anything is written, so a refused page leaves the
    // modifier as it was.
    if (!values || !modifier || !GEditorHandler::get_data(page))
        return 0;
    modifier->set_priority(values->priority.get());
    // The cast drops any fraction: a multiplier of 2.7 is stored as 2.
    modifier->set_mesh_factor(static_cast<unsigned short>(values->multiplier.get()));
    auto* areas = static_cast<CComboBox*>(page.GetDlgItem(IDC_MM_AREAS));
    const int chosen = areas ? areas->GetCurSel() : CB_ERR;
    // Entry 0 carries a null pointer, so choosing it takes the modifier's area away. With no entry
    // chosen, the area is left alone.
    if (chosen != CB_ERR)
        modifier->set_area(static_cast<Area*>(areas->GetItemDataPtr(chosen)));
    return 1;
}

void MeshModifierInAreaHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<MeshModifierInAreaDialog*>(&page);
    MeshModifierBehaviour* modifier = behaviour();
    auto* areas = static_cast<CComboBox*>(page.GetDlgItem(IDC_MM_AREAS));
    if (!values || !modifier || !areas)
    {
        GEditorHandler::set_data(page);
        return;
    }
    values->set_behaviour(modifier);
    areas->ResetContent();
    Area* own = modifier->get_area();
    ZMatrix* terrain = ModifiedTerrain(modifier);
    int selected = -1;
    if (MeshAreaBehaviour* behaviour = TerrainAreas(terrain))
        if (AreaCollection* collection = behaviour->get_areas())
            for (long i = 0; i < collection->getCount(); ++i)
            {
                Area* area = collection->area_at(int(i));
                const int entry = areas->AddString(area->get_name().c_str());
                // Each entry carries the area's address, not its index, so get_data needs no
                // lookup. The list does not own the areas and has to be refilled when they change.
                areas->SetItemDataPtr(entry, area);
                if (area == own)
                    selected = entry;
            }
    areas->InsertString(0, GString(g_hAppModule, IDS_MM_NONE).c_str());
    areas->SetItemDataPtr(0, nullptr);
    // The entry for no area went in at the top after the others and pushed them down by one: an
    // area added at 2 is now at 3.
    if (selected >= 0)
        ++selected;
    // Entry 0 is also the fallback for an area without a boundary or one not found in the
    // terrain's collection.
    if (!own || !own->get_area_boundary() || selected < 0)
        selected = 0;
    areas->SetCurSel(selected);
    // This call may set the modifier's factor to 1, so it stands before the factor is copied into
    // the page.
    if (CWnd* edit = page.GetDlgItem(IDC_MM_MULTIPLIER))
        edit->EnableWindow(!values->area_covers_all_land());
    values->priority = modifier->get_priority();
    values->multiplier = modifier->get_mesh_factor();
    // Without a terrain or with a factor of 0 there is nothing to divide, and the page keeps its
    // former step.
    if (values->multiplier.get() != 0 && terrain)
        values->step =
            MeshModifierInAreaDialog::MeshStep(terrain->get_dx(), values->multiplier.get());
    GEditorHandler::set_data(page);
}
