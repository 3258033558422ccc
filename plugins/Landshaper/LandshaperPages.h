// The pages of the landscape modifiers in the property editor: terraces,
// smoothing, footprints with their profile, skin in areas and the
// rolling-particle erosion, and the page-less node of the boundary
// conditions. Each modifier's handler behaves as the application's mesh
// modifier node and adds the node of the modifier's area below its own.
//
// The modifiers' pages (`LandshaperPages.h`: the handlers of the terraces, smoothing, footprints
// with their profile in the spline editor, skin, boundary conditions and rolling particles, each a
// `MeshModifierHandler` with its area node below, registered in the module's order; the terrace
// azimuth compared in hundredths of a degree, a variance at most its average; the skin shown as 10
// x evolution and 100 x roughness) and the pictures `landshaper-terrace-page.png` and
// `erosion-type2-page.png`.
#pragma once

#include "app/controls/ArrowEdit.h"
#include "app/controls/PageControls.h"
#include "app/controls/SplineEditor.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
#include "base/GObject.h"
#include "gui/dialogs/GNumEdit.h"

#include <cstdint>

class AdvancedFootprints;

class TerracePage : public PEPage
{
public:
    explicit TerracePage(CWnd* parent);

    /// The radio index of the type (-1 until filled).
    int terrace_type = -1;
    GDouble width_average, width_variance, depth_average, depth_variance;
    GDouble random_height, terrace_number, azimuth;
    int random_seed = 0;

    /// The azimuth only for planar terraces.
    void enable_azimuth(bool on);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPlanar();
    void OnCircular();
    DECLARE_MESSAGE_MAP()

private:
    GRadioButtonCtrl m_planar, m_circular;
    GNumEditCtrl m_widthAverage, m_widthVariance, m_depthAverage, m_depthVariance;
    GNumEditCtrl m_height, m_number;
    GArrowEdit m_azimuth;
};

class SmoothingPage : public PEPage
{
public:
    explicit SmoothingPage(CWnd* parent);
    GDouble averaging_radius;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_radius;
};

class AdvancedFootprintsPage : public PEPage
{
public:
    explicit AdvancedFootprintsPage(CWnd* parent);

    /// The modifier "Rebuild Footprints" marks.
    TGPointer<AdvancedFootprints> footprints;
    GDouble width_coefficient, eccentricity_coefficient, angular_variation, vertical_scale;
    GDouble azimuth, bias, height_variation, random_seed;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRebuild();
    DECLARE_MESSAGE_MAP()

private:
    GNumEditCtrl m_width, m_eccentricity, m_angular, m_scale, m_bias, m_heights, m_seed;
    GArrowEdit m_azimuth;
};

class FootprintsProfilePage : public PEPage
{
public:
    explicit FootprintsProfilePage(CWnd* parent);
    SplineEditor& editor() { return m_editor; }
    GDouble tension;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    SplineEditor m_editor;
    GNumEditCtrl m_tension;
};

class SkinInAreasPage : public PEPage
{
public:
    explicit SkinInAreasPage(CWnd* parent);
    /// Ten times the evolution, a hundred times the roughness.
    GDouble evolution, roughness;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_evolution, m_roughness;
};

class ParticleErosionPage : public PEPage
{
public:
    explicit ParticleErosionPage(CWnd* parent);
    GDouble particles_number, iterations_number, excavation_depth, channel_width;
    GDouble channel_twisting, soil_roughness, erosion_strength, random_seed;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_particles, m_iterations, m_depth, m_width, m_twisting, m_roughness, m_strength,
        m_seed;
};

class TerraceMakerHandler : public MeshModifierHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// Marks the modifier when a value differs, the azimuth compared in
    /// hundredths of a degree; stores every value.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The area, then the modifier's common nodes.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class SmoothingInAreasHandler : public MeshModifierHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The area only.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class AdvancedFootprintsHandler : public MeshModifierHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The profile, the area, then the modifier's common nodes.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The footprints' profile in the spline editor, which moves its points
/// directly; the page holds the tension.
class FootprintsProfileHandler : public GEditorHandler
{
public:
    /// Keeps an AdvancedFootprints only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class SkinInAreasHandler : public MeshModifierHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The area only.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The framework's page and no nodes below.
class BoundaryConditionsHandler : public MeshModifierHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class ParticleErosionHandler : public MeshModifierHandler
{
public:
    /// Keeps a RollingParticles only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The area, then the modifier's common nodes.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
