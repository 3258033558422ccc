// The skeleton line's nodes:
//
//   handler                                  object          page
//   SkeletonLineHandler                      the line        none; tool bar 57350
//     SkeletonLineEditorHandler              the line        the line page (14041)
//     SelectExcludedLandHandler              the line        the lands it leaves alone
//   StretchedObjectsTemplateEditorHandler    a road template the line page without
//                                                            "Enable Points Animation"
//
// The page's "Fractal" and "UnFractal" run the skeleton editor's commands,
// found by class name. ProjectableLineBehaviour is read from older projects
// and never written.
#pragma once

#include "app/browsers/SelectObjectPage.h"
#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/responders/GBehaviour.h"
#include "scene3d/module/Forward.h"

class SkeletonLineHandler : public ManipulatableColorObjectHandler
{
public:
    /// The skeleton-line tool bar (57350).
    void load_toolbar(GToolBarLoader& loader) override;
    /// The common nodes, the line page, the excluded lands.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class SkeletonLineEditorHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    ProjectableBrokenLine3D* line() const;
    G_DECLARE_META()
};

class StretchedObjectsTemplateEditorHandler : public SkeletonLineEditorHandler
{
public:
    /// The line page with "Enable Points Animation" greyed.
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

class SelectExcludedLandHandler : public GSelectObjectHandler
{
public:
    /// Keeps a skeleton line; anything else leaves the line it has.
    void set_object(GObject* object) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// Dialog 14041.
class SkeletonLinePEditor : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    SkeletonLinePEditor(SkeletonLineEditorHandler* handler, CWnd* parent);

    /// The shifts in percent.
    GDouble shift_x, shift_y, shift_z, effect;
    int influence = 1, animate_points = 0, soft_manipulation = 0;

    void DoDataExchange(CDataExchange* dx) override;
    void OnPeFractalButton();
    void OnPeUnfractalButton();

private:
    /// Applies the page, then runs the command of the class on the
    /// selected lines.
    void run_line_command(const char* commandClass);

    GNumEditCtrl m_effect, m_shiftZ, m_shiftY, m_shiftX;
    GCheckBoxCtrl m_influence, m_animatePoints, m_soft;
    CButton m_fractal, m_unfractal;
    SkeletonLineEditorHandler* m_handler;
};

/// Kept so that projects holding it can be read.
class ProjectableLineBehaviour : public GBehaviour
{
public:
    ProjectableLineBehaviour();
    ~ProjectableLineBehaviour() override;
    /// A version byte and the behaviour; version 1 then sets the skeleton
    /// lines' drawing settings (a byte "on flat", a word of heights).
    void read(ipstream& is) override;
    /// Nothing.
    void write(opstream&) override {}
    G_DECLARE_META()
};
