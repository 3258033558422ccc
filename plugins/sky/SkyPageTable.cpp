/*
 * Carries out what a SkyPageTable describes. The page creates one control per row and binds them
 * on its first data exchange; after that DoDataExchange moves numbers, checks and combo selections
 * between the controls and the page's vectors. StoreSkyTable and ShowSkyTable move values between
 * those vectors and the object, while colours go straight to and from their buttons. Rows,
 * controls and vectors are matched by index, so a table passed in later must have the same rows in
 * the same order as the one the page was built with. The remaining functions pair controls with
 * tracks and list the curves.
 */
#include "plugins/sky/SkyPageTable.h"

#include "animation/GSUSDoubleAnimation.h"

#include "plugins/sky/SkyModule.h"

#include "animation/GAnimationTrack.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/controls/ArrowEdit.h"
#include "app/controls/PageControls.h"
#include "image/Colors.h"
#include "platform/mfc/afxdlg.h"

#include <algorithm>
#include <cmath>

GString SkyText(unsigned id)
{
    GString text;
    text.loadString(g_hSkyModule, id);
    return text;
}

GString SkyAppText(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

// The first pointer that is set decides, in the order d, f, i; a row without one reads as 0.
// store() follows the same order, so both reach the same field.
double SkyNumber::stored() const
{
    if (d)
        return *d;
    if (f)
        return *f;
    return i ? double(*i) : 0.0;
}

// Takes a value already converted to stored units. For a whole number the fraction is cut towards
// zero: 2.9 becomes 2 and -2.9 becomes -2. A row without a pointer ignores the value.
void SkyNumber::store(double value) const
{
    if (d)
        *d = value;
    else if (f)
        *f = float(value);
    else if (i)
        *i = int32_t(std::trunc(value));
}

// Leaves f and i null; a row for a float or a whole number has to set its pointer itself.
SkyNumber SkyRow(int id, double minimum, double maximum, double scale, double offset, double* d,
                 GAnimationTrack* track, int curve, const GString& caption, SkyEditKind kind)
{
    SkyNumber n;
    n.id = id;
    n.minimum = minimum;
    n.maximum = maximum;
    n.scale = scale;
    n.offset = offset;
    n.d = d;
    n.track = track;
    n.curve = curve;
    n.caption = caption;
    n.kind = kind;
    return n;
}

// ---- the page ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SkyTablePage, PEPage)
END_MESSAGE_MAP()

SkyTablePage::SkyTablePage(unsigned dialog, CWnd* parent, const SkyPageTable& layout)
    : PEPage(dialog, parent), numbers(layout.numbers.size()), checks(layout.checks.size()),
      combos(layout.combos.size()), m_layout(layout)
{
    // The page works on its own copy of the table, because the handler's is a local that ends with
    // get_editor. The vectors above are sized from the parameter since they are declared, and so
    // built, before m_layout.
    for (const SkyNumber& n : m_layout.numbers)
        m_edits.push_back(n.kind == SkyEditKind::Arrow ? std::make_unique<GArrowEdit>()
                                                       : std::make_unique<GNumEditCtrl>());
    for (size_t k = 0; k < m_layout.checks.size(); ++k)
        m_checks.push_back(std::make_unique<GCheckBoxCtrl>());
    for (size_t k = 0; k < m_layout.colors.size(); ++k)
        m_colors.push_back(std::make_unique<GColorButtonCtrl>());
    for (size_t k = 0; k < m_layout.combos.size(); ++k)
        m_combos.push_back(std::make_unique<GComboBoxCtrl>());
}

// Defined here because the header only forward-declares the control classes, and unique_ptr needs
// the complete types to delete them.
SkyTablePage::~SkyTablePage() = default;

GNumEditCtrl* SkyTablePage::number_edit(size_t index) const
{
    return index < m_edits.size() ? m_edits[index].get() : nullptr;
}

GColorButtonCtrl* SkyTablePage::color_button(size_t index) const
{
    return index < m_colors.size() ? m_colors[index].get() : nullptr;
}

void SkyTablePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Binding a control a second time fails in MFC, while this function runs on every exchange, so
    // the flag limits it to the first call.
    if (!m_bound)
    {
        m_bound = true;
        for (size_t k = 0; k < m_edits.size(); ++k)
        {
            const int id = m_layout.numbers[k].id;
            // The cast holds because the constructor made a GArrowEdit for exactly the rows of
            // this kind.
            if (m_layout.numbers[k].kind == SkyEditKind::Arrow)
                DDX_ArrowEdit(dx, id, static_cast<GArrowEdit&>(*m_edits[k]));
            else
                DDX_Control(dx, id, *m_edits[k]);
        }
        for (size_t k = 0; k < m_checks.size(); ++k)
            DDX_Control(dx, m_layout.checks[k].id, *m_checks[k]);
        for (size_t k = 0; k < m_colors.size(); ++k)
            DDX_Control(dx, m_layout.colors[k].id, *m_colors[k]);
        for (size_t k = 0; k < m_combos.size(); ++k)
            DDX_Control(dx, m_layout.combos[k].id, *m_combos[k]);
    }
    for (size_t k = 0; k < m_edits.size(); ++k)
    {
        const SkyNumber& n = m_layout.numbers[k];
        DDX_Double(dx, n.id, numbers[k]);
        // MFC expects a range check directly after the exchange of the same control, so that a
        // failed check can return the focus to it.
        DDV_MinMaxNumEdit(dx, *m_edits[k], n.minimum, n.maximum);
    }
    for (size_t k = 0; k < m_checks.size(); ++k)
        DDX_Check(dx, m_layout.checks[k].id, checks[k]);
    // A combo box without a selection gives -1, which StoreSkyTable leaves out.
    for (size_t k = 0; k < m_combos.size(); ++k)
        DDX_CBIndex(dx, m_layout.combos[k].id, combos[k]);
}

PEPage* CreateSkyTablePage(SkyTablePage* page, unsigned dialog, CWnd* parent,
                           const SkyPageTable& table)
{
    // Takes over the page: on failure it is deleted here, and the caller must not use its pointer
    // again.
    if (!page->Create(g_hSkyModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    // The boxes exist only after Create. The order of the items matters, because the selected
    // index itself is the stored value: the first item stores 0.
    for (const SkyCombo& combo : table.combos)
        if (auto* box = static_cast<CComboBox*>(page->GetDlgItem(combo.id)))
        {
            box->ResetContent();
            for (unsigned item : combo.items)
                box->AddString(SkyText(item).c_str());
        }
    return page;
}

PEPage* MakeSkyPlainPage(unsigned dialog, CWnd* parent)
{
    auto* page = new PEPage(dialog, parent);
    if (!page->Create(g_hSkyModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// ---- moving values ----------------------------------------------------------------------------

void StoreSkyTable(SkyTablePage& page, const SkyPageTable& table)
{
    for (size_t k = 0; k < table.numbers.size(); ++k)
    {
        const SkyNumber& n = table.numbers[k];
        const double shown = double(page.numbers[k]);
        // Reverses SkyNumber::shown(). With scale 180 and offset 0 an entry of 45 is stored as
        // 0.25. The scale must not be 0. A length is stored as entered, without scale and offset.
        n.store(n.kind == SkyEditKind::Length ? shown : (shown - n.offset) / n.scale);
    }
    for (size_t k = 0; k < table.checks.size(); ++k)
        if (table.checks[k].value)
            *table.checks[k].value = page.checks[k] != 0;
    for (size_t k = 0; k < table.colors.size(); ++k)
        if (table.colors[k].value && page.color_button(k))
            *table.colors[k].value = GFColor(page.color_button(k)->get_color());
    // Without a selection the object keeps its old value.
    for (size_t k = 0; k < table.combos.size(); ++k)
        if (table.combos[k].value && page.combos[k] >= 0)
            *table.combos[k].value = page.combos[k];
}

// Numbers, checks and combos only reach the page's vectors here; the controls change with the next
// DoDataExchange.
void ShowSkyTable(SkyTablePage& page, const SkyPageTable& table)
{
    for (size_t k = 0; k < table.numbers.size(); ++k)
    {
        const SkyNumber& n = table.numbers[k];
        // As in StoreSkyTable, scale and offset do not apply to a length.
        if (n.kind == SkyEditKind::Length)
            page.numbers[k] = TGSNumber<double, 1>(n.stored());
        else
            page.numbers[k] = n.shown();
    }
    for (size_t k = 0; k < table.checks.size(); ++k)
        page.checks[k] = table.checks[k].value && *table.checks[k].value ? 1 : 0;
    // The colour is set on the control itself, so the button must already have a window.
    for (size_t k = 0; k < table.colors.size(); ++k)
        if (table.colors[k].value && page.color_button(k) && page.color_button(k)->GetSafeHwnd())
            page.color_button(k)->set_color(RGB_Color(*table.colors[k].value));
    // A row without a value shows the first item.
    for (size_t k = 0; k < table.combos.size(); ++k)
        page.combos[k] = table.combos[k].value ? int(*table.combos[k].value) : 0;
}

// Only numbers and colours can carry a track. Rows without one, and controls that have no window
// yet, are passed over.
void PairSkyTable(SkyTablePage& page, const SkyPageTable& table)
{
    for (size_t k = 0; k < table.numbers.size(); ++k)
        if (table.numbers[k].track && page.number_edit(k)->GetSafeHwnd())
            page.wnd_track_pair(*page.number_edit(k), *table.numbers[k].track);
    for (size_t k = 0; k < table.colors.size(); ++k)
        if (table.colors[k].track && page.color_button(k)->GetSafeHwnd())
            page.wnd_track_pair(*page.color_button(k), *table.colors[k].track);
}

void AppendSkyColorCurves(TrackServiceCollection& tracks, GAnimationTrack& track,
                          const GString& caption)
{
    // All three items share the one track; the divider picks the component that each of them
    // shows.
    const struct
    {
        unsigned name;
        ColorTrackDivider* (*divider)();
        RGB_Color curve;
    } components[] = {
        {IDS_CURVE_RED, &ColorTrackDivider::getRed, GCurveEditor::getRColor()},
        {IDS_CURVE_GREEN, &ColorTrackDivider::getGreen, GCurveEditor::getGColor()},
        {IDS_CURVE_BLUE, &ColorTrackDivider::getBlue, GCurveEditor::getBColor()},
    };
    // The component's name is joined to the caption without a separator, so any space between them
    // has to be in the texts.
    for (const auto& c : components)
        tracks.append(
            new TrackServiceItem(&track, c.divider(), caption + SkyAppText(c.name), c.curve));
}

void ListSkyTableCurves(TrackServiceCollection* tracks, const SkyPageTable& table)
{
    // Numbers and colours by their places.
    struct Curve
    {
        int place;
        const SkyNumber* number;
        const SkyColor* color;
    };
    // The entries point into the table, which must stay unchanged until the loop below is done.
    std::vector<Curve> curves;
    for (const SkyNumber& n : table.numbers)
        if (n.track && n.curve >= 0)
            curves.push_back({n.curve, &n, nullptr});
    for (const SkyColor& c : table.colors)
        if (c.track && c.curve >= 0)
            curves.push_back({c.curve, nullptr, &c});
    // Merges both kinds by place. On the moon's disk page the soft edge (0) and halo opacity (1)
    // come first, then the three colours (2 to 4), then the disk height (5). At equal places
    // numbers precede colours, each kind in table order.
    std::stable_sort(curves.begin(), curves.end(),
                     [](const Curve& a, const Curve& b) { return a.place < b.place; });
    for (const Curve& c : curves)
    {
        if (c.color)
        {
            AppendSkyColorCurves(*tracks, *c.color->track, c.color->caption);
            continue;
        }
        const SkyNumber& n = *c.number;
        // The divider gets the row's range, scale and offset, so a plain number's curve is given
        // the same conversion as its edit.
        TrackDivider* divider = nullptr;
        // A track of scene lengths needs the divider of lengths, whatever
        // the page shows.
        if (n.kind == SkyEditKind::Length || dynamic_cast<GSUSDoubleAnimationTrack*>(n.track))
            divider = new SUSDoubleTrackDivider(n.minimum, n.maximum, n.scale, n.offset);
        else
            divider = new DoubleTrackDivider(n.minimum, n.maximum, n.scale, n.offset);
        tracks->append(
            new TrackServiceItem(n.track, divider, n.caption, GCurveEditor::getDColor()));
    }
}
