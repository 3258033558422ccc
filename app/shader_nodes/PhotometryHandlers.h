// The Phong photometry, the bump-mapping and the picture-profile shaders in
// the property editor. The photometry page shows the four Phong terms over
// the picture "PhongPhotometry.bmp". A bump or picture-profile shader edits
// its picture as a texture does and has two children: the mapping, then
// its amplitude. The picture-profile page holds the surface and normal
// amplitudes and which borders stay fixed, with the distance over which
// each fades in; the fixed borders are one byte of flags (1 bottom, 2 top,
// 4 left, 8 right).
#pragma once

#include "app/controls/PageControls.h"
#include "app/controls/TablePages.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "app/shader_nodes/TextureHandlers.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "scene3d/module/Forward.h"

/// Dialog 14008: ambient, diffuse, specular 0 to 1000, the power up to the
/// page's bound.
class PhotometryPEPage : public PEPage
{
public:
    /// The power accepts 0 to `mostPower`.
    explicit PhotometryPEPage(CWnd* parent, double mostPower = kMostFactor);

    static constexpr double kMostFactor = 1000.0;

    double m_ambient = 0, m_diffuse = 0, m_specular = 0, m_power = 0;
    GNumEditCtrl* edit(int id);

    void DoDataExchange(CDataExchange* dx) override;

private:
    GBitmapStretcher m_picture;
    GNumEditCtrl m_ambientEdit, m_diffuseEdit, m_specularEdit, m_powerEdit;
    double m_mostPower;
    bool m_bound = false;
};

class PhotometryEditorHandler : public ShaderEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Ambient ", "Diffuse ", "Specular " and "Power", 0 to 1000.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Keeps a kind of Phong photometric shader, else none.
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// Dialog 14014: the amplitude, any number.
MRV_DECLARE_TABLE_PAGE(BumpingAmplitudePEPage)

class BumpingAmplitudeEditorHandler
    : public TableObjectHandler<ShaderPropertyEditorHandler, AdvancedBumpingShader>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Amplitude" from 0 to 1.
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};

class BumpingEditorHandler : public TextureEditorHandler
{
public:
    /// The picture without the alpha switches.
    PEPage* get_editor(CWnd* parent) override;
    void set_object(GObject* object) override;
    /// The mapping, then the amplitude, both new.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// Dialog 14166: the fixed borders and their fading distances (0 to 1),
/// the normal and the surface amplitude (any number).
MRV_DECLARE_TABLE_PAGE(PictureProfileAmplitudePEPage)

/// The picture-profile page without tracks; built by class name.
class PictureProfileShaderHandler
    : public TableObjectHandler<ShaderPropertyEditorHandler, PictureProfileShader>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};

/// The picture-profile page of the shader's node, with the six tracks.
class PictureProfileAmplitudeHandler
    : public TableObjectHandler<ShaderPropertyEditorHandler, PictureProfileShader>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Surface ", "Normal" unbounded; "Bottom ", "Top ", "Left ", "Right"
    /// 0 to 1.
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};

class PictureProfileHandler : public TextureEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_object(GObject* object) override;
    /// The mapping, then the amplitudes, both new.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
