/*
 * Puts the darkening amount on a property page as a percentage. The page table gives the field its
 * range and conversions, while the bindings connect the same control id to the filter's getter,
 * setter and track. A registrator object pairs the editor's meta-class with the filter's.
 */
#include "plugins/tests/examples/postfilter/DarkenEditor.h"

#include "plugins/tests/examples/postfilter/DarkenFilter.h"
#include "plugins/tests/examples/postfilter/ExampleFilterModule.h"

namespace
{
enum ExampleDarkenPageId : unsigned
{
    IDD_EXAMPLE_DARKEN_PAGE = 101,
    IDC_EXAMPLE_DARKEN_AMOUNT = 1000,
};

constexpr double kPercent = 100.0;

// The filter holds a fraction and the page shows percent: 0.25 appears as 25, and 25 typed in
// comes back as 0.25.
double ToPercent(double amount)
{
    return amount * kPercent;
}
double FromPercent(double percent)
{
    return percent / kPercent;
}

// The limits are in page units, so 0 to 100 here matches the 0 to 1 that set_amount allows.
const PageTable kExampleDarkenTable{
    "ExampleDarkenPage",
    IDD_EXAMPLE_DARKEN_PAGE,
    {{PageField::Number, IDC_EXAMPLE_DARKEN_AMOUNT, 0.0, kPercent, &ToPercent, &FromPercent}},
    {},
    nullptr,
    &g_hExampleFilterModule};

// Constructed with the module's other namespace-scope objects, so no explicit call registers the
// editor.
const GEditorRegistrator gExampleDarkenEditor{&ExampleDarkenEditor::gMetaClass_,
                                              &ExampleDarkenFilter::gMetaClass_};
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(ExampleDarkenPage, kExampleDarkenTable)

G_IMPLEMENT_META(ExampleDarkenEditor, GRenderingFilterEditorHandler, &g_hExampleFilterModule)

const PageTable& ExampleDarkenEditor::page_table() const
{
    return ExampleDarkenPage::Table();
}

const std::vector<PageBinding>& ExampleDarkenEditor::bindings() const
{
    // Built on the first call and kept, so the returned reference stays valid. The lambdas capture
    // nothing and work on the object they are handed, which lets one list serve every edited
    // filter.
    static const std::vector<PageBinding> list = []
    {
        std::vector<PageBinding> b(1);
        b[0].controlId = IDC_EXAMPLE_DARKEN_AMOUNT;
        b[0].get = [](GObject& o) { return Edited(o).get_amount(); };
        b[0].set = [](GObject& o, double v) { Edited(o).set_amount(v); };
        b[0].track = [](GObject& o) { return &Edited(o).amount_track(); };
        return b;
    }();
    return list;
}
