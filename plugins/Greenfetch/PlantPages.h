// The property-editor handlers and pages of imported plants: the plant
// object with its parameter and variation pages (edits reach the engine at
// once and wait for "Build Plant"), the scattered plant contents in their
// plain, array and cluster forms, and the wind in trees, whose page changes
// the modifier at once. Every finished edit is one undoable command.
#pragma once

#include "plugins/Greenfetch/PlantPropertyList.h"

#include "app/controls/ArrowEdit.h"
#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GNumEdit.h"

class PyPlantObject;
class PyPlantWind;

/// The counts of a built plant.
class PlantInfoDialog : public GDialog
{
public:
    explicit PlantInfoDialog(CWnd* parent = nullptr);
    /// The counts of the plant; all 0 without geometry or when it is invalid.
    void take_counts(const PyPlantObject* plant);
    /// Shows the counts of the plant modally.
    static void ShowFor(const PyPlantObject* plant, CWnd* parent);

    long bones = 0, faces = 0, vertices = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

/// What the parameter and variation pages share: the edited plant, its
/// "Build Plant" and "Information" buttons.
class PlantBuildPage : public PEPage
{
public:
    PlantBuildPage(unsigned dialog, unsigned buildId, CWnd* parent);
    void set_plant(PyPlantObject* plant);
    PyPlantObject* plant() const;
    /// "Build Plant": asks first for a script not yet trusted ("Don't run"
    /// leaves everything as it was), loads the plant's own block and builds
    /// it; a failure shows the engine's error record and keeps the plant.
    void build_plant();
    void show_information();
    CButton& build_button() { return m_build; }

protected:
    /// The button follows the plant's needs-build state when loading.
    void exchange_button(CDataExchange* dx);
    void OnBuild() { build_plant(); }
    void OnInformation() { show_information(); }

private:
    unsigned m_buildId;
    CButton m_build;
    TGPointer<PyPlantObject> m_plant;
};

class PlantParamPage : public PlantBuildPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit PlantParamPage(CWnd* parent);
    PlantParamListCtrl& list() { return m_list; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    PlantParamListCtrl m_list;
};

class PlantVariationPage : public PlantBuildPage
{
    DECLARE_MESSAGE_MAP()
public:
    /// The bounds of the page's fields.
    static constexpr double kMaxSeed = 32000;
    static constexpr double kMaxRange = 1;

    explicit PlantVariationPage(CWnd* parent);
    GDouble generation_seed, variation_seed, range;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_generation, m_variation, m_range;
};

class PlantWindPage : public PEPage
{
public:
    /// The bounds of the page's fields.
    static constexpr double kMaxBranchLevel = 10;
    static constexpr double kMinMainPeriod = 0.1, kMaxMainPeriod = 100;
    static constexpr double kMaxStrength = 1;
    static constexpr double kMaxSeed = 1e10;
    static constexpr double kMinCyclePeriod = 10, kMaxCyclePeriod = 100;

    explicit PlantWindPage(CWnd* parent);
    GNumEditCtrl& strength_edit() { return m_strength; }

    GDouble branch_level, azimuth, main_period, strength, seed, cycle_period;
    int level_only = 0, cycle = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    /// The cycle's length in seconds where the main period stands, or the
    /// main period itself.
    void show_cycle(CDataExchange* dx);

    CEdit m_seconds;
    GCheckBoxCtrl m_cycle, m_levelOnly;
    GNumEditCtrl m_branchLevel, m_mainPeriod, m_strength, m_seed, m_cyclePeriod;
    GArrowEdit m_azimuth;
};

/// An imported plant: the base pages, its parameter and variation pages
/// once built, and its materials.
class PyPlantEditorHandler : public ManipulatableColorObjectHandler
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class PyPlantParamHandler : public CopyPasteHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The list into the plant's parameters and its block; an edit of more
    /// than the list's bound asks for "Build Plant".
    int get_data(PEPage& page) override;
    /// The list from the plant's parameters.
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class PyPlantVariationHandler : public CopyPasteHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// Any of the three values changed: all three into the engine.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// Scattered imported plants: the pages of object-set contents, the shared
/// materials and the wind.
class PyPlantContentsHandler : public ContentsEditorHandler
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class PyPlantArrayHandler : public PyPlantContentsHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class PyPlantClusterHandler : public PyPlantContentsHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class PyPlantWindHandler : public AbstractExtModifierHandler
{
public:
    /// The curve editor's range of the wind strength.
    static constexpr double kStrengthCurveMin = 0, kStrengthCurveMax = 1;

    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Switching the wind of a plant off puts the plant back at rest first.
    int turn_off(int mode) override;
    G_DECLARE_META()
};
