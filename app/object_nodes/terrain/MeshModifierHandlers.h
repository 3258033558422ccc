// The editors that the application offers for mesh modifiers (behaviours
// that displace a terrain inside one area or over all of it), which the
// plug-ins' modifier editors derive from or call: the generic node, whose
// caption counts the modifier's entries and whose child edits its placing
// conditions, and the in-area node, whose page chooses the area, the mesh
// multiplier inside it and the priority.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "gui/dialogs/GNumEdit.h"
#include "platform/mfc/afxctrl.h"
#include "scene3d/module/Forward.h"

class MeshModifierHandler : public GEditorHandler
{
public:
    MeshModifierBehaviour* behaviour() const;

    unsigned get_menu_idr() override;
    /// The placing conditions' node.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// Appends " (n)" with the entry count, then the base's rules.
    void modify_caption(CString& caption) override;
    /// Toggles the modifier unless asked (mode 1); the terrain's skin is
    /// rebuilt either way. 1 off, 0 on; 0 without a modifier.
    int turn_off(int mode) override;

    void OnDelete();
    void OnUpdateDelete(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()
};

/// Dialog 14199.
class MeshModifierInAreaDialog : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr double kMinMultiplier = 1, kMaxMultiplier = 20;
    static constexpr double kMinPriority = -10000, kMaxPriority = 10000;
    /// A 1/10000 grid of the terrain's side: a bounding box of this area
    /// covers the terrain.
    static constexpr long long kWholeLandArea = 99999900;

    explicit MeshModifierInAreaDialog(CWnd* parent);
    ~MeshModifierInAreaDialog() override;

    void set_behaviour(MeshModifierBehaviour* behaviour) { m_behaviour = behaviour; }
    MeshModifierBehaviour* get_behaviour() const { return m_behaviour; }
    /// True without a modifier or an area, or when the area's box covers
    /// the terrain (the modifier's mesh factor then becomes 1).
    bool area_covers_all_land();
    /// The mesh step inside the area: the terrain's step over the
    /// multiplier, rounded half up to two decimals.
    static double MeshStep(double terrainStep, double multiplier);

    void DoDataExchange(CDataExchange* dx) override;
    void OnChangeModifierMeshFactor();

    CComboBox m_areas;
    GDouble multiplier = 0;
    double step = 0;
    GDouble priority = 0;

private:
    MeshModifierBehaviour* m_behaviour = nullptr;
    GNumEditCtrl m_priorityEdit;
    GNumEditCtrl m_multiplierEdit;
};

class MeshModifierInAreaHandler : public GEditorHandler
{
public:
    MeshModifierBehaviour* behaviour() const;

    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

    G_DECLARE_META()
};
