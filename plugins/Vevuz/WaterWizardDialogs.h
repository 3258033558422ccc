// The dialogs of the water wizards: the start dialog "Water Creation
// Wizard", the modeless frame with its five buttons, and the step pages.
// A page finds its wizard through its parent, the frame; a button of a page
// whose frame holds no wizard, or one of another kind, does nothing. The
// sliders keep their range and act only at the end of a scroll.
#pragma once

#include "gui/GIdler.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/GDialog.h"
#include "gui/pickers/GColorPicker.h"
#include "platform/mfc/afxcmn.h"

class GeneralWaterWizard;
class RiverCreationWizard;
class SeaCreationWizard;

/// The start dialog: three buttons, each starting one wizard. It closes
/// at the idle call after the first button.
class WaterCreationWizardDialog : public GDialog, public GIdler
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14392
    };
    enum : int
    {
        IDC_START_RIVER = 1216,
        IDC_START_LAKE = 1217,
        IDC_START_OCEAN = 1218,
    };
    /// The height the dialog gets beyond its client's.
    static constexpr int kExtraHeight = 25;

    WaterCreationWizardDialog();
    ~WaterCreationWizardDialog() override;

    /// Made, placed and shown on the main frame; null when it cannot be.
    static WaterCreationWizardDialog* Open(CWnd* main);
    void idle() override;
    bool closing() const { return m_close; }
    /// The start dialog shown now, or null.
    static WaterCreationWizardDialog* Current();

    void OnStartRiver();
    void OnStartLake();
    void OnStartOcean();

private:
    bool m_close = false;
};

/// The frame of a running wizard.
class WaterWizardFrame : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14385
    };
    enum : int
    {
        IDC_NEXT = 1184,
        IDC_BACK = 1185,
        IDC_ANIMATION = 1186,
        IDC_REFRESH = 1187,
        IDC_REFRESH_ALL = 1188,
    };

    explicit WaterWizardFrame(GeneralWaterWizard* wizard);
    GeneralWaterWizard* wizard() const { return m_wizard; }

    /// The caption and the texts of "Back" and "Next" (string ids).
    void set_texts(unsigned caption, unsigned back, unsigned next);
    void enable(bool animation, bool next, bool back);

    void OnNext();
    void OnBack();
    void OnAnimation();
    void OnRefresh();
    void OnRefreshAll();

private:
    void refresh(bool all);

    GeneralWaterWizard* m_wizard;
};

/// A step page: its wizard comes from the frame it sits in.
class WaterWizardPage : public GDialog
{
public:
    explicit WaterWizardPage(unsigned id) : m_id(id) {}
    /// Created inside the frame; null when it cannot be.
    template <class Page> static Page* Make(CWnd* frame)
    {
        auto* page = new Page;
        if (!page->Create(page->m_id, frame))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    bool Create(unsigned id, CWnd* frame);

    GeneralWaterWizard* wizard() const;
    template <class W> W* wizard_as() const { return dynamic_cast<W*>(wizard()); }
    /// A slider at a coefficient, and back (the range as the control has it).
    void set_slider(int id, double coeff, bool inverted = false);
    double slider(int id, bool inverted = false) const;
    /// True while the wizard fills the page.
    bool filling() const;
    void set_item_text(int id, const char* text);

protected:
    /// The picture: the file in the bitmap folder, else the built-in one.
    static void picture_exchange(CDataExchange* dx, GBitmapStretcher& picture, int id,
                                 const char* file, unsigned bitmap);
    /// The id of a slider whose scroll ended; 0 otherwise.
    int ended_scroll(UINT code, CScrollBar* bar) const;

private:
    unsigned m_id;
};

/// Step 0 of the river and sea wizards: "Create Landscape".
class RiverLandscapePage : public WaterWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14386
    };
    static constexpr int IDC_CREATE_LAND = 1185;
    RiverLandscapePage() : WaterWizardPage(IDD) {}
    void OnCreateLand();
};

/// Step 0 of the lake wizard: "Create Landscape" and "Default Skeletons".
class LakeLandscapePage : public WaterWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14393
    };
    enum : int
    {
        IDC_CREATE_LAND = 1219,
        IDC_DEFAULT_SKELETONS = 1186,
        IDC_TEXT_1 = 1217,
        IDC_TEXT_2 = 1218,
    };
    LakeLandscapePage() : WaterWizardPage(IDD) {}
    void OnCreateLand();
    void OnDefaultSkeletons();
};

/// The river's channel: shores, bottom line, depth.
class RiverChannelPage : public WaterWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14388
    };
    enum : int
    {
        IDC_PICTURE = 14345,
        IDC_LEFT_SELECT = 1195,
        IDC_LEFT_CREATE = 1187,
        IDC_RIGHT_SELECT = 1196,
        IDC_RIGHT_CREATE = 1188,
        IDC_BOTTOM_SELECT = 1199,
        IDC_BOTTOM_CREATE = 1193,
        IDC_AUTO = 1194,
        IDC_REVERSE = 1191,
        IDC_CLEAR = 1192,
        IDC_LEFT_NAME = 1189,
        IDC_RIGHT_NAME = 1190,
        IDC_BOTTOM_NAME = 1197,
        IDC_DEPTH = 1198,
    };
    static constexpr unsigned kPictureBitmap = 115;
    static constexpr const char* kPictureFile = "RiverWizardChannel.bmp";

    RiverChannelPage() : WaterWizardPage(IDD) {}

    void DoDataExchange(CDataExchange* dx) override;
    void OnLeftSelect() { shore(0, false); }
    void OnLeftCreate() { shore(0, true); }
    void OnRightSelect() { shore(1, false); }
    void OnRightCreate() { shore(1, true); }
    void OnBottomSelect();
    void OnBottomCreate();
    void OnAuto();
    void OnReverse();
    void OnClear();
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

private:
    RiverCreationWizard* river_wizard() const;
    void shore(int side, bool create);

    GBitmapStretcher m_picture;
};

/// Sky and camera, shared by the three wizards.
class SkyAndCameraPage : public WaterWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14390
    };
    enum : int
    {
        IDC_CREATE_SKY = 1201,
        IDC_SELECT_CAMERA = 1202,
        IDC_MANUAL_CAMERA = 1199,
        IDC_AUTOMATIC_CAMERA = 1204,
        IDC_CAMERA_NAME = 1203,
        IDC_CAMERA_HEIGHT = 1200,
    };
    SkyAndCameraPage() : WaterWizardPage(IDD) {}

    void OnCreateSky();
    void OnSelectCamera();
    void OnManualCamera();
    void OnAutomaticCamera();
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
};

/// The water's look: eleven sliders and the surface colour.
class WaterSurfacePage : public WaterWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14391
    };
    enum : int
    {
        IDC_LEVEL = 1205,
        IDC_RIPPLES_HEIGHT = 1206,
        IDC_SPACING_X = 1215,
        IDC_SPACING_Y = 1216,
        IDC_AMBIENT = 1210,
        IDC_DIFFUSE = 1211,
        IDC_SPECULAR = 1212,
        IDC_POWER = 1213,
        IDC_PHONG = 1208,
        IDC_REFLECT = 1209,
        IDC_REFRACT = 1207,
        IDC_SURFACE_COLOR = 1214,
    };
    WaterSurfacePage() : WaterWizardPage(IDD) {}

    void DoDataExchange(CDataExchange* dx) override;
    /// The sliders and the colour from the wizard.
    void fill(GeneralWaterWizard& wizard);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSurfaceColor();

    GColorButton m_color;

private:
    void slider_released(int id);
};

/// The sea's shores, depth and sea bed.
class SeaShoresPage : public WaterWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14394
    };
    enum : int
    {
        IDC_PICTURE = 14345,
        IDC_NEAR_SELECT = 1220,
        IDC_NEAR_CREATE = 1221,
        IDC_FAR_SELECT = 1223,
        IDC_FAR_CREATE = 1224,
        IDC_AUTO = 1229,
        IDC_REVERSE = 1226,
        IDC_CLEAR = 1227,
        IDC_AUTO_BED = 1230,
        IDC_NEAR_NAME = 1222,
        IDC_FAR_NAME = 1225,
        IDC_DEPTH = 1228,
    };
    static constexpr unsigned kPictureBitmap = 116;
    static constexpr const char* kPictureFile = "RiverWizardSeaBed.bmp";

    SeaShoresPage() : WaterWizardPage(IDD) {}

    void DoDataExchange(CDataExchange* dx) override;
    void OnNearSelect() { shore(0, false); }
    void OnNearCreate() { shore(0, true); }
    void OnFarSelect() { shore(1, false); }
    void OnFarCreate() { shore(1, true); }
    void OnAuto();
    void OnReverse();
    void OnClear();
    void OnAutoBed();
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

private:
    void shore(int side, bool create);

    GBitmapStretcher m_picture;
};

/// The sea's surf and its breakers.
class SurfOnSeaPage : public WaterWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDD = 14397
    };
    enum : int
    {
        IDC_FIRST_SLIDER = 1242,
        IDC_PARTICLE_SIZE = 1242,
        IDC_PARTICLE_DENSITY = 1243,
        IDC_PARTICLE_GRAVITY = 1244,
        IDC_PARTICLE_LIFETIME = 1245,
        IDC_PARTICLE_OPACITY = 1246,
        IDC_PARTICLE_COLOR = 1247,
        IDC_FRONT = 1248,
        IDC_QUIET = 1249,
        IDC_HEIGHT = 1250,
        IDC_SPACING = 1251,
        IDC_PERIOD = 1252,
        IDC_PITCH = 1253,
        IDC_DECAY = 1254,
        IDC_LAST_SLIDER = 1254,
        IDC_ADD_SURF = 1255,
    };
    SurfOnSeaPage() : WaterWizardPage(IDD) {}

    void DoDataExchange(CDataExchange* dx) override;
    void fill(SeaCreationWizard& wizard);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnParticleColor();
    void OnAddSurf();

    GColorButton m_color;
};
