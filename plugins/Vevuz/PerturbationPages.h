// The river's perturbation sets in the property editor: the node
// "External Perturbations" (the landscape area whose contents make waves,
// "Update Perturbations", "Add...", "Disable all") with one node per set,
// a page per kind of wave, and the choice of the scene objects that make a
// set's waves. Sets fed by their owners (a wake, rain) are not listed.
#pragma once

#include "plugins/Vevuz/RiverPages.h"

#include "app/browsers/SelectObjectPage.h"

#include <memory>
#include <vector>

class GClassDictionary;
class RiverPerturbations;

/// A page of numbers, check boxes and a radio pair, laid out by a table of
/// its dialog's controls. A shown field may follow the quotient of two
/// edits while they are typed.
class WaterNumbersPage : public PEPage
{
public:
    /// A numeric edit; a shown value (read-only) has no range. With
    /// at_most, the value may not exceed that (earlier) field's.
    struct Number
    {
        int id;
        double lo, hi;
        bool shown = false;
        int at_most = 0;
        /// A direction on an arrow edit, 0 to 360.
        bool arrow = false;
    };
    struct Layout
    {
        unsigned dialog;
        std::vector<Number> numbers;
        std::vector<int> checks;
        /// The first button of the radio pair, 0 without.
        int radio = 0;
        /// numerator / denominator shown in quotient while typed (two
        /// decimals when rounded); 0 without.
        int numerator = 0, denominator = 0, quotient = 0;
        bool rounded = false;
        /// A colour button, 0 without.
        int colour = 0;
    };

    WaterNumbersPage(const Layout& layout, CWnd* parent);
    ~WaterNumbersPage() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    GDouble& number(int id);
    GNumEditCtrl* edit(int id);
    int& check(int id);
    int radio = -1;
    GColorButtonCtrl colour;

private:
    struct Field;
    const Layout& m_layout;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<GCheckBoxCtrl>> m_checkBoxes;
    std::vector<int> m_checks;
    GRadioButtonCtrl m_firstButton, m_secondButton;
};

/// Dialog 2265: the landscape area whose contents make waves.
class ExternalPerturbationsPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit ExternalPerturbationsPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// The sets are collected again at the river's next rebuild.
    void OnUpdatePerturbations();

    RiverSurface* river = nullptr;
    GComboBoxCtrl areas;
};

/// "External Perturbations" of a river.
class ExternalPerturbationsHandler : public GEditorHandler
{
public:
    ~ExternalPerturbationsHandler() override;
    PEPage* get_editor(CWnd* parent) override;
    /// 14139: "Disable all", "Add...", "Copy", "Paste".
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    /// -2 without listed sets; asking: 2 when all are off, else -1;
    /// switching: every listed set off while any is on, else every one on.
    int turn_off(int query) override;
    /// One node per listed set of the river, in the river's order.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// The sets the node lists: the river's, but those fed by an owner.
    std::vector<RiverPerturbations*> listed_sets() const;
    /// The kinds "Add..." offers: those that start switched on.
    static GClassDictionary offered_kinds();
    /// A new set of each class, added to the river as an undoable step
    /// each; the first becomes the last visited place.
    void add_sets(const GClassDictionary& picked);
    void OnAdd();
    void OnUpdateTurnOff(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    std::vector<GEditorHandler*> m_children;
};

/// The node of one set, without a page of its own.
class RiverPerturbationsHandler : public GEditorHandler
{
public:
    /// 14140: "Disable", "Delete", "Copy", "Paste".
    unsigned get_menu_idr() override;
    void set_object(GObject* object) override;
    /// Toggling flips the set; 1 when it is off, 0 when on.
    int turn_off(int query) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    RiverPerturbations* set() const;
    /// Takes the set off its river as an undoable step.
    void OnDelete();
    void OnUpdateDelete(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

class ForkPerturbationsHandler : public RiverPerturbationsHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    /// The objects, then the modulations.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class ForkModulationsHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

class CircularWavesHandler : public RiverPerturbationsHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

class IrregularWavesHandler : public RiverPerturbationsHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

class StretchedSourceHandler : public RiverPerturbationsHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

/// "Objects to Create Perturbations": the scene objects of a set.
class SelectObjectsForRiverHandler : public GSelectObjectHandler
{
public:
    /// The tree is enabled only for a set fed by scene objects.
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};
