// The pages of the sky's objects as tables: each handler lists, for its
// object, the page's numeric edits (with the page's range and how the page
// shows the stored value: stored x scale + offset), its check boxes,
// colour buttons and combo boxes, the tracks of the animatable ones and
// their place and caption in the curve editor. One page class shows any
// such table, and one handler template moves the values both ways, pairs
// the controls with the tracks and lists the curves.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "base/GString.h"
#include "gui/dialogs/GNumEdit.h"

#include <cstdint>
#include <memory>
#include <vector>

class CButton;
class GAnimationTrack;
class GArrowEdit;
class GColorButtonCtrl;
class GComboBoxCtrl;
class GFColor;
class GNumEditCtrl;
class GCheckBoxCtrl;

/// A text of the sky module's string table; empty when it has none.
GString SkyText(unsigned id);
/// A text of the application library's string table.
GString SkyAppText(unsigned id);

/// What an edit holds: a number in a plain edit or in an arrow edit (a
/// direction), or a length in the scene's unit.
enum class SkyEditKind
{
    Plain,
    Arrow,
    Length,
};

/// The largest float: the range of a value without limits.
constexpr double kSkyNoLimit = 3.4028234663852886e38;

/// One numeric edit. The stored value is one of `d`, `f` or `i` (a whole
/// number: the entry truncated).
struct SkyNumber
{
    int id = 0;
    double minimum = -kSkyNoLimit, maximum = kSkyNoLimit;
    double scale = 1.0, offset = 0.0;
    SkyEditKind kind = SkyEditKind::Plain;
    double* d = nullptr;
    float* f = nullptr;
    int32_t* i = nullptr;
    GAnimationTrack* track = nullptr;
    /// The place among the curve editor's items; -1 not listed.
    int curve = -1;
    GString caption;

    double stored() const;
    void store(double value) const;
    double shown() const { return stored() * scale + offset; }
};

/// A row of a double.
SkyNumber SkyRow(int id, double minimum, double maximum, double scale, double offset, double* d,
                 GAnimationTrack* track, int curve, const GString& caption,
                 SkyEditKind kind = SkyEditKind::Plain);

struct SkyCheck
{
    int id = 0;
    bool* value = nullptr;
};

/// A colour button; its track is listed as red, green and blue items whose
/// captions follow `caption`.
struct SkyColor
{
    int id = 0;
    GFColor* value = nullptr;
    GAnimationTrack* track = nullptr;
    int curve = -1;
    GString caption;
};

/// A combo box whose selection index is the stored value.
struct SkyCombo
{
    int id = 0;
    int32_t* value = nullptr;
    std::vector<unsigned> items;
};

struct SkyPageTable
{
    std::vector<SkyNumber> numbers;
    std::vector<SkyCheck> checks;
    std::vector<SkyColor> colors;
    std::vector<SkyCombo> combos;
};

/// The page of a table on a dialog of the sky module.
class SkyTablePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    SkyTablePage(unsigned dialog, CWnd* parent, const SkyPageTable& layout);
    ~SkyTablePage() override;

    /// The values the controls show, in the table's order.
    std::vector<GDouble> numbers;
    std::vector<int> checks;
    std::vector<int> combos;

    GNumEditCtrl* number_edit(size_t index) const;
    GColorButtonCtrl* color_button(size_t index) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    SkyPageTable m_layout;
    std::vector<std::unique_ptr<GNumEditCtrl>> m_edits;
    std::vector<std::unique_ptr<GCheckBoxCtrl>> m_checks;
    std::vector<std::unique_ptr<GColorButtonCtrl>> m_colors;
    std::vector<std::unique_ptr<GComboBoxCtrl>> m_combos;
    bool m_bound = false;
};

/// The page made on the module's dialog (the combos filled), or null
/// (the page deleted).
PEPage* CreateSkyTablePage(SkyTablePage* page, unsigned dialog, CWnd* parent,
                           const SkyPageTable& table);
/// A plain page of the module's dialog, or null.
PEPage* MakeSkyPlainPage(unsigned dialog, CWnd* parent);
/// The page's values into the object, with the table's conversions.
void StoreSkyTable(SkyTablePage& page, const SkyPageTable& table);
/// The object's values into the page's values and colour buttons.
void ShowSkyTable(SkyTablePage& page, const SkyPageTable& table);
void PairSkyTable(SkyTablePage& page, const SkyPageTable& table);
/// The table's curves in their order.
void ListSkyTableCurves(TrackServiceCollection* tracks, const SkyPageTable& table);
/// The three items of a colour track, captioned caption + "Red" ...
void AppendSkyColorCurves(TrackServiceCollection& tracks, GAnimationTrack& track,
                          const GString& caption);

/// A handler whose page is a table; `Base` is GEditorHandler or one of its
/// bases of handlers.
template <class Base> class SkyTableHandler : public Base
{
public:
    PEPage* get_editor(CWnd* parent) override
    {
        SkyPageTable table;
        if (!describe(table))
            return Base::get_editor(parent);
        return CreateSkyTablePage(new_page(dialog(), parent, table), dialog(), parent, table);
    }
    int get_data(PEPage& page) override
    {
        auto* values = dynamic_cast<SkyTablePage*>(&page);
        SkyPageTable table;
        if (!values || !describe(table) || !Base::get_data(page))
            return 0;
        StoreSkyTable(*values, table);
        stored();
        return 1;
    }
    void set_data(PEPage& page) override
    {
        auto* values = dynamic_cast<SkyTablePage*>(&page);
        SkyPageTable table;
        if (!values || !describe(table))
            return;
        ShowSkyTable(*values, table);
        Base::set_data(page);
        shown(*values);
    }
    void map_controls_to_tracks(PEPage& page) override
    {
        auto* values = dynamic_cast<SkyTablePage*>(&page);
        SkyPageTable table;
        if (values && describe(table))
            PairSkyTable(*values, table);
    }
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override
    {
        SkyPageTable table;
        if (tracks && describe(table))
            ListSkyTableCurves(tracks, table);
    }

protected:
    /// The page's dialog of the module.
    virtual unsigned dialog() const = 0;
    /// The table of the handler's object; false without one of its class.
    virtual bool describe(SkyPageTable& table) = 0;
    /// The page of the table, not yet made.
    virtual SkyTablePage* new_page(unsigned dialog, CWnd* parent, const SkyPageTable& table)
    {
        return new SkyTablePage(dialog, parent, table);
    }
    /// After the page's values went into the object.
    virtual void stored() {}
    /// After the controls show the object's values.
    virtual void shown(SkyTablePage&) {}
};
