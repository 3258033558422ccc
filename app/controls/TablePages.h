// Table-driven property pages. Most pages of the editors are value holders:
// a dialog, controls of the page-control kinds, one value per control with
// its range and conversion, and rules that enable controls by a switch. A
// page kind of that sort is a PageTable instead of a class body:
//
//   const PageTable kSizeTable{"SizePage", IDD_SIZE, {
//       {PageField::Number, IDC_SIZE, 0.001, 1000.0, &PageConversions::TimesThousand,
//        &PageConversions::Thousandth},
//       {PageField::Check, IDC_SIZE_AUTO}},
//       {{IDC_SIZE, IDC_SIZE_AUTO, PageEnableRule::WhenUnchecked, PageEnableRule::BothWays}}};
//   MRV_DECLARE_TABLE_PAGE(SizePage)                 // header
//   MRV_IMPLEMENT_TABLE_PAGE(SizePage, kSizeTable)   // source
//
// Fields are exchanged and validated in their order; a number outside its
// range is refused with the standard prompt and the page keeps its values.
// Each kind keeps its own identity (its run-time class and message map,
// which paste compares), so a page shared by several handlers, such as the
// object colour page, is one kind. On the handler side a TableEditorHandler
// lists the page<->object conversions and the control<->track pairs.
// Pages with behaviour of their own stay hand-written.
//
// Table pages (`TablePages.h`): a `PageTable` gives the dialog, the fields (kind, control, range,
// conversions as functions), the order of exchange and the enable rules (on fill, both ways, at
// idle); `MRV_DECLARE_TABLE_PAGE` gives each kind its own run-time class and message map and
// registers the table (every registered table is tested alike); a table may name the module whose
// resources hold its dialog (`PageTable::module`: a plug-in's dialog ids may be the application's
// too), and `MRV_IMPLEMENT_TABLE_PAGE_KIND` serves a kind that declares its own class and message
// map (a button of its own); a `TableEditorHandler` lists the page-object bindings and the
// control-track pairs.
//
// `ObjectColorPEPage` (dialog 14189) is the first table; the preference "ViewportUpdateMode" of the
// shell gives the numeric commands' update mask through `GNumEditCommand::ViewportUpdateMode`,
// defined beside the preference. The table side of a handler is the mix-in `PageTableBinder`
// (bindings and curves, used by handlers of any base); its default curves show a bound number's
// track in the page's units (the field's conversion as a `DoubleTrackDivider`'s scale and offset).
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "image/Colors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GAnimationTrack;

/// Conversions between an object's stored value and the number a page
/// shows: functions, so that truncation, rounding and negation are exact.
namespace PageConversions
{
double Same(double v);
double TimesThousand(double v);
double Thousandth(double v);
/// A byte 0..255 shown as 0..1, and back truncated or rounded.
double ByteToUnit(double v);
double UnitToByteTruncated(double v);
double UnitToByteRounded(double v);
/// A check shown negated (a "disable" switch over an "enabled" value).
double Negated(double v);
/// A typed number as a stored 32-bit whole number: truncated, held within
/// the type's range; not a number gives 0.
int32_t TruncatedInt32(double v);
} // namespace PageConversions

/// One control of a table page and the value it holds.
struct PageField
{
    enum Kind
    {
        Number,  ///< GNumEditCtrl; value in page units within [min, max]
        Check,   ///< GCheckBoxCtrl; 0, 1 or 2
        Radio,   ///< GRadioButtonCtrl (the group's first button); the index checked
        Color,   ///< GColorButtonCtrl; the colour
        Combo,   ///< GComboBoxCtrl; the selected index
        Slider,  ///< GSliderCtrl; the position within [min, max]
        Azimuth, ///< GArrowEdit; a direction in degrees within [min, max] of 0 to 360
    };
    /// Whether the field holds a number typed into an edit.
    bool typed_number() const { return kind == Number || kind == Azimuth; }
    Kind kind;
    unsigned controlId;
    double min = -1.7976931348623157e308;
    double max = 1.7976931348623157e308;
    /// Object value to page value, and back.
    double (*toPage)(double) = &PageConversions::Same;
    double (*fromPage)(double) = &PageConversions::Same;
    /// A number field that takes whole numbers only; any other entry is
    /// refused with the framework's prompt.
    bool whole = false;
    /// A length: shown in the user's unit system, kept in scene units (the
    /// range is of the shown value).
    bool length = false;
};

/// A number field that takes whole numbers within the bounds only.
PageField WholeNumber(unsigned id, double min = -2147483648.0, double max = 2147483647.0);
/// A number field of a length.
PageField LengthNumber(unsigned id, double min = -1.7976931348623157e308,
                       double max = 1.7976931348623157e308);

/// Enables a control by a check field of the same page.
struct PageEnableRule
{
    enum Sense
    {
        WhenChecked,
        WhenUnchecked
    };
    enum When
    {
        OnFill,   ///< when the page is filled from its object
        BothWays, ///< on fill and when the switch is clicked
        AtIdle,   ///< at every idle call
    };
    unsigned controlId;
    unsigned switchId;
    Sense sense;
    When when;
};

struct PageTable
{
    const char* name;
    unsigned dialogId;
    std::vector<PageField> fields;
    std::vector<PageEnableRule> enables;

    /// Every table of the library and of the loaded plug-ins (a table
    /// registers itself through its page kind).
    static const std::vector<const PageTable*>& All();
    /// Builds a page of the table's kind, created as a child of `parent`.
    PEPage* (*make)(CWnd* parent) = nullptr;
    /// The module whose resources hold the dialog (a plug-in's own ids may
    /// be the application's too); null: the resource chain.
    HINSTANCE* module = nullptr;
};

/// The value of one field.
struct PageValue
{
    double number = 0.0;
    RGB_Color colour;
};

/// The page of a table: its controls and values.
class TablePEPage : public PEPage
{
    DECLARE_DYNAMIC(TablePEPage)
    DECLARE_MESSAGE_MAP()
public:
    TablePEPage(const PageTable& table, CWnd* parent);
    ~TablePEPage() override;

    const PageTable& table() const { return m_table; }
    /// The value of the field of the control, or null.
    PageValue* value_of(unsigned controlId);
    PageValue& value_at(size_t field) { return m_values[field]; }
    /// The control of the field (of its kind), or null.
    CWnd* control_of(unsigned controlId);

    /// Creates the page from its dialog; false when that fails.
    bool CreatePage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void idle() override;
    /// Applies the enable rules that run `when`.
    void apply_enable_rules(PageEnableRule::When when);

private:
    /// The buttons of a radio group after its first, so that a click on
    /// any of them is a step as well.
    void bind_radio_group(CWnd& first);

    const PageTable& m_table;
    std::vector<std::unique_ptr<CWnd>> m_controls;
    std::vector<std::unique_ptr<GRadioButtonCtrl>> m_groupButtons;
    std::vector<PageValue> m_values;
    bool m_bound = false;
};

/// Registers a table page kind (a static of the source that defines it).
class PageTableRegistrator
{
public:
    PageTableRegistrator(PageTable& table, PEPage* (*make)(CWnd*));
    ~PageTableRegistrator();

private:
    const PageTable& m_table;
};

/// A message map of its own without entries: the identity of a page kind
/// (BEGIN_MESSAGE_MAP would leave its ThisClass unused).
#define MRV_EMPTY_MESSAGE_MAP(Class, Base)                                                         \
    const AFX_MSGMAP* Class::GetMessageMap() const                                                 \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* Class::GetThisMessageMap()                                                   \
    {                                                                                              \
        static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr, nullptr}};       \
        static const AFX_MSGMAP map = {&Base::GetThisMessageMap, entries};                         \
        return &map;                                                                               \
    }

#define MRV_DECLARE_TABLE_PAGE(Class)                                                              \
    class Class : public TablePEPage                                                               \
    {                                                                                              \
        DECLARE_DYNAMIC(Class)                                                                     \
        DECLARE_MESSAGE_MAP()                                                                      \
    public:                                                                                        \
        explicit Class(CWnd* parent);                                                              \
        static PageTable& Table();                                                                 \
        static PEPage* Make(CWnd* parent);                                                         \
    };

#define MRV_IMPLEMENT_TABLE_PAGE(Class, table)                                                     \
    IMPLEMENT_DYNAMIC(Class, TablePEPage)                                                          \
    MRV_EMPTY_MESSAGE_MAP(Class, TablePEPage)                                                      \
    MRV_IMPLEMENT_TABLE_PAGE_KIND(Class, table)

/// The kind's table, maker and registration, for a page kind that declares
/// its own class and message map.
#define MRV_IMPLEMENT_TABLE_PAGE_KIND(Class, table)                                                \
    Class::Class(CWnd* parent) : TablePEPage(Table(), parent) {}                                   \
    MRV_IMPLEMENT_TABLE_PAGE_MAKER(Class, table)

/// The table, maker and registration of a kind whose constructor is its own.
#define MRV_IMPLEMENT_TABLE_PAGE_MAKER(Class, table)                                               \
    PageTable& Class::Table()                                                                      \
    {                                                                                              \
        static PageTable t = table;                                                                \
        return t;                                                                                  \
    }                                                                                              \
    PEPage* Class::Make(CWnd* parent)                                                              \
    {                                                                                              \
        auto* page = new Class(parent);                                                            \
        if (!page->CreatePage(parent))                                                             \
        {                                                                                          \
            delete page;                                                                           \
            return nullptr;                                                                        \
        }                                                                                          \
        return page;                                                                               \
    }                                                                                              \
    static const PageTableRegistrator g_registrator_##Class(Class::Table(), &Class::Make);

/// How a table handler's values go between its object and the page.
struct PageBinding
{
    unsigned controlId;
    std::function<double(GObject& object)> get;
    std::function<void(GObject& object, double value)> set;
    std::function<RGB_Color(GObject& object)> getColour;
    std::function<void(GObject& object, const RGB_Color& colour)> setColour;
    /// The track the control edits, or null.
    std::function<GAnimationTrack*(GObject& object)> track;
    /// The track's item in the curve editor: its name (a string of the
    /// handler's module, 0: the control's own text) and curve colour.
    unsigned trackNameId = 0;
    RGB_Color curveColour;
};

/// One curve of the curve editor: the track, a new divider of it for each
/// item (null: the stored values are shown), the name (a string of the
/// handler's module, or two joined: "Top " + "Red"; 0: the control's own
/// text) and the curve's colour.
struct PageCurve
{
    std::function<GAnimationTrack*(GObject& object)> track;
    std::function<TrackDivider*()> divider;
    unsigned nameId = 0;
    unsigned nameId2 = 0;
    RGB_Color colour;
};

/// The table side of a handler: the page kind, how its values go between
/// page and object, and the object's curves. Handlers of any base mix it
/// in and pass their checked object (null: nothing happens).
class PageTableBinder
{
public:
    virtual ~PageTableBinder() = default;
    virtual const PageTable& page_table() const = 0;
    virtual const std::vector<PageBinding>& bindings() const = 0;
    /// The curves in the curve editor's order. The default: one per bound
    /// track, shown in the page's units (a number field's conversion as the
    /// divider's scale and offset, its range as the divider's).
    virtual std::vector<PageCurve> curves() const;

    /// A page of the table's kind, or null.
    PEPage* make_table_page(CWnd* parent) const;
    /// The page's values into the object; 0 (the object unchanged) when
    /// the page is not of the table or a value is refused.
    int table_get_data(GObject* object, PEPage& page) const;
    void table_set_data(GObject* object, PEPage& page) const;
    void table_map_controls(GObject* object, PEPage& page) const;
    /// One item per curve whose track the object has.
    void table_map_curves(GObject* object, TrackServiceCollection* tracks) const;
};

/// A handler whose page is a table page: get_data and set_data follow the
/// bindings (through the fields' conversions), map_controls_to_tracks the
/// bindings' tracks, map_tracks_to_dividers the curves.
class TableEditorHandler : public GEditorHandler, public PageTableBinder
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The page's values into the object; 0 (the object unchanged) when a
    /// value is refused.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
};

/// The colours in which an object is drawn while edited (dialog 14189):
/// the normal and the selection colour, each with the switch that takes
/// the parent object's colour instead.
MRV_DECLARE_TABLE_PAGE(ObjectColorPEPage)
