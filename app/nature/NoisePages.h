// The pages of the noise parameter blocks (NewNoiseData2D, NewNoiseData3D):
// the noise type, the details, a density, the tiling and the shift per
// axis. Density and tiling are integer sliders that reach the stored
// values through fixed curves, fine near the middle and far at the ends:
//
//   U(v)  slider to signed unit: ((v - mid) * 2 / (hi - lo))², signed
//   V(x)  signed unit to slider: mid ± sqrt|x| * (hi - lo) / 2, rounded
//   F(t)  unit to factor: 1 + (D - 1) t, or 1 / (1 - (D - 1) t) below 0
//   tiling:  frequency = 1 / F(U(slider))
//   density: m_shift = L + (H - L) (U(slider) + 1) / 2, between the bounds
//            of the noise's sum over its details
//
// with lo, hi, D = -50, 50, 100 on the 2-D page and -500, 500, 1000 on the
// 3-D page. The 2-D handler is also the child of clouds and of plug-in
// shaders that give it their noise block.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/module/Forward.h"

/// The slider curves of one page.
struct NoiseSliderCurve
{
    float lo;
    float hi;
    float limit; ///< the factor at the slider's high end

    float unit_of(float slider) const;
    int slider_of(float unit) const;
    float factor_of(float unit) const;
    float unit_of_factor(float factor) const;

    /// Tiling slider to frequency and back.
    float frequency_of(int slider) const;
    int tiling_of(float frequency) const;
    /// Density slider to the stored shift of the noise and back; equal
    /// bounds (amplitude 0) show the middle and store the bound.
    float shift_of(int slider, const NewNoiseData& noise) const;
    int density_of(const NewNoiseData& noise) const;
    /// The shift's bounds (L, H) for the noise's type, details and amplitude.
    static void DensityBounds(const NewNoiseData& noise, float& low, float& high);
};

/// The 2-D page (dialog 14159).
class C2DNoiseParametersDialog : public PEPage
{
    DECLARE_DYNAMIC(C2DNoiseParametersDialog)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kMinShift = -500;
    static constexpr int kMaxShift = 10000;
    static const NoiseSliderCurve kCurve;

    explicit C2DNoiseParametersDialog(CWnd* parent);
    ~C2DNoiseParametersDialog() override;

    GRadioButtonCtrl m_fractal, m_turbulent;
    GNumEditCtrl m_detailsEdit, m_densityEdit, m_tilingXEdit, m_tilingYEdit, m_shiftXEdit,
        m_shiftYEdit;
    int m_density = 0;
    int m_details = 0;
    int m_radio = -1;
    int m_tilingY = 0;
    int m_tilingX = 0;
    GDouble m_shiftX;
    GDouble m_shiftY;
    /// The noise's amplitude, kept but not shown.
    double m_amplitude = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

/// The 3-D page (dialog 14178); its density edit takes -500 to 500
/// although its label reads -50 to 50.
class C3DNoiseParametersDialog : public PEPage
{
    DECLARE_DYNAMIC(C3DNoiseParametersDialog)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kMinShift = -100;
    static constexpr int kMaxShift = 10000;
    static const NoiseSliderCurve kCurve;

    explicit C3DNoiseParametersDialog(CWnd* parent);
    ~C3DNoiseParametersDialog() override;

    GRadioButtonCtrl m_fractal, m_turbulent;
    GNumEditCtrl m_detailsEdit, m_densityEdit, m_tilingXEdit, m_tilingYEdit, m_tilingZEdit,
        m_shiftXEdit, m_shiftYEdit, m_shiftZEdit;
    int m_density = 0;
    int m_details = 0;
    int m_radio = -1;
    int m_tilingY = 0;
    int m_tilingX = 0;
    int m_tilingZ = 0;
    GDouble m_shiftX;
    GDouble m_shiftY;
    GDouble m_shiftZ;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class Noise2DParametresHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Only a 2-D noise block (or one derived from it) is kept.
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

class Noise3DParametresHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Sets the amplitude to 1.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};
