/*
 * Puts foliage density and foliage shadow density on one table-driven page, for plants and for
 * tree contents. A node takes an object only when the virtual `edits` agrees; the bindings then
 * cast that object without checking it again. The `edits` and `bindings` overrides of one class
 * therefore have to name the same type. The derived handler swaps just these two, and the page,
 * its ranges, the menu and the curve names stay shared.
 */
#include "app/object_nodes/nature/AirBrushShadowHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/TreeContents.h"

G_IMPLEMENT_META(AirBrushShadowHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(AirBrushShadowInAreaHandler, AirBrushShadowHandler, &g_hAppModule)

namespace
{
constexpr double kDensest = 10.0;
constexpr double kSolidShadow = 1.0;

const PageTable kAirBrushShadowTable{"AirBrushShadowPEPage",
                                     IDD_AIR_BRUSH_SHADOW,
                                     {{PageField::Number, IDC_AB_SHADOW, 0.0, kSolidShadow},
                                      {PageField::Number, IDC_AB_DENSITY, 0.0, kDensest}},
                                     {}};

/// The two values and their tracks on an object of class `T`.
template <class T> std::vector<PageBinding> FoliageBindings()
{
    PageBinding density{IDC_AB_DENSITY};
    density.get = [](GObject& o) { return static_cast<T&>(o).foliage_density; };
    density.set = [](GObject& o, double v) { static_cast<T&>(o).foliage_density = v; };
    density.track = [](GObject& o) -> GAnimationTrack*
    { return &static_cast<T&>(o).density_track(); };
    PageBinding shadow{IDC_AB_SHADOW};
    shadow.get = [](GObject& o) { return static_cast<T&>(o).foliage_shadow_density; };
    shadow.set = [](GObject& o, double v) { static_cast<T&>(o).foliage_shadow_density = v; };
    shadow.track = [](GObject& o) -> GAnimationTrack*
    { return &static_cast<T&>(o).shadow_density_track(); };
    // `curves` gives the shadow its second name by position, so the density has to stay first
    // here, although the page table lists the shadow first.
    return {density, shadow};
}
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(AirBrushShadowPEPage, kAirBrushShadowTable)

unsigned AirBrushShadowHandler::get_menu_idr()
{
    return IDR_PE_COPY_PASTE_MENU;
}

void AirBrushShadowHandler::set_object(GObject* object)
{
    // `edits` takes a reference, so null is sorted out first; a null object and one of another
    // class both reach the base as null.
    TableEditorHandler::set_object(object && edits(*object) ? object : nullptr);
}

bool AirBrushShadowHandler::edits(GObject& object) const
{
    return g_cast<Plant>(&object) != nullptr;
}

const PageTable& AirBrushShadowHandler::page_table() const
{
    return AirBrushShadowPEPage::Table();
}

const std::vector<PageBinding>& AirBrushShadowHandler::bindings() const
{
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<PageBinding> list = FoliageBindings<Plant>();
    return list;
}

std::vector<PageCurve> AirBrushShadowHandler::curves() const
{
    std::vector<PageCurve> list = TableEditorHandler::curves();
    for (PageCurve& curve : list)
    {
        // Both curves get the same first name and colour here; the second name alone tells them
        // apart.
        curve.nameId = IDS_CURVE_FOLIAGE;
        curve.colour = GCurveEditor::getDColor();
    }
    // The density first, then the shadow.
    if (list.size() == 2)
        list[1].nameId2 = IDS_CURVE_SHADOW;
    return list;
}

bool AirBrushShadowInAreaHandler::edits(GObject& object) const
{
    return g_cast<TreeContents>(&object) != nullptr;
}

const std::vector<PageBinding>& AirBrushShadowInAreaHandler::bindings() const
{
    static const std::vector<PageBinding> list = FoliageBindings<TreeContents>();
    return list;
}
