// The editor handlers and property pages of the scattering plug-in: the
// "Selected Skeletons" page of a line array's placement part, the
// "Clusters" page of a clusters part (both exported: other plug-ins insert
// them below their contents), the fractalizers' page, and the handlers of
// the five contents, which show their placement page before their base's.
//
// The handlers and pages (`ScattererPages.h`: `ScattererHandler` on "Selected Skeletons", dialog
// 103, the ticked scene objects in the tree's order; `ObjectsClustersHandler` on "Clusters", dialog
// 101, the garden out of date only when a value changed; the fractalizers' handlers on dialog 102,
// octaves 1 to 7 and amplitudes -10 to 10, their scale and amplitude curves listed for the curve
// editor; the five contents handlers insert their placement page before their base's); strings 1-3,
// 64500-64501; the fuzz target `fuzz_scatterer_records`; `scatterer_benchmarks`; the pictures
// `scatterer.png` and `scatterer-pages.png`.
#pragma once

#include "app/browsers/SceneTreeCtrl.h"
#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "gui/dialogs/GNumEdit.h"

/// The skeleton page: the scene's tree with check marks and two options.
class ScattererPage : public PEPage
{
public:
    explicit ScattererPage(CWnd* parent);
    BOOL OnInitDialog() override;
    GSceneTreeCtrl& tree() { return m_tree; }

    int use_height = 0;
    int settle_in_boundary_nodes = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GSceneTreeCtrl m_tree;
    GCheckBoxCtrl m_height, m_boundary;
};

/// The cluster page: the clip switch, the diameters, the counts and the
/// rim scale.
class ObjectsClustersPage : public PEPage
{
public:
    explicit ObjectsClustersPage(CWnd* parent);

    int respect_area = 0;
    GDouble diam_min, diam_max;
    long n_obj_min = 0, n_obj_max = 0;
    GDouble boundary_scale = 1.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GCheckBoxCtrl m_respect;
    GNumEditCtrl m_diamMin, m_diamMax, m_nMin, m_nMax, m_scale;
};

/// The fractalizer page: the class's name, scale, amplitude and details.
class AreaFractalizerPage : public PEPage
{
public:
    explicit AreaFractalizerPage(CWnd* parent);

    CString class_name;
    GDouble scale, amplitude, details;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_scale, m_amplitude, m_details;
};

/// Edits a Scatterer on the skeleton page.
class ScattererHandler : public GEditorHandler
{
public:
    /// Keeps the object only when it is (or holds) a Scatterer.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The ticked objects in tree order: a line on a mesh is skipped, a
    /// skeleton line kept, anything else kept as an empty entry; the two
    /// options; the garden of the contents around it out of date.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// Edits a ScatteredObjectsClusters on the cluster page.
class ObjectsClustersHandler : public GEditorHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The six values; the garden out of date only when one changed.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class AreaFractalizerHandler : public ContentsEditorHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The display name of the fractalizer's class.
    void modify_caption(CString& caption) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// The scale and amplitude curves, named from the module's strings.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class LocationFractalizerHandler : public AreaFractalizerHandler
{
public:
    G_DECLARE_META()
};

class NormalFractalizerHandler : public AreaFractalizerHandler
{
public:
    G_DECLARE_META()
};

/// The contents handlers: the placement page first, then the base's.
#define SCATTERER_DECLARE_CONTENTS_HANDLER(Class, Base)                                            \
    class Class : public Base                                                                      \
    {                                                                                              \
    public:                                                                                        \
        void collect_subnodes(GEditorHandlerCollection& children) override;                        \
        G_DECLARE_META()                                                                           \
    };

SCATTERER_DECLARE_CONTENTS_HANDLER(TreesArrayInAreaHandler, TreeContentsEditorHandler)
SCATTERER_DECLARE_CONTENTS_HANDLER(RenderableScattererInAreaHandler,
                                   RenderableObjectContentsEditorHandler)
SCATTERER_DECLARE_CONTENTS_HANDLER(GrassArrayInAreaHandler, GrassEditorHandler)
SCATTERER_DECLARE_CONTENTS_HANDLER(TreesClustersInAreaHandler, TreeContentsEditorHandler)
SCATTERER_DECLARE_CONTENTS_HANDLER(RenderableObjectsClustersInAreaHandler,
                                   RenderableObjectContentsEditorHandler)
#undef SCATTERER_DECLARE_CONTENTS_HANDLER
