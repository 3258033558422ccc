/*
 * Lets the user edit the cameras' rendering settings on copies and writes them to the chosen
 * camera only when Render is pressed. Opening copies the cameras into `m_items`; `load_item` moves
 * the current copy into the dialog's members and controls, and `store_item` checks the controls
 * and moves them back. Changing camera therefore stores the old item before loading the new one.
 * Between those calls the handlers keep members and controls in step, and `refresh_enabling`
 * follows changes of mode, lock or renderer. `OnOK` stores, asks its questions, and then runs the
 * camera commands.
 */
#include "app/rendering/RenderOptionsDialog.h"

#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/rendering/CameraCommands.h"
#include "base/GObject.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/commdlg.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"
#include "render/GRenderingFilter.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{
/// The renderers of the software renderer, and the draft one.
constexpr int kLastOpenGLRenderer = 2;
// Renderer numbers are ordered: those up to 2 are the OpenGL ones and those above are software,
// which `refresh_enabling` tests with a single comparison.
constexpr int kDraftPreview = 3;
constexpr int kProduction = 5;
/// Bytes per pixel the draft renderer needs, and the others.
constexpr uint64_t kDraftBytesPerPixel = 4;
constexpr uint64_t kBytesPerPixel = 500;
constexpr int kMostParts = 100;
/// The files list shows paths of up to this length whole.
constexpr size_t kShownPath = 35;
// Three dots and 32 characters make 35, so a shortened path is never longer than one shown whole.
constexpr size_t kPathTail = 32;
/// Usage flag of a filter that cannot work on a split frame.
constexpr unsigned long kFilterNeedsWholeFrame = 4;
/// Limits of the controls.
constexpr double kMaxFrame = 100000;
constexpr double kMinSize = 40, kMaxSize = 32768;
/// An aspect of 0 would divide by zero in the camera: the least accepted.
constexpr double kMinAspect = 0.001, kMaxAspect = 1000;
constexpr double kMinLevel = 1, kMaxLevel = 8;
constexpr double kMaxThreads = 64;
constexpr double kMaxSplit = 100;
/// Flags of the application's message boxes.
constexpr unsigned long kWarningBox = 0x400;
constexpr unsigned long kQuestionYesNoCancel = 0x903;
constexpr unsigned long kQuestionYesNo = 0x103;
constexpr unsigned long kAnswerYes = 6;
constexpr unsigned long kAnswerCancel = 2;

TGPointer<Camera>& ChosenLast()
{
    static TGPointer<Camera> camera;
    return camera;
}

int Truncated(double v)
{
    // Drops the fraction towards zero, so 2.9 gives 2. The value must fit an int, which the limits
    // in `DoDataExchange` ensure for checked fields.
    return int(v);
}
} // namespace

// The row number is also the index in the presets box, and `kCustomPreset` must name the Custom
// row, the one row that leaves the aspects unlocked. The last two numbers are pixel aspect and
// image aspect. For CCIR 601, 720/486 is about 1.481, and times 0.9 that gives the 1.333 listed.
const GRenderOptionsDlg::Preset GRenderOptionsDlg::kPresets[] = {
    {320, 240, "320x240", 1.0f, 1.333f},
    {640, 480, "640x480", 1.0f, 1.333f},
    {1024, 1024, "1k Square", 1.0f, 1.0f},
    {2048, 2048, "2k Square", 1.0f, 1.0f},
    {3072, 3072, "3k Square", 1.0f, 1.0f},
    {4096, 4096, "4k Square", 1.0f, 1.0f},
    {720, 486, "CCIR 601", 0.9f, 1.333f},
    {720, 576, "CCIR PAL", 1.0666f, 1.333f},
    {720, 486, "Digital Video", 0.9f, 1.333f},
    {1024, 768, "Full 1024", 1.0f, 1.333f},
    {1280, 1024, "Full 1280", 1.066f, 1.333f},
    {1280, 720, "HD 720", 1.0f, 1.777f},
    {1920, 1080, "HD 1080", 1.0f, 1.777f},
    {646, 485, "NTSC 4d", 1.001f, 1.333f},
    {768, 576, "PAL 768", 1.0f, 1.333f},
    {780, 576, "PAL 780", 0.984f, 1.333f},
    {720, 576, "Quantel PAL (qtl)", 1.066f, 1.333f},
    {720, 486, "Quantel NTSC (qtl)", 0.9f, 1.333f},
    {1280, 1024, "Screen", 1.066f, 1.333f},
    {512, 486, "Targa 486 (tga)", 1.265f, 1.333f},
    {512, 482, "Targa NTSC (tga)", 1.255f, 1.333f},
    {512, 576, "Targa PAL (tga)", 1.5f, 1.333f},
    {320, 240, "Custom", 1.0f, 1.333f},
};
const int GRenderOptionsDlg::kPresetCount = int(std::size(kPresets));

// The row number is the list box position and the second field the camera's rendering type; they
// run in opposite directions, so position 0 is type 5. Code must go through this table to turn one
// into the other.
const GRenderOptionsDlg::RendererEntry GRenderOptionsDlg::kRenderers[] = {
    {IDS_RO_PRODUCTION, 5},    {IDS_RO_PREVIEW, 4},   {IDS_RO_DRAFT_PREVIEW, 3},
    {IDS_RO_SMOOTH_OPENGL, 2}, {IDS_RO_WIREFRAME, 1}, {IDS_RO_SKELETON, 0},
};
const int GRenderOptionsDlg::kRendererCount = int(std::size(kRenderers));

// `OnOK` asks for the estimate through this pointer, so a fixed number can be put in its place to
// reach the split question on a machine with any amount of memory.
uint64_t (*GRenderOptionsDlg::MemoryEstimate)() = &GRenderOptionsDlg::SystemMemoryEstimate;

// The edit handlers also fire when code writes a box, which is why they test the focus.
// `SetCurSel` on a list or combo box sends no selection message, so handlers can move a selection
// without calling themselves.
BEGIN_MESSAGE_MAP(GRenderOptionsDlg, GDialog)
ON_BN_CLICKED(IDC_RO_INSERT, OnInsert)
ON_BN_CLICKED(IDC_RO_BACKGROUND, OnBackground)
ON_CBN_SELCHANGE(IDC_RO_CAMERA, OnCameraChanged)
ON_CBN_SELENDOK(IDC_RO_PRESETS, OnPresetChosen)
ON_BN_CLICKED(IDC_RO_DELETE, OnDelete)
ON_BN_CLICKED(IDC_RO_ANTIALIASING, OnAntialiasing)
ON_BN_CLICKED(IDC_RO_ALL, OnModeAll)
ON_BN_CLICKED(IDC_RO_SINGLE, OnModeSingle)
ON_BN_CLICKED(IDC_RO_RANGE, OnModeRange)
ON_BN_CLICKED(IDC_RO_IMAGE_LOCK, OnImageLock)
ON_BN_CLICKED(IDC_RO_PIXEL_LOCK, OnPixelLock)
ON_LBN_SELCHANGE(IDC_RO_RENDERERS, OnRendererChanged)
ON_LBN_DBLCLK(IDC_RO_FILES, OnFileDoubleClick)
ON_BN_CLICKED(IDC_RO_FIELDS, OnFields)
ON_BN_CLICKED(IDC_RO_ODD, OnOdd)
ON_BN_CLICKED(IDC_RO_EVEN, OnEven)
ON_EN_KILLFOCUS(IDC_RO_SPLIT_X, OnSplitKillFocus)
ON_EN_KILLFOCUS(IDC_RO_SPLIT_Y, OnSplitKillFocus)
ON_EN_CHANGE(IDC_RO_WIDTH, OnWidthChanged)
ON_EN_CHANGE(IDC_RO_HEIGHT, OnHeightChanged)
ON_EN_CHANGE(IDC_RO_IMAGE_ASPECT, OnImageAspectChanged)
ON_EN_CHANGE(IDC_RO_FROM, OnFromChanged)
ON_EN_CHANGE(IDC_RO_TO, OnToChanged)
ON_EN_CHANGE(IDC_RO_EVERY, OnEveryChanged)
END_MESSAGE_MAP()

GRenderOptionsDlg::GRenderOptionsDlg(HINSTANCE module, unsigned id, CWnd* parent)
    : GDialog(module, id, parent)
{
}

GRenderOptionsDlg::~GRenderOptionsDlg() = default;

void GRenderOptionsDlg::set_frames(FrameParam mode, int from, int to, int every)
{
    m_mode = mode;
    m_from = from;
    m_to = to;
    m_every = every;
}

void GRenderOptionsDlg::get_frames(FrameParam& mode, int& from, int& to, int& every) const
{
    mode = FrameParam(m_mode);
    from = Truncated(m_from.get());
    to = Truncated(m_to.get());
    every = Truncated(m_every.get());
}

// ---------------------------------------------------------------- memory

uint64_t GRenderOptionsDlg::SystemMemoryEstimate()
{
    MEMORYSTATUS status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    // Each size saturates at the largest SIZE_T; their sum is taken in 128
    // bits' worth of care: a quarter of each, then the remainders.
    const uint64_t parts[] = {status.dwTotalPhys, status.dwAvailPhys, status.dwTotalPageFile,
                              status.dwAvailPageFile};
    // Adding whole quarters and then the quarter of the remainders gives the exact quarter of the
    // sum without forming the sum. For 5, 6, 7 and 8 the quarters are 1, 1, 1 and 2 and the
    // remainders add to 6, so 5 + 1 = 6, as 26 / 4 gives.
    uint64_t quarter = 0, rest = 0;
    for (uint64_t p : parts)
    {
        quarter += p / 4;
        rest += p % 4;
    }
    return quarter + rest / 4;
}

bool GRenderOptionsDlg::MemoryIsShort(int renderer, int width, int height, uint64_t estimate)
{
    // Negative sizes become 0 before the cast, which would otherwise make them huge. The product
    // needs 64 bits: 32768 by 32768 at 500 bytes is 536,870,912,000.
    const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    // At 1920 by 1080 the draft renderer needs 8,294,400 bytes and the other software renderers
    // 1,036,800,000. An estimate equal to the need is enough. OpenGL types fall through to false
    // and never raise the question.
    if (renderer == kDraftPreview)
        return kDraftBytesPerPixel * pixels > estimate;
    if (renderer == 4 || renderer == kProduction)
        return kBytesPerPixel * pixels > estimate;
    return false;
}

GPoint GRenderOptionsDlg::AutomaticSplit(int width, int height, uint64_t estimate)
{
    // The side in pixels of the largest square the estimate can hold. An estimate of 500,000,000
    // gives 1000, so 1920 by 1080 is split 2 by 2.
    const double side = std::sqrt(double(estimate) / double(kBytesPerPixel));
    auto parts = [side](int length)
    {
        if (!(side > 0))
            return kMostParts;
        const double n = std::ceil(double(std::max(length, 0)) / side);
        // A length of 0 still gives one part. The upper limit wins over the memory: where more
        // than 100 parts would be needed, each part is larger than the estimate allows.
        return int(std::clamp(n, 1.0, double(kMostParts)));
    };
    return GPoint(parts(width), parts(height));
}

GString GRenderOptionsDlg::ShortenedPath(const char* path)
{
    const size_t n = path ? std::strlen(path) : 0;
    if (n <= kShownPath)
        return GString(path ? path : "");
    // A path of 36 characters loses its first 4 and shows as 35.
    return GString("...") + GString(path + n - kPathTail);
}

Camera* GRenderOptionsDlg::LastCamera()
{
    return ChosenLast().get();
}

// ---------------------------------------------------------------- opening

BOOL GRenderOptionsDlg::OnInitDialog()
{
    GDialog::OnInitDialog();
    m_background.Replace(IDC_RO_BACKGROUND, this);
    m_filters.SubclassDlgItem(IDC_RO_FILTERS, this);
    m_renderers.SubclassDlgItem(IDC_RO_RENDERERS, this);
    m_file_list.SubclassDlgItem(IDC_RO_FILES, this);
    m_presets.SubclassDlgItem(IDC_RO_PRESETS, this);
    m_cameras.SubclassDlgItem(IDC_RO_CAMERA, this);
    G3D_Scene* scene = G3D_Object::Scene();
    if (scene)
        m_background.set_color(RGB_Color(scene->get_background_color()));
    m_threads = GForkRendering::m_CPUNumber;
    CListBox* renderers = (&m_renderers);
    for (const RendererEntry& r : kRenderers)
    {
        const int at = renderers->AddString(GString(g_hAppModule, r.text_id).c_str());
        renderers->SetItemData(at, DWORD_PTR(r.value));
    }
    CheckDlgButton(IDC_RO_PYRAMIDAL, ViewPortSettings::UsePyramidalDepthBuffer());
    collect_cameras();
    AbstractImageReaderWriter::GetAllInfo(m_writers, 2, 0);
    // From and To both 0 are taken as not set and replaced by the animation's frames; From is the
    // current frame in single mode and the first frame otherwise.
    if (m_from.get() == 0 && m_to.get() == 0)
        if (MovieController* mc = MovieController::Get())
        {
            m_from = double(m_mode == SingleFrame ? mc->getCurrentFrame() : mc->getFirstFrame());
            m_to = double(mc->getLastFrame());
        }
    if (scene)
    {
        // Rows are added in the order of the filter list, because `apply_split_rule` and `OnOK`
        // match row and filter by index.
        GRenderingFilterList& filters = scene->get_filters();
        for (long i = 0; i < filters.getCount(); ++i)
        {
            GRenderingFilter* f = filters.at(i);
            const int at = m_filters.AddString(NamesMapper::user_name_for(f->getMetaClass()));
            m_filters.SetCheck(at, f->is_turnoff() ? 0 : 1);
        }
    }
    m_field_order = int(GFieldRenderingInfo::getFieldOrder());
    // Comes last, since it writes the controls from the items, presets and filters prepared above.
    load_item();
    return TRUE;
}

void GRenderOptionsDlg::collect_cameras()
{
    m_items.clear();
    for (Scene_Iterator it(true); it(); ++it)
    {
        auto* camera = dynamic_cast<Camera*>(it.object());
        if (!camera)
            continue;
        FinalRenderingItem item;
        item.label = camera->get_label();
        unsigned long w = 0, h = 0;
        camera->get_viewport_resolution(&w, &h);
        item.width = int(w);
        item.height = int(h);
        item.antialiasing = camera->get_anti_alias();
        item.antialiasing_level = camera->get_anti_alias_resize();
        item.frame_as_extension = camera->get_use_framenumber_as_extension();
        item.replace = camera->get_output_overwrite();
        item.split_x = int(camera->get_viewport_parts_by_x());
        item.split_y = int(camera->get_viewport_parts_by_y());
        item.camera = camera;
        const CameraOutputFormatList& formats = camera->output_formats();
        for (long i = 0; i < formats.getCount(); ++i)
            item.files.append(formats.item(i)->get_filename());
        item.pixel_aspect = float(camera->get_pixel_aspect_ratio());
        // The image aspect is derived from the size, 1920 by 1080 giving about 1.778; a height of
        // 0 gives 0 instead of a division.
        item.image_aspect = h ? float(double(w) / double(h)) : 0.0f;
        item.fields = camera->get_field_rendering();
        item.renderer = camera->get_viewport_rendering_type();
        m_items.append(item);
    }
    if (m_items.isEmpty())
        return;
    CComboBox* presets = (&m_presets);
    for (const Preset& p : kPresets)
        presets->AddString(p.name);
    select_preset(kCustomPreset);
    CComboBox* cameras = (&m_cameras);
    // The first camera is the fallback when the one chosen last is not in the list any more. The
    // position in the box must equal the index in `m_items`.
    m_current = 0;
    for (long i = 0; i < m_items.getCount(); ++i)
    {
        cameras->AddString(m_items[i].label.c_str());
        if (m_items[i].camera == LastCamera())
            m_current = int(i);
    }
    ChosenLast() = m_items[m_current].camera;
    cameras->SetCurSel(m_current);
}

// ---------------------------------------------------------------- items

void GRenderOptionsDlg::load_item()
{
    if (m_current >= 0)
    {
        const FinalRenderingItem& item = m_items[m_current];
        m_width = item.width;
        m_height = item.height;
        m_pixel_aspect = item.pixel_aspect;
        m_image_aspect = item.image_aspect;
        m_antialiasing = item.antialiasing;
        m_aa_level = item.antialiasing_level;
        m_frame_as_extension = item.frame_as_extension;
        m_replace = item.replace;
        m_image_locked = item.image_aspect_locked;
        m_pixel_locked = item.pixel_aspect_locked;
        m_files = item.files;
        m_split_x = item.split_x;
        m_split_y = item.split_y;
        m_fields = item.fields;
        // A rendering type not in the table shows as row 0, the production renderer.
        m_renderer_index = 0;
        for (int i = 0; i < kRendererCount; ++i)
            if (kRenderers[i].value == item.renderer)
                m_renderer_index = i;
    }
    fill_files_list();
    (&m_renderers)->SetCurSel(m_renderer_index);
    apply_split_rule();
    UpdateData(FALSE);
    refresh_enabling();
}

bool GRenderOptionsDlg::store_item()
{
    // A value out of range makes this fail after the user has been told, and the item is left as
    // it was.
    if (!UpdateData(TRUE))
        return false;
    if (m_current < 0)
        return true;
    FinalRenderingItem& item = m_items[m_current];
    item.width = Truncated(m_width.get());
    item.height = Truncated(m_height.get());
    item.antialiasing_level = Truncated(m_aa_level.get());
    item.antialiasing = m_antialiasing != 0;
    item.frame_as_extension = m_frame_as_extension != 0;
    item.replace = m_replace != 0;
    item.image_aspect_locked = m_image_locked != 0;
    item.pixel_aspect_locked = m_pixel_locked != 0;
    item.pixel_aspect = float(m_pixel_aspect.get());
    item.image_aspect = float(m_image_aspect.get());
    item.fields = m_fields != 0;
    item.split_x = Truncated(m_split_x.get());
    item.split_y = Truncated(m_split_y.get());
    const int r = selected_renderer();
    item.renderer = (r == 0 || r == 1 || r == 2 || r == 4 || r == 5) ? r : kDraftPreview;
    item.files = m_files;
    refresh_enabling();
    return true;
}

void GRenderOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // The mode is the index of the button within its group, so the values of `FrameParam` must
    // follow the order of the buttons. The field order works the same way, 0 for even and 1 for
    // the next button.
    DDX_Radio(dx, IDC_RO_ALL, m_mode);
    DDX_Double(dx, IDC_RO_FROM, m_from);
    // Each limit check stands right after its transfer, because MFC moves the focus to the box
    // last transferred when a check fails. A failure ends the exchange, so fields further down are
    // not read.
    DDV_MinMaxDouble(dx, m_from.get(), 0, kMaxFrame);
    DDX_Double(dx, IDC_RO_TO, m_to);
    DDV_MinMaxDouble(dx, m_to.get(), 0, kMaxFrame);
    DDX_Double(dx, IDC_RO_EVERY, m_every);
    DDV_MinMaxDouble(dx, m_every.get(), 1, kMaxFrame);
    DDX_Double(dx, IDC_RO_WIDTH, m_width);
    DDV_MinMaxDouble(dx, m_width.get(), kMinSize, kMaxSize);
    DDX_Double(dx, IDC_RO_HEIGHT, m_height);
    DDV_MinMaxDouble(dx, m_height.get(), kMinSize, kMaxSize);
    DDX_Double(dx, IDC_RO_PIXEL_ASPECT, m_pixel_aspect);
    DDV_MinMaxDouble(dx, m_pixel_aspect.get(), kMinAspect, kMaxAspect);
    DDX_Double(dx, IDC_RO_IMAGE_ASPECT, m_image_aspect);
    DDV_MinMaxDouble(dx, m_image_aspect.get(), kMinAspect, kMaxAspect);
    DDX_Check(dx, IDC_RO_PIXEL_LOCK, m_pixel_locked);
    DDX_Check(dx, IDC_RO_IMAGE_LOCK, m_image_locked);
    DDX_Check(dx, IDC_RO_ANTIALIASING, m_antialiasing);
    DDX_Double(dx, IDC_RO_AA_LEVEL, m_aa_level);
    DDV_MinMaxDouble(dx, m_aa_level.get(), kMinLevel, kMaxLevel);
    DDX_Check(dx, IDC_RO_FRAME_AS_EXTENSION, m_frame_as_extension);
    DDX_Check(dx, IDC_RO_REPLACE, m_replace);
    DDX_Double(dx, IDC_RO_THREADS, m_threads);
    DDV_MinMaxDouble(dx, m_threads.get(), 0, kMaxThreads);
    DDX_Double(dx, IDC_RO_SPLIT_X, m_split_x);
    DDV_MinMaxDouble(dx, m_split_x.get(), 0, kMaxSplit);
    DDX_Double(dx, IDC_RO_SPLIT_Y, m_split_y);
    DDV_MinMaxDouble(dx, m_split_y.get(), 0, kMaxSplit);
    DDX_Check(dx, IDC_RO_FIELDS, m_fields);
    DDX_Radio(dx, IDC_RO_EVEN, m_field_order);
    // Only on reading: 0.9 passes the check against 0 but would later be truncated to 0 parts.
    // Raising the members here lets later code rely on at least 1.
    if (dx->m_bSaveAndValidate)
    {
        // A split of 0 parts is one part.
        if (Truncated(m_split_x.get()) < 1)
            m_split_x = 1;
        if (Truncated(m_split_y.get()) < 1)
            m_split_y = 1;
    }
}

// ---------------------------------------------------------------- enabling

int GRenderOptionsDlg::selected_renderer() const
{
    return m_renderer_index >= 0 && m_renderer_index < kRendererCount
               ? kRenderers[m_renderer_index].value
               : kDraftPreview;
}

void GRenderOptionsDlg::refresh_enabling()
{
    auto enable = [this](int id, bool on)
    {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    };
    // From stays enabled for a single frame, since it names that frame; To and Every matter for a
    // range alone.
    enable(IDC_RO_FROM, m_mode != AllFrames);
    enable(IDC_RO_TO, m_mode == FrameRange);
    enable(IDC_RO_EVERY, m_mode == FrameRange);
    enable(IDC_RO_IMAGE_ASPECT, !m_image_locked);
    enable(IDC_RO_PIXEL_ASPECT, !m_pixel_locked);
    const int r = selected_renderer();
    const bool software = r > kLastOpenGLRenderer;
    for (int id : {IDC_RO_SPLIT_Y, IDC_RO_SPLIT_X, IDC_RO_FIELDS, IDC_RO_THREADS,
                   IDC_RO_ANTIALIASING, IDC_RO_FILTERS})
        enable(id, software);
    // Dependent boxes need both a software renderer and their own switch, so this must run after
    // either changes.
    enable(IDC_RO_AA_LEVEL, software && m_antialiasing);
    enable(IDC_RO_ODD, software && m_fields);
    enable(IDC_RO_EVEN, software && m_fields);
    enable(IDC_RO_PYRAMIDAL, r == kDraftPreview);
}

void GRenderOptionsDlg::apply_split_rule()
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene || !m_filters.GetSafeHwnd())
        return;
    // The checks follow the filter's own switch unless the frame is split and the filter needs it
    // whole. Such a row is cleared and disabled, and a cleared row makes `OnOK` turn the filter
    // off.
    const bool whole = Truncated(m_split_x.get()) == 1 && Truncated(m_split_y.get()) == 1;
    GRenderingFilterList& filters = scene->get_filters();
    for (long i = 0; i < filters.getCount() && i < m_filters.GetCount(); ++i)
    {
        GRenderingFilter* f = filters.at(i);
        const bool refused = !whole && (f->CanUse() & kFilterNeedsWholeFrame);
        m_filters.Enable(int(i), !refused);
        m_filters.SetCheck(int(i), refused ? 0 : (f->is_turnoff() ? 0 : 1));
    }
}

void GRenderOptionsDlg::fill_files_list()
{
    CListBox* list = (&m_file_list);
    list->ResetContent();
    for (const GFile& f : m_files)
        list->AddString(ShortenedPath(f.c_str()).c_str());
}

void GRenderOptionsDlg::select_preset(int index)
{
    (&m_presets)->SetCurSel(index);
    const Preset& p = kPresets[index];
    // Only members change here; the caller must call `UpdateData(FALSE)` to show them.
    m_width = p.width;
    m_height = p.height;
    m_image_aspect = p.image_aspect;
    m_pixel_aspect = p.pixel_aspect;
    const bool lock = index != kCustomPreset;
    m_image_locked = lock;
    m_pixel_locked = lock;
}

// ---------------------------------------------------------------- handlers

void GRenderOptionsDlg::OnCameraChanged()
{
    CComboBox* cameras = (&m_cameras);
    // The box already shows the new camera while `m_current` still names the old one, so the edits
    // go to the right item. If they are refused, the box is set back to match.
    if (!store_item())
    {
        cameras->SetCurSel(m_current);
        return;
    }
    const int chosen = cameras->GetCurSel();
    if (chosen < 0 || chosen >= m_items.getCount())
        return;
    m_current = chosen;
    ChosenLast() = m_items[m_current].camera;
    load_item();
}

void GRenderOptionsDlg::OnPresetChosen()
{
    const int index = (&m_presets)->GetCurSel();
    // The controls are read first because `UpdateData(FALSE)` below rewrites all the exchanged
    // ones, and values typed elsewhere would be lost.
    if (index < 0 || index >= kPresetCount || !UpdateData(TRUE))
        return;
    select_preset(index);
    UpdateData(FALSE);
    refresh_enabling();
}

void GRenderOptionsDlg::OnAntialiasing()
{
    m_antialiasing = IsDlgButtonChecked(IDC_RO_ANTIALIASING) ? 1 : 0;
    refresh_enabling();
}

void GRenderOptionsDlg::OnModeAll()
{
    m_mode = AllFrames;
    refresh_enabling();
}

void GRenderOptionsDlg::OnModeSingle()
{
    m_mode = SingleFrame;
    refresh_enabling();
}

void GRenderOptionsDlg::OnModeRange()
{
    m_mode = FrameRange;
    refresh_enabling();
}

void GRenderOptionsDlg::OnImageLock()
{
    // Only the change from locked to free selects Custom. The size and aspects stay as they are,
    // and locking again does not bring the preset back.
    const bool was = m_image_locked != 0;
    m_image_locked = IsDlgButtonChecked(IDC_RO_IMAGE_LOCK) ? 1 : 0;
    if (was && !m_image_locked)
        (&m_presets)->SetCurSel(kCustomPreset);
    refresh_enabling();
}

void GRenderOptionsDlg::OnPixelLock()
{
    const bool was = m_pixel_locked != 0;
    m_pixel_locked = IsDlgButtonChecked(IDC_RO_PIXEL_LOCK) ? 1 : 0;
    if (was && !m_pixel_locked)
        (&m_presets)->SetCurSel(kCustomPreset);
    refresh_enabling();
}

void GRenderOptionsDlg::OnRendererChanged()
{
    CListBox* list = (&m_renderers);
    const int chosen = list->GetCurSel();
    if (chosen == m_renderer_index)
        return;
    // The list has already moved. When other boxes hold refused values the old row is selected
    // again, so the list and `m_renderer_index` stay equal.
    if (chosen >= 0 && chosen < kRendererCount && UpdateData(TRUE))
    {
        m_renderer_index = chosen;
        refresh_enabling();
    }
    else
        list->SetCurSel(m_renderer_index);
}

void GRenderOptionsDlg::OnFields()
{
    m_fields = IsDlgButtonChecked(IDC_RO_FIELDS) ? 1 : 0;
    refresh_enabling();
}

void GRenderOptionsDlg::OnOdd()
{
    m_field_order = 1;
}

void GRenderOptionsDlg::OnEven()
{
    m_field_order = 0;
}

void GRenderOptionsDlg::OnSplitKillFocus()
{
    if (UpdateData(TRUE))
        apply_split_rule();
}

void GRenderOptionsDlg::OnBackground() {}

bool GRenderOptionsDlg::has_focus(int id) const
{
    const CWnd* w = GetDlgItem(id);
    // Tells typing from code writing the box. Without it a new width would rewrite the height,
    // whose own handler would then rewrite the width.
    return w && ::GetFocus() == w->GetSafeHwnd();
}

int GRenderOptionsDlg::edit_int(int id) const
{
    char text[64] = {};
    GetDlgItemText(id, text, sizeof text);
    return std::atoi(text);
}

void GRenderOptionsDlg::set_edit_int(int id, double value)
{
    char text[32];
    // Adding 0.5 before the cut rounds non-negative values: 1080.47 shows as 1080 and 1080.5 as
    // 1081.
    std::snprintf(text, sizeof text, "%d", int(value + 0.5));
    SetDlgItemText(id, text);
}

void GRenderOptionsDlg::OnWidthChanged()
{
    if (!has_focus(IDC_RO_WIDTH))
        return;
    m_width = edit_int(IDC_RO_WIDTH);
    if (m_image_locked)
    {
        // With 1920 typed and a locked aspect of 1.777 the height becomes 1080.47 and shows as
        // 1080. This runs at each keystroke, so sizes below the minimum pass through and are
        // checked only by `UpdateData`.
        m_height = m_image_aspect.get() != 0 ? m_width.get() / m_image_aspect.get() : 0.0;
        set_edit_int(IDC_RO_HEIGHT, m_height.get());
    }
    else
    {
        // Unlocked, the height stays and the aspect follows: 1920 over 1080 shows as 1.78. A
        // height of 0 gives 0.
        m_image_aspect = m_height.get() != 0 ? m_width.get() / m_height.get() : 0.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2lf", m_image_aspect.get());
        SetDlgItemText(IDC_RO_IMAGE_ASPECT, text);
    }
}

void GRenderOptionsDlg::OnHeightChanged()
{
    if (!has_focus(IDC_RO_HEIGHT))
        return;
    m_height = edit_int(IDC_RO_HEIGHT);
    if (m_image_locked)
    {
        m_width = m_height.get() * m_image_aspect.get();
        set_edit_int(IDC_RO_WIDTH, m_width.get());
    }
    else
    {
        m_image_aspect = m_height.get() != 0 ? m_width.get() / m_height.get() : 0.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2lf", m_image_aspect.get());
        SetDlgItemText(IDC_RO_IMAGE_ASPECT, text);
    }
}

void GRenderOptionsDlg::OnImageAspectChanged()
{
    if (!has_focus(IDC_RO_IMAGE_ASPECT))
        return;
    char text[64] = {};
    GetDlgItemText(IDC_RO_IMAGE_ASPECT, text, sizeof text);
    m_image_aspect = std::atof(text);
    m_height = m_image_aspect.get() != 0 ? m_width.get() / m_image_aspect.get() : 0.0;
    set_edit_int(IDC_RO_HEIGHT, m_height.get());
}

void GRenderOptionsDlg::OnFromChanged()
{
    if (has_focus(IDC_RO_FROM))
        m_from = edit_int(IDC_RO_FROM);
}

void GRenderOptionsDlg::OnToChanged()
{
    if (has_focus(IDC_RO_TO))
        m_to = edit_int(IDC_RO_TO);
}

void GRenderOptionsDlg::OnEveryChanged()
{
    if (has_focus(IDC_RO_EVERY))
        m_every = edit_int(IDC_RO_EVERY);
}

// ---------------------------------------------------------------- output files

void GRenderOptionsDlg::OnInsert()
{
    GString filter;
    for (long i = 0; i < m_writers.getCount(); ++i)
    {
        ImageFileFilter f;
        m_writers.at(i)->file_name_filter(f);
        filter += f;
    }
    filter += "|";
    GFile file;
    if (MsgBox::FileBox(filter.c_str(), GString(g_hAppModule, IDS_RO_SELECT_BITMAP_PATH).c_str(),
                        file, 1) != 1)
        return;
    m_files.append(file);
    CListBox* list = (&m_file_list);
    const int at = list->AddString(ShortenedPath(file.c_str()).c_str());
    list->SetSel(-1, FALSE);
    list->SetSel(at, TRUE);
}

void GRenderOptionsDlg::OnDelete()
{
    CListBox* list = (&m_file_list);
    const int count = list->GetSelCount();
    if (count <= 0)
    {
        MsgBox::message_box(GString(g_hAppModule, IDS_RO_SELECT_FILES_FOR_REMOVING).c_str(),
                            kWarningBox);
        return;
    }
    TGVector<int> chosen;
    chosen.resize(count);
    list->GetSelItems(count, chosen.data());
    // Windows gives the rows in ascending order, and removal runs from the last back. With rows 1
    // and 3 chosen, removing 1 first would move row 3 to 2.
    for (long i = count - 1; i >= 0; --i)
    {
        const int at = chosen[i];
        if (at >= 0 && at < m_files.getCount())
            m_files.remove(at);
        list->DeleteString(UINT(at));
    }
}

void GRenderOptionsDlg::OnFileDoubleClick()
{
    CListBox* list = (&m_file_list);
    const int at = list->GetCaretIndex();
    if (at < 0 || at >= m_files.getCount())
        return;
    const GFile& old = m_files[at];
    CFileDialog box(FALSE, nullptr, old.get_name().c_str(),
                    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_LONGNAMES, nullptr,
                    this);
    // Both strings are named because the file box keeps bare pointers to their text until
    // `DoModal` returns.
    const GString title(g_hAppModule, IDS_RO_SELECT_BITMAP_PATH);
    const GString folder = old.get_directory();
    box.m_ofn.lpstrTitle = title.c_str();
    box.m_ofn.lpstrInitialDir = folder.c_str();
    if (box.DoModal() != IDOK)
        return;
    m_files[at] = GFile(LPCSTR(box.GetPathName()));
    // A list box row cannot be rewritten, so it is removed and inserted at the same place, which
    // keeps rows and `m_files` aligned.
    list->DeleteString(UINT(at));
    list->InsertString(at, ShortenedPath(m_files[at].c_str()).c_str());
    list->SetSel(-1, FALSE);
    list->SetSel(at, TRUE);
}

// ---------------------------------------------------------------- render

void GRenderOptionsDlg::OnOK()
{
    if (!store_item())
        return;
    const int r = selected_renderer();
    ViewPortSettings::UsePyramidalDepthBuffer(IsDlgButtonChecked(IDC_RO_PYRAMIDAL) != 0);
    FinalRenderingItem* item = m_current >= 0 ? &m_items[m_current] : nullptr;
    if (item && item->split_x == 1 && item->split_y == 1)
    {
        // The largest value means no estimate yet; afterwards the number is kept, so pressing
        // Render again compares with the same one.
        if (m_estimate == UINT64_MAX)
            m_estimate = MemoryEstimate();
        if (MemoryIsShort(r, item->width, item->height, m_estimate))
        {
            const unsigned long answer = MsgBox::message_box(
                GString(g_hAppModule, IDS_RO_SPLIT_QUESTION).c_str(), kQuestionYesNoCancel);
            // Cancel returns to the dialog, Yes splits, and any other answer goes on with one
            // part.
            if (answer == kAnswerCancel)
                return;
            if (answer == kAnswerYes)
            {
                const GPoint split = AutomaticSplit(item->width, item->height, m_estimate);
                item->split_x = split.x;
                item->split_y = split.y;
            }
        }
    }
    // Both questions come before the scene and cameras are written, so declining leaves the
    // cameras and the background unchanged.
    if (item && r == kProduction && item->antialiasing &&
        MsgBox::message_box(GString(g_hAppModule, IDS_RO_ANTIALIASING_QUESTION).c_str(),
                            kQuestionYesNo) != kAnswerYes)
        return;
    G3D_Scene* scene = G3D_Object::Scene();
    if (scene)
        scene->set_background_color(GFColor(m_background.get_color()));
    GForkRendering::m_CPUNumber = Truncated(m_threads.get());
    // The final-rendering command noted the earlier marks before the dialog opened and puts them
    // back later.
    for (long i = 0; i < m_items.getCount(); ++i)
        m_items[i].camera->set_state(kMarkedForRendering, i == m_current);
    if (item)
    {
        Camera* camera = item->camera;
        // Each command is set just before it runs, because the setter reads the camera's present
        // values for undo. The order matters: the aspect command notes the ratio as it is after
        // the new size was applied.
        auto* size = new CameraResolutionCommand;
        size->Set(camera, GPoint(item->width, item->height));
        AbstractCommand::Run(size);
        auto* aa = new CameraAntiAliasingCommand;
        aa->Set(camera, item->antialiasing_level, item->antialiasing);
        AbstractCommand::Run(aa);
        auto* flags = new CameraOutputFlagsCommand;
        flags->Set(camera, item->frame_as_extension, item->replace, item->fields, item->renderer);
        AbstractCommand::Run(flags);
        auto* files = new CameraOutputFileCommand;
        files->Set(camera, item->files);
        AbstractCommand::Run(files);
        auto* split = new CameraSplitCommand;
        split->set_split(camera, (unsigned long)item->split_x, (unsigned long)item->split_y);
        AbstractCommand::Run(split);
        auto* aspect = new CameraAspectRatioCommand;
        // The product is inverted: an image aspect of 1.777 with pixel aspect 1 gives about 0.563.
        // Neither factor can be 0 here, because `store_item` accepted both at 0.001 or more.
        aspect->Set(camera, 1.0f / (item->image_aspect * item->pixel_aspect));
        AbstractCommand::Run(aspect);
    }
    GFieldRenderingInfo::setFieldOrder(m_field_order ? GFieldRenderingInfo::OddFirst
                                                     : GFieldRenderingInfo::EvenFirst);
    if (scene)
    {
        GRenderingFilterList& filters = scene->get_filters();
        // A check means on, while `turn_off` takes the opposite, hence the swapped 0 and 1.
        for (long i = 0; i < filters.getCount() && i < m_filters.GetCount(); ++i)
            filters.at(i)->turn_off(m_filters.GetCheck(int(i)) ? 0 : 1);
    }
    GDialog::OnOK();
}
