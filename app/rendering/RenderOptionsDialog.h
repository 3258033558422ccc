// The "Render Options" dialog of final rendering: which frames, which
// camera, its renderer, output size and aspects, anti-aliasing, output
// files, threads, split, fields, the scene's post filters and background.
// It edits a copy of every camera's settings; "Render" writes back only the
// chosen camera's, through undoable camera commands, marks that camera
// alone for final rendering and applies the scene-wide settings.
//
// Memory: the estimate is a quarter of the physical and page-file memory,
// total and available; a renderer whose frame needs more than it asks
// whether to split the frame, and the automatic split keeps each part
// within the estimate, 1 to 100 parts each way.
#pragma once

#include "app/AppModule.h"
#include "base/GFile.h"
#include "base/GString.h"
#include "base/Geometry.h"
#include "base/TGVector.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/pickers/GColorPicker.h"
#include "image/ImageReaderWriter.h"
#include "platform/mfc/afxctrl.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

/// A camera is marked for final rendering by this state bit.
constexpr unsigned long kMarkedForRendering = 0x1000;

class GRenderOptionsDlg : public GDialog
{
public:
    /// The frame mode; the radio buttons "All ", "Single" and "Range".
    enum FrameParam : int
    {
        AllFrames = 0,
        SingleFrame = 1,
        FrameRange = 2,
    };

    /// One camera's settings while the dialog is open.
    struct FinalRenderingItem
    {
        GString label;
        int width = 0;
        int height = 0;
        bool antialiasing = false;
        int antialiasing_level = 2;
        bool frame_as_extension = false;
        bool replace = false;
        bool image_aspect_locked = false;
        bool pixel_aspect_locked = false;
        int split_x = 1;
        int split_y = 1;
        Camera* camera = nullptr;
        TGVector<GFile> files;
        float pixel_aspect = 0;
        float image_aspect = 0;
        bool fields = false;
        int renderer = 5;
    };

    /// A row of the output size presets.
    struct Preset
    {
        int width, height;
        const char* name;
        float pixel_aspect, image_aspect;
    };
    static const Preset kPresets[];
    static const int kPresetCount;
    /// The last row, "Custom": it does not lock the aspects.
    static constexpr int kCustomPreset = 22;

    /// Which renderer a camera uses, as the list offers them.
    struct RendererEntry
    {
        unsigned text_id;
        int value;
    };
    static const RendererEntry kRenderers[];
    static const int kRendererCount;

    explicit GRenderOptionsDlg(HINSTANCE module = g_hAppModule, unsigned id = 2001,
                               CWnd* parent = nullptr);
    ~GRenderOptionsDlg() override;

    /// Before the dialog opens.
    void set_frames(FrameParam mode, int from, int to, int every);
    /// Whatever the dialog ended with; numbers truncated towards zero.
    void get_frames(FrameParam& mode, int& from, int& to, int& every) const;

    /// Bytes of memory a rendering may use: the system's estimate (the
    /// source is replaceable by tests).
    static uint64_t (*MemoryEstimate)();
    static uint64_t SystemMemoryEstimate();
    /// Whether a w x h frame of renderer r needs more than `estimate`.
    static bool MemoryIsShort(int renderer, int width, int height, uint64_t estimate);
    /// Parts across and down that keep each part within `estimate`, 1 to
    /// 100 each.
    static GPoint AutomaticSplit(int width, int height, uint64_t estimate);
    /// A path for the files list: up to 35 characters whole, else "..."
    /// and its last 32.
    static GString ShortenedPath(const char* path);
    /// The camera chosen last, while it lives.
    static Camera* LastCamera();

    const TGVector<FinalRenderingItem>& items() const { return m_items; }
    int current_item() const { return m_current; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    void OnInsert();
    void OnDelete();
    void OnBackground();
    void OnCameraChanged();
    void OnPresetChosen();
    void OnAntialiasing();
    void OnModeAll();
    void OnModeSingle();
    void OnModeRange();
    void OnImageLock();
    void OnPixelLock();
    void OnRendererChanged();
    void OnFileDoubleClick();
    void OnFields();
    void OnOdd();
    void OnEven();
    void OnSplitKillFocus();
    void OnWidthChanged();
    void OnHeightChanged();
    void OnImageAspectChanged();
    void OnFromChanged();
    void OnToChanged();
    void OnEveryChanged();

    DECLARE_MESSAGE_MAP()

private:
    void collect_cameras();
    void load_item();
    bool store_item();
    void select_preset(int index);
    void refresh_enabling();
    void apply_split_rule();
    void fill_files_list();
    int selected_renderer() const;
    bool has_focus(int id) const;
    /// The integer in an edit, as the C library reads it.
    int edit_int(int id) const;
    void set_edit_int(int id, double value);

    TGVector<FinalRenderingItem> m_items;
    int m_current = -1;
    TGVector<GFile> m_files;
    int m_renderer_index = 0;
    ImageReaderWriterList m_writers;
    GColorButton m_background;
    CCheckListBox m_filters;
    CListBox m_renderers;
    CListBox m_file_list;
    CComboBox m_presets;
    CComboBox m_cameras;
    uint64_t m_estimate = UINT64_MAX; ///< none made yet

    GDouble m_width, m_height, m_pixel_aspect, m_image_aspect, m_aa_level, m_threads, m_split_x,
        m_split_y, m_from, m_to, m_every{1};
    int m_antialiasing = 0, m_frame_as_extension = 0, m_replace = 0, m_fields = 0,
        m_field_order = 0, m_mode = SingleFrame, m_image_locked = 0, m_pixel_locked = 0;
};
