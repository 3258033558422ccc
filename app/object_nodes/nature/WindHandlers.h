// The plant's wind in the property editor: the plant's deformer list, whose
// deformers are added (picked classes, one step) and deleted as undo steps;
// the wind in trees with its strength and volatility sliders, direction and
// time scale, its oscillations added and deleted the same way, and its
// preview, which sways a reduced copy of the plant carrying a copy of the
// wind on the wind's own clock (the edited plant and wind are only read);
// and the wind wizard, the wind's first child, which builds the wind of a
// style for the plant in one undoable step. A change that alters the plant
// makes the edited plant rebuild.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/controls/TablePages.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/GEditorHandler.h"
#include "app/module/Forward.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "scene3d/module/Forward.h"

#include <string>

class GCollection;

/// The slider of a strength or volatility value: 300 x / (3 x + 7), and
/// back 7 p / (300 - 3 p) with p at most 99.9; both at least 0.000001.
double WindValueToSlider(double value);
double WindSliderToValue(double position);

/// The deformers of a plant (dialog 14098).
class DeformersListHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// 14128: "Add...", "Copy", "Paste".
    unsigned get_menu_idr() override;
    /// A node for each deformer with a handler of its own.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// Takes only a plain collection of deformers; otherwise keeps the
    /// previous object.
    void set_object(GObject* object) override;

    void OnPeInsert();
    void OnPeDeleteChild();
    void OnUpdatePeDeleteChild(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// Dialog 14107: the strength and volatility sliders with their read-only
/// values, the direction (an arrow edit) and the time scale.
class WindInTreesPage : public TablePEPage
{
    DECLARE_DYNAMIC(WindInTreesPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit WindInTreesPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);

    void OnHScroll(UINT code, UINT position, CScrollBar* bar);

protected:
    /// Loading, the two values follow their sliders first.
    void DoDataExchange(CDataExchange* dx) override;
};

/// The node of a wind in trees.
class WindInTreesHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// 14138: "Disable", "Add...", "Delete", "Copy", "Paste".
    unsigned get_menu_idr() override;
    /// The wizard first, then a node for each oscillation.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// Keeps only a wind manager.
    void set_object(GObject* object) override;
    /// A change of the values first makes the edited plant rebuild.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Strength", "Azimuth " and "Time Scale ".
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Unless asked with 1 the wind is switched; 1 when it is off.
    int turn_off(int query) override;
    /// 0 for the view port's updates.
    int check_before_update(PE_Extension* extension) override;

    void OnPeInsert();
    void OnPeDeleteChild();
    void OnUpdatePeDeleteChild(CCmdUI* ui);
    /// Sways a reduced copy of the plant in the wind's copy.
    void OnPePreview();

    /// The preview's plant, or null.
    static CellTree* PreviewPlant();
    /// Stops a running wind preview and frees its plant.
    static void ReleasePreview();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    /// The values the page would store differ from the wind's.
    bool parameters_changed(WindInTreesPage* page, WindManager* wind);
};

/// Plays a wind on its own clock in the preview window. The wind is the
/// preview plant's copy; `source` is the edited wind it was copied from,
/// only compared.
class WindPreviewPlayer : public CAnimatedPreviewPlayer
{
public:
    WindPreviewPlayer(WindManager* wind, const WindManager* source, GProjection* preview);
    ~WindPreviewPlayer() override;
    bool conditions_valid() override;
    bool initialize() override;
    void finalize() override;
    const WindManager* source() const { return m_source; }

private:
    WindManager* m_wind;
    const WindManager* m_source;
};

/// Dialog 14108: the style, "animate roots", "save but disable current
/// wind" and "Build animation now!", which applies the page and builds.
class WindWizardPage : public TablePEPage
{
    DECLARE_DYNAMIC(WindWizardPage)
    DECLARE_MESSAGE_MAP()
public:
    WindWizardPage(WindWizardHandler* handler, CWnd* parent);
    static PageTable& Table();
    /// The five styles in the combo box.
    BOOL OnInitDialog() override;
    void OnBuild();

private:
    WindWizardHandler* m_handler;
};

/// The wind wizard: the wind's first child.
class WindWizardHandler : public ShaderPropertyEditorHandler
{
public:
    /// The styles of the list, 0 to 4.
    static constexpr int kStyles = 5;
    static const char* const kStyleNames[kStyles];

    PEPage* get_editor(CWnd* parent) override;
    /// Keeps only a wind manager.
    void set_object(GObject* object) override;
    /// A new style or roots switch first makes the edited plant rebuild.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

    /// One undoable step: the old wind kept disabled in the plant's list
    /// when asked and it has deformers, the wind cleared and built for the
    /// plant. Nothing without the plant or outside a plant's list.
    void build_animation();
    /// Keeps the disabled copy (when asked), empties the wind and resets
    /// its strength, time scale and volatility; the wind, or null outside a
    /// wind under a plant's deformer list.
    WindManager* clear_wind();
    /// The plant of the nearest plant or tree contents node above; a tree
    /// contents met is reported.
    CellTree* get_plant(TreeContents*& contents);

    int style() const { return m_style; }
    bool keep_old_wind() const { return m_keepOld; }

    G_DECLARE_META()

private:
    /// The plant's deformer list above, or null.
    GCollection* deformer_list();

    int m_style = 0;
    bool m_keepOld = true;
};

/// The wizard's step: undo gives the wind back its deformers, values and
/// keys from a stored copy and takes the disabled copy out of the list;
/// redo builds again. The list is the plant's deformers, or those of the
/// tree contents the plant is a sample of.
class WindWizardCommand : public GeneralCommand
{
public:
    WindWizardCommand(WindManager& wind, GCollection& list, CellTree& plant, int style,
                      bool keepOld, TreeContents* contents = nullptr);
    ~WindWizardCommand() override;
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    /// The last build's answer.
    bool built() const { return m_built; }

private:
    bool build();
    /// The list while the plant or contents that hold it live; else null.
    GCollection* live_list() const;

    TGPointer<WindManager> m_wind;
    GCollection* m_list;
    TGPointer<CellTree> m_plant;
    TGPointer<TreeContents> m_contents;
    int m_style;
    bool m_keepOld;
    std::string m_before;
    GObject* m_copy = nullptr;
    bool m_built = false;
};
