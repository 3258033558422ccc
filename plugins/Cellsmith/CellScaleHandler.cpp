/*
 * Connects a property page to a cell scale deformer through a table of controls and a list of
 * bindings. The table fixes control types and number ranges, while the bindings read and write the
 * deformer's fields and give access to its tracks. The cell kind has a control but no binding
 * here; kind_control names it instead. On input, get_data lets the table transfer run first and
 * refreshes the name and plant only if that succeeds.
 */
#include "plugins/Cellsmith/CellScaleHandler.h"

#include "plugins/Cellsmith/CellScaleDeformer.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"

#include "app/nature/EditedPlant.h"
#include "base/GRTTIObject.h"

namespace
{
/// The factors the page takes.
constexpr double kLeastFactor = 0.0001;
// The range leaves out zero and negative factors, which would flatten or mirror a frame.
constexpr double kGreatestFactor = 10000.0;

const PageTable kCellScaleTable{
    "CellScalePage",
    IDD_CELL_SCALE,
    {{PageField::Combo, IDC_CELL_SCALE_MATERIAL},
     {PageField::Combo, IDC_CELL_SCALE_KIND},
     {PageField::Number, IDC_CELL_SCALE_X, kLeastFactor, kGreatestFactor},
     {PageField::Number, IDC_CELL_SCALE_Y, kLeastFactor, kGreatestFactor},
     {PageField::Number, IDC_CELL_SCALE_Z, kLeastFactor, kGreatestFactor},
     {PageField::Check, IDC_CELL_SCALE_UNIFORM}},
    {},
    nullptr,
    &g_hCellsmithModule};

// The cast result is dereferenced unchecked, so the object must be a CellScaleDeformer; set_object
// admits no other class.
CellScaleDeformer& Scaled(GObject& object)
{
    return *g_cast<CellScaleDeformer>(&object);
}

/// A factor and its track.
PageBinding Factor(unsigned id, double CellScaleDeformer::*factor,
                   GDoubleAnimationTrack& (CellScaleDeformer::*track)())
{
    // The lambdas capture member pointers, not a deformer, so one static list can serve every
    // handler.
    return {id,
            [factor](GObject& o) { return Scaled(o).*factor; },
            [factor](GObject& o, double v) { Scaled(o).*factor = v; },
            nullptr,
            nullptr,
            [track](GObject& o) -> GAnimationTrack* { return &(Scaled(o).*track)(); }};
}
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(CellScalePage, kCellScaleTable)

GClassDictionary& CellScaleHandler::Kinds()
{
    static GClassDictionary kinds;
    if (kinds.isEmpty())
        CollectCellKinds(kinds);
    return kinds;
}

const GClassDictionary& CellScaleHandler::cell_kinds() const
{
    return Kinds();
}

CellScaleDeformer* CellScaleHandler::deformer() const
{
    return g_cast<CellScaleDeformer>(get_object());
}

const PageTable& CellScaleHandler::page_table() const
{
    return CellScalePage::Table();
}

const std::vector<PageBinding>& CellScaleHandler::bindings() const
{
    static const std::vector<PageBinding> list = {
        // "any material" stands first.
        {IDC_CELL_SCALE_MATERIAL, [](GObject& o) { return double(Scaled(o).cell_material + 1); },
         [](GObject& o, double v) { Scaled(o).cell_material = int32_t(v < 0.0 ? 0.0 : v) - 1; }},
        Factor(IDC_CELL_SCALE_X, &CellScaleDeformer::m_x, &CellScaleDeformer::x_track),
        Factor(IDC_CELL_SCALE_Y, &CellScaleDeformer::m_y, &CellScaleDeformer::y_track),
        Factor(IDC_CELL_SCALE_Z, &CellScaleDeformer::m_z, &CellScaleDeformer::z_track),
        {IDC_CELL_SCALE_UNIFORM, [](GObject& o) { return Scaled(o).m_uniform ? 1.0 : 0.0; },
         [](GObject& o, double v) { Scaled(o).m_uniform = v != 0.0; }}};
    return list;
}

unsigned CellScaleHandler::kind_control() const
{
    return IDC_CELL_SCALE_KIND;
}

unsigned CellScaleHandler::material_control() const
{
    return IDC_CELL_SCALE_MATERIAL;
}

void CellScaleHandler::fill_material_list(PEPage& page)
{
    fill_materials_combo(page.GetDlgItem(int(material_control())));
}

int CellScaleHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CellScalePage*>(&base);
    CellScaleDeformer* scaled = deformer();
    if (!page || !scaled || !table_get_data(scaled, *page))
        return 0;
    get_name(page);
    invalidate_edited_plant(this);
    update_item_name();
    return 1;
}

void CellScaleHandler::set_object(GObject* object)
{
    // An object of another class is replaced by null.
    GEditorHandler::set_object(g_cast<CellScaleDeformer>(object) ? object : nullptr);
}
