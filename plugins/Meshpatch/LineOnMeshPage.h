// The pages of a line on a mesh: the object colour, the line-on-mesh page
// (dialog 101: the landscape switch, the fractal amplitude and the three
// geometric operations as buttons) and the area's page; and the "Area"
// tool bar (string 3, bitmap 14079).
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/SkeletonLineHandlers.h"
#include "gui/dialogs/GNumEdit.h"

class AbstractLineOnMesh;

class LineOnMeshEditorHandler : public GEditorHandler
{
public:
    /// Keeps lines on meshes only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

    AbstractLineOnMesh* line() const;

    G_DECLARE_META()
};

class BrokenLineOnMeshHandler : public SkeletonLineHandler
{
    DECLARE_MESSAGE_MAP()
public:
    /// "Edit Object Position Track" is off while an area line is edited.
    void OnUpdatePositionTrackEdit(CCmdUI* ui);
    /// The "Area" tool bar.
    void load_toolbar(GToolBarLoader& loader) override;
    /// The object colour, the line-on-mesh page, the area's page.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

/// Dialog 101.
class LineOnMeshPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum ControlId
    {
        kInfluence = 1001,
        kAmplitude = 1004,
        kFractal = 1006,
        kUnfractal = 1007,
        kSnap = 1008,
    };
    static constexpr unsigned kDialogId = 101;

    LineOnMeshPage(LineOnMeshEditorHandler* handler, CWnd* parent);

    int influence = 0;
    GDouble amplitude;

    void DoDataExchange(CDataExchange* dx) override;
    void OnFractal();
    void OnUnfractal();
    void OnSnap();

    GNumEditCtrl m_amplitude;
    GCheckBoxCtrl m_influence;

private:
    LineOnMeshEditorHandler* m_handler;
};
