// The pages of the erosion model in the property editor: the main page of
// an ErosionByParticle (particles, seed and soil) and, below it, the page
// of its additional controls (friction, the old speed-dependent cut with
// its critical speed, or the constant cut down to a bottom level).
//
// The pages (`ErosionPages.h`): `ErosionEditorHandler` (dialog 14195; taking a modifier makes it
// post-process without undo; particles, seed and soil, the friction and critical speed passed
// through) with `ErosionAddParametersHandler` (dialog 14199; the friction, and the Old Method box
// that enables the critical speed of the speed-dependent cut or the bottom level of the constant
// cut) and the area node below.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
#include "gui/dialogs/GNumEdit.h"

class ErosionMainPage : public PEPage
{
public:
    explicit ErosionMainPage(CWnd* parent);

    GDouble particles, kappa, roughness, width;
    int seed = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_particles, m_kappa, m_roughness, m_width;
};

class ErosionAdditionalPage : public PEPage
{
public:
    explicit ErosionAdditionalPage(CWnd* parent);

    GDouble omega, critical_speed, bottom_level;
    int old_method = 0;

    /// Critical Speed while Old Method is checked, the bottom level while
    /// it is clear.
    void follow_method();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    GNumEditCtrl m_omega, m_speed, m_bottom;
    GCheckBoxCtrl m_oldMethod;
};

/// Edits an ErosionByParticle on the main page.
class ErosionEditorHandler : public MeshModifierHandler
{
public:
    /// Keeps an ErosionByParticle only, and makes it a post-process
    /// modifier of its landscape.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// Particles, kappa, seed, width and roughness; the friction and the
    /// critical speed pass through unchanged.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The additional page, the area, then the modifier's common nodes.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// Edits the friction, the method and its cut of an ErosionByParticle.
class ErosionAddParametersHandler : public GEditorHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};
