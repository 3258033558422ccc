// A Poser mesh in the property editor: the nodes of any 3DS-style mesh and,
// before them, "Poser Animation", whose page chooses how the frames between
// keys are made ("None", "Linear", "Spline", "Hermit Spline"), whether the
// animation loops, and whether the frames are kept in a temporary file
// (which opens when the project is next read).
//
// `PoserMeshHandler` (on `Emulated3DSMeshHandler`) puts "Poser Animation" (`PoserAnimationHandler`,
// `PoserPages.h`) before the mesh's nodes: loop, interpolator ("None", "Linear", "Spline", "Hermit
// Spline", replaced only by another kind) and temporary files (the estimate shown when switched
// on).
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/meshes/MeshHandlers.h"

class GAnimationInterpolator;
class GIOInterpolator;
class PoserAnimationTrack;

namespace Poser
{
class PoserMesh;
}

class PoserAnimationPage : public PEPage
{
public:
    explicit PoserAnimationPage(CWnd* parent);

    int m_loop = 0;
    int m_temporary = 0;
    /// The chosen entry; -1 none.
    int m_interpolator = -1;
    /// The track the page edits.
    GAnimationTrack* m_track = nullptr;

    GAnimationTrack* get_current_track() override { return m_track; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GCheckBoxCtrl m_loopBox, m_temporaryBox;
    GComboBoxCtrl m_interpolatorList;
};

class PoserAnimationHandler : public GEditorHandler
{
public:
    /// The entries of the list, in the order of their indices.
    enum Kind
    {
        None = 0,
        Linear = 1,
        Spline = 2,
        HermitSpline = 3,
    };
    /// The entry of an interpolator; one of no entry's kind counts as None.
    static int KindOf(const GAnimationInterpolator* interpolator);
    /// A new interpolator of the entry, or null when the present one is of
    /// that kind already or the index is no entry's.
    static GIOInterpolator* NewInterpolator(int index, const GAnimationInterpolator* present);

    /// Keeps only Poser meshes; another object leaves it as it was.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The page's choices into the mesh's track; 0 without a page, a mesh
    /// or a page that does not read.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()

private:
    Poser::PoserMesh* mesh() const;
};

class PoserMeshHandler : public Emulated3DSMeshHandler
{
public:
    /// "Poser Animation", then the nodes of a 3DS-style mesh.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
