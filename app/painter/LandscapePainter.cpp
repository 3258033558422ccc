/*
 * Runs one painter window over a terrain's picture layers: it holds the terrain, its layers and
 * the current layer, and derives from them a resampled height map, three height intervals and the
 * colour palettes. A new terrain or a finished command leads through collectProfiles to
 * setProfile, which reads the layer's extremes, recalculates the map and refreshes controls and
 * canvas. Layers are added and removed by commands, and terrain rebuilds made elsewhere come back
 * through TerrainChanged while the window is shown. m_notify is off during the painter's own
 * rebuilds. The object outlives its window, so bars, draw area and dialogs may be null and are
 * tested before use.
 */
#include "app/painter/LandscapePainter.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/CommandRefresh.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/PropertiesEditor.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/painter/PainterContexts.h"
#include "app/painter/PainterCursors.h"
#include "app/painter/PainterDialogs.h"
#include "app/painter/PainterDrawArea.h"
#include "app/painter/PainterEffects.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(GLandscapePainter, CWnd)

BEGIN_MESSAGE_MAP(GLandscapePainter, CWnd)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
ON_COMMAND(IDC_PAINTER_BRUSH, OnBrushButton)
ON_COMMAND_RANGE(kFirstActionId, kLastActionId, OnActionCommand)
ON_UPDATE_COMMAND_UI_RANGE(kFirstActionId, kLastActionId, OnUpdateActionCommand)
END_MESSAGE_MAP()

namespace
{
// The owners' names that AbstractCtrlOwner::UpdateByName looks for, and below them the context
// activated when the painter is shown and after a layer is added or deleted.
constexpr const char* kProfileOwner = "PainterProfileCtrlOwner";
constexpr const char* kLandscapeOwner = "PainterLandscapeCtrlOwner";
constexpr const char* kSelectionContext = "SelectionPainterContext";
/// The strip under the main tool bar, in pixels.
constexpr int kPainterStrip = 2;
constexpr UINT kPainterMainBarId = 1;
constexpr UINT kPainterToolsBarId = 2;
constexpr UINT kPainterDrawAreaId = 3;

/// One stretch of the heights-map gradient over u in 0..1: from `start`
/// up to but not including `end` (the last includes 1).
struct HeightsSegment
{
    // Neighbouring segments must touch without a gap, because the lookup takes the first one whose
    // end lies above u and trusts that u is not below its start.
    float start, end;
    RGB_Color from, to;
};

// Sea level (height 0) sits at u = 0.5: blues below, greens and browns above.
const HeightsSegment kHeightsSegments[] = {
    {0.0f, 0.25f, RGB_Color(1, 8, 30), RGB_Color(25, 100, 170)},
    {0.25f, 0.5f, RGB_Color(25, 100, 170), RGB_Color(35, 255, 245)},
    {0.5f, float(2.0 / 3.0), RGB_Color(9, 88, 1), RGB_Color(192, 253, 126)},
    {float(2.0 / 3.0), float(7.0 / 9.0), RGB_Color(185, 240, 90), RGB_Color(234, 124, 45)},
    {float(7.0 / 9.0), float(8.0 / 9.0), RGB_Color(231, 134, 49), RGB_Color(153, 59, 12)},
    {float(8.0 / 9.0), 1.0f, RGB_Color(153, 59, 12), RGB_Color(65, 18, 4)},
};

// The result is truncated, not rounded: from 36 to 255 at t = 0.5 gives 145.5 and so 145. Keep t
// in 0..1, since outside it the sum can leave the range of a byte.
unsigned char PainterMix(unsigned char from, unsigned char to, double t)
{
    return static_cast<unsigned char>(int(double(from) + t * (double(to) - double(from))));
}

RGB_Color PainterMix(const RGB_Color& from, const RGB_Color& to, double t)
{
    return RGB_Color(PainterMix(from.red, to.red, t), PainterMix(from.green, to.green, t),
                     PainterMix(from.blue, to.blue, t));
}

// Indexed directly by the scheme number, so the entries must stay in the order of the schemes from
// GreyScheme to BlueScheme. The low colour of all four is black.
const RGB_Color kSchemeHigh[] = {RGB_Color(255, 255, 255), RGB_Color(255, 0, 0),
                                 RGB_Color(0, 255, 0), RGB_Color(0, 0, 255)};

/// The defaults of the named colours, by index.
const RGB_Color kNamedColorDefaults[] = {RGB_Color(36, 36, 36), RGB_Color(0, 0, 0),
                                         RGB_Color(255, 255, 255), RGB_Color(255, 255, 255)};

/// The painter's entry among the editors that commands refresh.
class PainterRefreshEntry : public CommandRefreshTarget
{
public:
    bool refresh(unsigned long mask, AbstractCommand* command) override
    {
        GLandscapePainter::getPainter()->updateByCommand(mask, command);
        return true;
    }
};

/// Turns the painter's terrain notification off for a scope.
class NotifySilencer
{
public:
    // The earlier value is remembered instead of assuming true, so that an inner scope that ends
    // does not switch the notification on while an outer one still wants it off.
    explicit NotifySilencer(bool& flag) : m_flag(flag), m_before(flag) { m_flag = false; }
    ~NotifySilencer() { m_flag = m_before; }
    NotifySilencer(const NotifySilencer&) = delete;
    NotifySilencer& operator=(const NotifySilencer&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

/// At a progress report of long work: the painter's invalid parts painted,
/// when the report comes on the painter's own thread.
void RepaintPainterOnProgress(GCallBackReason, void*, void*)
{
    GLandscapePainter* painter = GLandscapePainter::getPainter();
    // The update can be reported before the window exists or while it is hidden, hence the first
    // two tests. RDW_INVALIDATE is left out, so nothing new becomes invalid and a report with no
    // pending painting costs little.
    if (painter->GetSafeHwnd() && painter->IsWindowVisible() &&
        ::GetWindowThreadProcessId(painter->m_hWnd, nullptr) == ::GetCurrentThreadId())
        painter->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The tool bars' pictures, 16 by 15 a button.
constexpr int kPainterImageWidth = 16, kPainterImageHeight = 15;
/// Wider than the main bar's one row.
constexpr int kPainterLoadWidth = 4096;
GToolBarIL gPainterMainBarImages(&g_hAppModule, IDS_PAINTER_MAIN_TOOLBAR,
                                 GToolBarImages(kPainterImageWidth, kPainterImageHeight,
                                                IDB_PAINTER_MAIN_TOOLBAR));
GToolBarIL gPainterToolsBarImages(&g_hAppModule, IDS_PAINTER_TOOLS_TOOLBAR,
                                  GToolBarImages(kPainterImageWidth, kPainterImageHeight,
                                                 IDB_PAINTER_TOOLS_TOOLBAR));

/// The painter as the main frame's container window.
class PainterContainerWindow : public ContainerWindowMaker
{
public:
    void init() override
    {
        PainterContextManager::Get()->Init();
        GLandscapePainter::getPainter()->Init();
    }
    CWnd* window() override { return GLandscapePainter::getPainter(); }
};

// The painter exists from the library's load on.
struct PainterAtLoad
{
    PainterAtLoad()
    {
        // This first call constructs the function's static painter before gPainterAtLoad itself is
        // complete, so the painter is destroyed after it. The window member is constructed before
        // this body runs, and its address may therefore be handed out here.
        GLandscapePainter::getPainter();
        CMainFrame::ContainerWindows::Install(CMainFrame::LandscapePainterContainer, &window);
    }
    PainterContainerWindow window;
} gPainterAtLoad;
} // namespace

// Runs at library load, before the window and its children exist. The update calls inside
// setColorScheme cope with that by testing their pointers and the window handle; anything added to
// them must do the same.
GLandscapePainter::GLandscapePainter() : m_landGreyscale(kCanvasSide, kCanvasSide, 0.0f, 1.0f)
{
    rebuildBrushPalette();
    setColorScheme(GreyScheme);
}

GLandscapePainter::~GLandscapePainter()
{
    // Needed when the object goes without OnDestroy having run: the callback carries this pointer
    // and must not stay registered beyond the painter's life.
    if (m_callbackRegistered)
        ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
}

GLandscapePainter* GLandscapePainter::getPainter()
{
    static GLandscapePainter painter;
    return &painter;
}

void GLandscapePainter::Init()
{
    // Static because its address stays registered after Init returns.
    static PainterRefreshEntry entry;
    m_brush.Init();
    GString effectNames;
    if (effectNames.loadString(g_hAppModule, IDS_NAMES_TABLE_PAINTER_EFFECTS))
        NamesMapper::Initialize(CString(effectNames.c_str()));
    // Emptied first, so that a second Init does not list each effect twice.
    m_effects.clear();
    GClassDictionary classes;
    AbstractPainterEffect::gMetaClass_.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        const GMetaClass* meta = classes.at(i);
        // One object is built for each class derived from AbstractPainterEffect that can be built,
        // so a new effect class appears here without being listed by hand. An object that fails
        // the cast goes back to its own class to be destroyed; null is passed over.
        GRTTIObject* object = meta->buildObject();
        if (auto* effect = g_cast<AbstractPainterEffect>(object))
            m_effects.emplace_back(effect);
        else if (object)
            meta->destroyObject(object);
    }
    // The constructor may have built this palette from the defaults, when there was no
    // ObjectSelector yet; building it again picks up the named colours.
    rebuildBrushPalette();
    CommandRefresh::Register(CommandRefresh::LandscapePainter, &entry);
}

BOOL GLandscapePainter::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                               CWnd* parent, UINT id, CCreateContext* context)
{
    // The children need this window as their parent, so it comes first. A failure further down
    // returns FALSE at once, and the children made until then stay in their members.
    if (!CWnd::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    m_mainBar = std::make_unique<GActionToolBarCtrl>();
    m_toolsBar = std::make_unique<GActionToolBarCtrl>();
    const CRect unit(0, 0, 1, 1);
    // The main bar's buttons go on in further rows where the window is
    // narrower than all of them; it loads in one row, where its lists are
    // placed.
    m_mainBar->SetBarStyle(m_mainBar->GetBarStyle() | TBSTYLE_WRAPABLE);
    if (!m_mainBar->Create(this, CRect(0, 0, kPainterLoadWidth, 1), kPainterMainBarId) ||
        !(*m_mainBar)->LoadToolBar(g_hAppModule, IDS_PAINTER_MAIN_TOOLBAR, 0))
        return FALSE;
    if (!m_toolsBar->Create(this, unit, kPainterToolsBarId) ||
        !(*m_toolsBar)->LoadToolBar(g_hAppModule, IDS_PAINTER_TOOLS_TOOLBAR, 0))
        return FALSE;
    m_mainBar->SentMessagesTo(this);
    m_toolsBar->SentMessagesTo(this);
    m_brushBar = std::make_unique<GPainterBrushBar>();
    if (!m_brushBar->CreateFor(this))
        return FALSE;
    m_drawArea = std::make_unique<GPainterDrawArea>();
    if (!m_drawArea->Create(unit, this, kPainterDrawAreaId))
        return FALSE;
    m_colorFilter = std::make_unique<GPainterColorFilterDialog>();
    m_effectsDialog = std::make_unique<GPainterEffectsDialog>();
    m_brushTune = std::make_unique<GPainterBrushTuneDialog>();
    m_options = std::make_unique<GPainterOptionsDialog>();
    m_merging = std::make_unique<GPainterMergingDialog>();
    m_priorities = std::make_unique<GLandPrioritiesDialog>();
    const std::array<GPainterToolDialog*, 6> made{m_colorFilter.get(), m_effectsDialog.get(),
                                                  m_brushTune.get(),   m_options.get(),
                                                  m_merging.get(),     m_priorities.get()};
    for (GPainterToolDialog* dialog : made)
        if (!dialog->CreateFor(this))
            return FALSE;
    CRect client;
    GetClientRect(&client);
    // A WM_SIZE that arrived during CWnd::Create found no bars and layoutChildren returned without
    // effect, so the first real layout is made here, after every child exists.
    layoutChildren(client.Width(), client.Height());
    return TRUE;
}

ZMatrix* GLandscapePainter::getLandscape() const
{
    return m_landscape.get();
}

LandscapePictureProfileNew* GLandscapePainter::getProfile() const
{
    return m_profile.get();
}

std::vector<LandscapePictureProfileNew*> GLandscapePainter::getProfileCollection() const
{
    // Entries whose layer no longer exists read as null and are left out, so the result can be
    // shorter than m_profiles. The pointers are plain ones, good for immediate use only.
    std::vector<LandscapePictureProfileNew*> out;
    for (const auto& p : m_profiles)
        if (p.get())
            out.push_back(p.get());
    return out;
}

CRect GLandscapePainter::LayerRect(const LandscapePictureProfileNew& layer)
{
    const GRect p = layer.getPosition();
    return CRect(p.x, p.y, p.x + p.w, p.y + p.h);
}

LandscapePictureProfileNew* GLandscapePainter::getProfileByPos(int x, int y) const
{
    // Where layers overlap, the first in the collection wins. PtInRect takes the left and top
    // edges but not the right and bottom ones: a layer at x = 10 with width 20 is hit from 10 to
    // 29.
    for (LandscapePictureProfileNew* layer : getProfileCollection())
        if (LayerRect(*layer).PtInRect(CPoint(x, y)))
            return layer;
    return nullptr;
}

void GLandscapePainter::setLandscape(ZMatrix* landscape, bool zoom)
{
    // A pointer whose terrain has died also reads as null. The second test keeps a call with null
    // from returning here in that case, because the old layers and controls still have to be
    // cleared.
    if (landscape == m_landscape.get() && !m_landscape.expired())
        return;
    m_landscape = landscape;
    if (!landscape)
        m_landscape.reset();
    m_profiles.clear();
    // With no current layer, collectProfiles below picks the last layer of the new terrain, and
    // setProfile sees it as a change and rebuilds the skin.
    m_profile.reset();
    if (landscape)
    {
        {
            PainterLongWork work;
            // The skin update would otherwise come back through TerrainChanged and calculate the
            // heights for a state that collectProfiles is about to replace.
            NotifySilencer silent(m_notify);
            landscape->update_skin();
        }
        collectProfiles();
        if (getProfileCollection().empty() && m_visible)
        {
            GString question;
            question.loadString(g_hAppModule, IDS_PAINTER_NO_LAYER);
            // The offered layer covers the whole map. With no layer found, calculateLandHeights
            // has normally just sized that map to kCanvasSide each way.
            if (MsgBox::message_box(question.c_str(), 0x302) == 6)
                createNewGreyscale(
                    CRect(0, 0, int(m_landGreyscale.getCols()), int(m_landGreyscale.getRows())));
        }
        if (zoom)
            zoomExtents();
    }
    else
        calculateLandHeights();
    updateProfileControls();
    if (m_priorities)
        m_priorities->setLandscape(m_landscape.get());
    updateCanvas();
}

// Reads the layers anew from the terrain's post-process modifiers and keeps the current one if it
// is still among them, else takes the last. With layers A, B, C and B current, removing B selects
// C; with none left setProfile gets null. Modifiers of other classes are skipped.
void GLandscapePainter::collectProfiles()
{
    LandscapePictureProfileNew* current = m_profile.get();
    m_profiles.clear();
    LandscapePictureProfileNew* keep = nullptr;
    if (ZMatrix* landscape = m_landscape.get())
    {
        TGSortedVector<TMeshModifierBehaviour> modifiers;
        MeshModifierBehaviour::get_post_process_modifiers(landscape, modifiers);
        for (long i = 0; i < modifiers.count(); ++i)
            if (auto* layer = g_cast<LandscapePictureProfileNew>(modifiers.at(i).get()))
            {
                m_profiles.emplace_back(layer);
                if (layer == current)
                    keep = layer;
            }
        if (!keep && !m_profiles.empty())
            keep = m_profiles.back().get();
    }
    setProfile(keep);
}

// Makes a layer current, or none when given null. It is also the general refresh: for the layer
// that is already current it still rereads the extremes and heights and updates everything, and
// leaves out only the skin rebuild.
void GLandscapePainter::setProfile(LandscapePictureProfileNew* layer)
{
    if (layer)
    {
        GreyscaleMap& map = layer->getGreyscaleMap();
        map.findMinMaxColors();
        m_greyMin = map.getMinColor();
        m_greyMax = map.getMaxColor();
        ZMatrix* landscape = m_landscape.get();
        // Commands reach this method through updateByCommand, so rebuilding only on a change of
        // layer spares a full rebuild after each of them.
        if (layer != m_profile.get() && landscape)
        {
            // Set before the rebuild, because long work can repaint the painter on the way and
            // getProfile must then already name the new layer.
            m_profile = layer;
            PainterLongWork work;
            NotifySilencer silent(m_notify);
            landscape->rebuild_skin();
        }
    }
    else
        m_greyMin = m_greyMax = 0;
    m_profile = layer;
    if (!layer)
        m_profile.reset();
    // Must follow both the new extremes and the rebuild: it adds m_greyMin and m_greyMax to the
    // base interval and reads the layer's saved heights.
    calculateLandHeights();
    updateProfileControls();
    updateDialogsAndControls();
    updateCanvas();
}

// Fills m_landGreyscale by sampling the height grid at the layer's resolution, and sets the base
// and summed intervals, the aspect and the heights palette on the way. Whenever it returns early,
// all of these keep their former values.
void GLandscapePainter::calculateLandHeights()
{
    ZMatrix* landscape = m_landscape.get();
    if (!landscape)
        return;
    const long nu = landscape->getRows(), nv = landscape->getCols();
    // Interpolation needs a neighbour in both directions, so a grid with fewer than two points a
    // side has no cell to sample.
    if (nu < 2 || nv < 2)
        return;
    LandscapePictureProfileNew* layer = m_profile.get();
    // With a current layer the heights come from what that layer saved, without one from the
    // terrain's own matrix. The size test after it keeps the loops, which run over the terrain's
    // dimensions, inside the source.
    const FMatrix& source = layer ? layer->getSavedHeights() : *static_cast<FMatrix*>(landscape);
    if (source.getRows() != nu || source.getCols() != nv)
        return;
    float lowest = source[0][0], highest = source[0][0];
    for (long i = 0; i < nu; ++i)
        for (long j = 0; j < nv; ++j)
        {
            lowest = std::min(lowest, source[i][j]);
            highest = std::max(highest, source[i][j]);
        }
    m_baseMin = lowest;
    m_baseMax = highest;
    const double xe =
        double(landscape->get_x(static_cast<unsigned short>(nu - 1))) - landscape->get_x(0);
    const double ye =
        double(landscape->get_y(static_cast<unsigned short>(nv - 1))) - landscape->get_y(0);
    m_aspect = ye != 0 ? float(xe / ye) : 1.0f;
    int columns = kCanvasSide, rows = kCanvasSide;
    if (layer)
    {
        const GPoint resolution = layer->getResolution();
        columns = resolution.x;
        rows = resolution.y;
    }
    m_landGreyscale.resize(rows, columns, false);
    // The extremes are added, not measured on the sum, so the interval is an outer bound: base
    // heights from -10 to 50 and a layer from 0 to 20 give -10 to 70, even if the highest places
    // do not coincide.
    m_sumMin = m_baseMin + m_greyMin;
    m_sumMax = m_baseMax + m_greyMax;
    // Column c runs along the terrain's x, row r against its y, as a layer
    // lies on the terrain: the bottom-left cell is grid point (0, 0).
    const double dx = landscape->get_dx(), dy = landscape->get_dy();
    for (long r = 0; r < rows; ++r)
    {
        // Row 0 is the top of the picture and has the largest y. With 4 rows over an extent of
        // 100, rows 0 to 3 sample y = 75, 50, 25 and 0, so the far edge itself is not sampled.
        const double y = double(rows - 1 - r) * ye / rows;
        const double fj = dy != 0 ? y / dy : 0;
        // Held to nv - 2 so that j + 1 is still a grid column, even where rounding puts the
        // position on the last one. The index i below is limited in the same way.
        const long j = std::clamp(long(fj), 0L, nv - 2);
        const double fy = fj - double(j);
        float* out = m_landGreyscale[r];
        for (long c = 0; c < columns; ++c)
        {
            const double x = double(c) * xe / columns;
            const double fi = dx != 0 ? x / dx : 0;
            const long i = std::clamp(long(fi), 0L, nu - 2);
            const double fx = fi - double(i);
            const double h00 = source[i][j], h10 = source[i + 1][j];
            const double h01 = source[i][j + 1], h11 = source[i + 1][j + 1];
            // Bilinear interpolation in the cell. Corners h00 = 0, h10 = 10, h01 = 20, h11 = 30 at
            // fx = fy = 0.5 give 0 + 5 + 10 + 0.25 * 0 = 15, their mean.
            out[c] = float(h00 + fx * (h10 - h00) + fy * (h01 - h00) +
                           fx * fy * (h11 - h01 - h10 + h00));
        }
    }
    m_landGreyscale.setColorRange(m_sumMin, m_sumMax, false);
    rebuildHeightsMapPalette();
}

// Gives each palette entry the colour of its height in the summed interval, so it has to run again
// whenever m_sumMin or m_sumMax changes.
void GLandscapePainter::rebuildHeightsMapPalette()
{
    const double lowest = m_sumMin, highest = m_sumMax;
    for (int k = 0; k < kPaletteSize; ++k)
    {
        const double h = lowest + double(k) * (highest - lowest) / kPaletteSize;
        double u;
        // Depths and heights are scaled separately so that height 0 stays at u = 0.5. From -100 to
        // 200, a height of -25 gives 0.75 * 0.5 = 0.375 and a height of 50 gives 1.25 * 0.5 =
        // 0.625. A negative h implies a negative lowest, so the division is by a nonzero number.
        if (h < 0)
            u = (lowest - h) / lowest * 0.5;
        else
            u = highest > 0 ? (1 + h / highest) * 0.5 : 0.5;
        // Written as a negation so that a NaN is caught too; such an entry keeps its former
        // colour.
        if (!(u >= 0 && u <= 1))
            continue;
        // The last segment is the starting choice because u = 1 lies below no end. That value
        // occurs when the interval is a single positive height.
        const HeightsSegment* segment = &kHeightsSegments[std::size(kHeightsSegments) - 1];
        for (const HeightsSegment& s : kHeightsSegments)
            if (u < s.end)
            {
                segment = &s;
                break;
            }
        // The place within the segment: u = 0.625 in the one from 0.5 to 2/3 gives 0.125 / 0.1667,
        // about 0.75.
        const double t = (u - segment->start) / (double(segment->end) - segment->start);
        m_heightsPalette[size_t(k)] = PainterMix(segment->from, segment->to, t);
    }
}

void GLandscapePainter::rebuildBrushPalette()
{
    const RGB_Color start = NamedColorOf(BrushPaletteStart);
    const RGB_Color end = NamedColorOf(BrushPaletteEnd);
    for (int i = 0; i < kPaletteSize; ++i)
        m_brushPalette[size_t(i)] = PainterMix(start, end, double(i) / 255.0);
}

// Falls back to the built-in default when there is no selector yet or it has no such item. The
// argument also indexes kNamedColorDefaults, so that table must keep the order of the NamedColor
// values.
RGB_Color GLandscapePainter::NamedColorOf(NamedColor which)
{
    const RGB_Color& dflt = kNamedColorDefaults[which];
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return dflt;
    NamedColorItem* item = selector->get_named_color_index(kNamedColors, which);
    return item ? selector->get_named_color(item, dflt) : dflt;
}

void GLandscapePainter::setColorScheme(int scheme)
{
    m_colorScheme = scheme;
    // A scheme outside this range keeps the two colours as they are, which is why the overload
    // with two colours stores them before it calls this one with UserScheme.
    if (scheme >= GreyScheme && scheme <= BlueScheme)
    {
        m_lowColor = RGB_Color(0, 0, 0);
        m_highColor = kSchemeHigh[scheme];
    }
    for (int i = 0; i < kPaletteSize; ++i)
        m_schemePalette[size_t(i)] = getColorFromScheme(float(i), 0.0f, 255.0f);
    updateDialogsAndControls();
    updateCanvas();
}

void GLandscapePainter::setColorScheme(RGB_Color low, RGB_Color high)
{
    m_lowColor = low;
    m_highColor = high;
    setColorScheme(UserScheme);
}

void GLandscapePainter::setColorShift(float shift)
{
    m_colorShift = shift;
    updateCanvas();
}

RGB_Color GLandscapePainter::getColorFromScheme(float value, float low, float high) const
{
    double t;
    // An empty interval would divide by zero, so it acts as a step: a value above it takes the
    // high end, any other the low end.
    if (high == low)
        t = value > low ? 1 : 0;
    else
        t = std::clamp((double(value) - low) / (double(high) - low), 0.0, 1.0);
    // The shift rotates the ramp, and what falls below 0 comes in again from the top: with a shift
    // of 0.25, t = 0.1 becomes -0.15 and then 0.85. One addition is enough for shifts from 0 to 1.
    t -= m_colorShift;
    if (t < 0)
        t += 1;
    return PainterMix(m_lowColor, m_highColor, t);
}

RGB_Color GLandscapePainter::getColorFromScheme(float height) const
{
    double t;
    if (m_sumMax == m_sumMin)
        t = height > m_sumMin ? 1 : 0;
    else
        t = std::clamp((double(height) - m_sumMin) / (double(m_sumMax) - m_sumMin), 0.0, 1.0);
    // Since t is within 0..1 the index is within 0..255. In an interval from 0 to 100 a height of
    // 50 gives 127.5 and so entry 127.
    return m_schemePalette[size_t(int(255 * t))];
}

void GLandscapePainter::getGreyHeightInterval(float* minimum, float* maximum) const
{
    *minimum = m_greyMin;
    *maximum = m_greyMax;
}

void GLandscapePainter::setGreyHeightInterval(float minimum, float maximum)
{
    // Only the pair is stored. The summed interval takes it in at the next calculateLandHeights,
    // and setProfile replaces it with the layer's own extremes.
    m_greyMin = minimum;
    m_greyMax = maximum;
}

void GLandscapePainter::getBaseHeightInterval(float* minimum, float* maximum) const
{
    *minimum = m_baseMin;
    *maximum = m_baseMax;
}

void GLandscapePainter::setBaseHeightInterval(float minimum, float maximum)
{
    m_baseMin = minimum;
    m_baseMax = maximum;
}

void GLandscapePainter::getSumHeightInterval(float* minimum, float* maximum) const
{
    *minimum = m_sumMin;
    *maximum = m_sumMax;
}

bool GLandscapePainter::isTabletPresent() const
{
    return m_drawArea && m_drawArea->isTabletPresent();
}

void GLandscapePainter::appendAndSelect(LandscapePictureProfileNew* layer)
{
    ZMatrix* landscape = m_landscape.get();
    // The command may destroy the layer while it runs, so the raw pointer must not be touched
    // afterwards until this guard has shown that the layer still exists.
    TGPointer<LandscapePictureProfileNew> guard(layer);
    AddRemoveGreyscale(layer, true);
    // A refused add leaves the layer to its command, which destroys it.
    if (!guard.get() || guard->get_owner() != landscape)
        return;
    // The refresh after the command may already have collected the new layer through
    // updateByCommand; the test prevents a second entry.
    if (std::none_of(m_profiles.begin(), m_profiles.end(),
                     [layer](const auto& p) { return p.get() == layer; }))
        m_profiles.emplace_back(layer);
    setProfile(layer);
    updateProfileControls();
    PainterContextManager::Get()->activate_context(kSelectionContext);
}

void GLandscapePainter::createNewGreyscale(const CRect& rect)
{
    if (!m_landscape.get())
        return;
    auto* layer = new LandscapePictureProfileNew;
    // The new layer takes the cell counts of the map now shown: the current layer's resolution, or
    // kCanvasSide each way when the terrain was last sampled without one.
    layer->setResolution(
        GPoint(int32_t(m_landGreyscale.getCols()), int32_t(m_landGreyscale.getRows())));
    layer->setPosition(GRect(rect.left, rect.top, rect.Width(), rect.Height()));
    appendAndSelect(layer);
}

void GLandscapePainter::duplicateGreyscale()
{
    LandscapePictureProfileNew* current = m_profile.get();
    if (!m_landscape.get() || !current)
        return;
    auto* copy = new LandscapePictureProfileNew;
    copy->copyLayerState(*current);
    appendAndSelect(copy);
}

void GLandscapePainter::deleteGreyscale()
{
    LandscapePictureProfileNew* current = m_profile.get();
    if (!m_landscape.get() || !current)
        return;
    AddRemoveGreyscale(current, false);
    // The pointer serves only for comparing addresses here, so it does not matter whether the
    // command left the layer alive. Entries that have become null go as well.
    std::erase_if(m_profiles, [current](const auto& p) { return !p.get() || p.get() == current; });
    PainterContextManager::Get()->activate_context(kSelectionContext);
    // Cleared so that setProfile takes the first remaining layer as a new one and rebuilds the
    // skin without the deleted layer, even if a refresh had already selected it.
    m_profile.reset();
    setProfile(m_profiles.empty() ? nullptr : m_profiles.front().get());
    updateProfileControls();
}

void GLandscapePainter::AddRemoveGreyscale(LandscapePictureProfileNew* layer, bool add)
{
    ZMatrix* landscape = m_landscape.get();
    if (!landscape || !layer)
        return;
    // Adding and removing share one command class, told apart by the flag. The command is handed
    // over to Run and must not be used after it.
    auto* command = new AddRemoveBehaviourCommand(add);
    command->set_object(landscape);
    command->set_property(layer);
    AbstractCommand::Run(command);
}

void GLandscapePainter::updateByCommand(unsigned long mask, AbstractCommand* command)
{
    // A terrain gone from the scene leaves the painter without landscape.
    if (m_landscape.expired() || (!m_landscape.get() && !m_profiles.empty()))
    {
        m_landscape.reset();
        m_profiles.clear();
        m_profile.reset();
        m_greyMin = m_greyMax = 0;
        updateProfileControls();
        updateCanvas();
        return;
    }
    // A null command, as OnShowWindow passes it, asks for a full update whatever the mask says.
    if (m_visible && GetSafeHwnd() && ((mask & 0x1000) || !command))
        AbstractCtrlOwner::UpdateByName(GString(kLandscapeOwner), false);
    // Runs for each command, as this is what brings changed pixels, added or removed layers and
    // their undo into the intervals, the height map and the canvas.
    collectProfiles();
    // While the window is hidden updateCanvas returns at once, so the draw area is told here that
    // its picture is out of date.
    if (m_drawArea && m_drawArea->GetSafeHwnd() && !IsWindowVisible())
        m_drawArea->InvalidateCanvasFull();
}

void GLandscapePainter::updateProfileControls()
{
    AbstractCtrlOwner::UpdateByName(GString(kProfileOwner), false);
}

void GLandscapePainter::updateCanvas()
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !m_drawArea || !m_drawArea->GetSafeHwnd())
        return;
    m_drawArea->InvalidateCanvasFull();
    m_drawArea->Invalidate(FALSE);
}

void GLandscapePainter::updateDialogsAndControls()
{
    const std::array<GPainterToolDialog*, 5> refreshed{m_brushBar.get(), m_options.get(),
                                                       m_merging.get(), m_effectsDialog.get(),
                                                       m_colorFilter.get()};
    // Dialogs that are not shown are passed over; the methods that open them call updateDialog at
    // that moment, so they catch up then.
    for (GPainterToolDialog* dialog : refreshed)
        if (dialog && dialog->isShown())
            dialog->updateDialog();
    if (m_priorities && m_priorities->isShown())
        m_priorities->setLandscape(m_landscape.get());
}

// All six dialogs or six null pointers, so a caller need test only the first. The order matters
// too: m_dialogsShown is kept by index in this array.
std::array<GPainterToolDialog*, 6> GLandscapePainter::toolDialogs() const
{
    std::array<GPainterToolDialog*, 6> all{m_colorFilter.get(), m_effectsDialog.get(),
                                           m_merging.get(),     m_brushTune.get(),
                                           m_options.get(),     m_priorities.get()};
    for (GPainterToolDialog* dialog : all)
        if (!dialog || !dialog->GetSafeHwnd())
            return {};
    return all;
}

namespace
{
/// Shows a dialog that exists over the painter; whether it does.
bool ShowPainterDialog(GPainterToolDialog* dialog, CWnd& painter)
{
    if (!dialog || !dialog->GetSafeHwnd())
        return false;
    dialog->showOver(painter);
    return true;
}
} // namespace

void GLandscapePainter::showColorFiler()
{
    if (ShowPainterDialog(m_colorFilter.get(), *this))
        m_colorFilter->updateDialog();
}

void GLandscapePainter::showEffects()
{
    if (ShowPainterDialog(m_effectsDialog.get(), *this))
        m_effectsDialog->updateDialog();
}

void GLandscapePainter::showMerging()
{
    if (ShowPainterDialog(m_merging.get(), *this))
        m_merging->updateDialog();
}

void GLandscapePainter::showOptions()
{
    if (ShowPainterDialog(m_options.get(), *this))
        m_options->updateDialog();
}

void GLandscapePainter::showPriorities()
{
    if (!m_priorities)
        return;
    // Set before showing, because updateDialogsAndControls does not keep the list up to date while
    // the dialog is hidden.
    m_priorities->setLandscape(m_landscape.get());
    ShowPainterDialog(m_priorities.get(), *this);
}

void GLandscapePainter::showBrushTune()
{
    if (ShowPainterDialog(m_brushTune.get(), *this))
        m_brushTune->updateDialog();
}

void GLandscapePainter::OnBrushButton()
{
    showBrushTune();
}

void GLandscapePainter::OnActionCommand(UINT id)
{
    PropertiesEditor::PreProcessContext(id);
    PainterContextManager::Get()->ProcessCommand(id);
    if (m_drawArea)
    {
        m_drawArea->InvalidateCanvasFull();
        if (m_drawArea->GetSafeHwnd())
            m_drawArea->Invalidate(FALSE);
    }
}

void GLandscapePainter::OnUpdateActionCommand(CCmdUI* ui)
{
    PainterContextManager::Get()->UpdateCommand(ui);
}

void GLandscapePainter::zoomExtents()
{
    if (!m_drawArea || !m_drawArea->GetSafeHwnd())
        return;
    m_drawArea->InvalidateCanvasFull();
    m_drawArea->zoomExtents(m_aspect);
}

void GLandscapePainter::TerrainChanged(GCallBackReason reason, void* info, void* data)
{
    auto* painter = static_cast<GLandscapePainter*>(data);
    ZMatrix* terrain = info ? *static_cast<ZMatrix**>(info) : nullptr;
    // Rebuilds of other terrains and the painter's own silenced ones are ignored. What follows
    // only recalculates and redraws and does not rebuild the skin, so the callback cannot set
    // itself off again.
    if (reason != ZMatrix::skin_rebuilt || !painter->m_notify || !terrain ||
        terrain != painter->m_landscape.get())
        return;
    painter->calculateLandHeights();
    painter->updateCanvas();
}

// ---------------------------------------------------------------- the window

void GLandscapePainter::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    // Must precede updateByCommand, which reads m_visible to decide whether to refresh the
    // landscape's controls.
    m_visible = show != FALSE;
    if (m_visible)
    {
        // Terrain changes are not reported while the painter is hidden, so everything is read anew
        // on showing.
        updateByCommand(0, nullptr);
        PainterContextManager::Get()->activate_context(kSelectionContext);
        if (!m_callbackRegistered)
            m_callbackRegistered =
                ZMatrix::RegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
    }
    else if (m_callbackRegistered)
    {
        ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
        m_callbackRegistered = false;
    }
    // The dialogs hide with the painter and those that showed come back
    // with it.
    const std::array<GPainterToolDialog*, 6> dialogs = toolDialogs();
    if (!dialogs[0])
        return;
    for (size_t i = 0; i < dialogs.size(); ++i)
    {
        // Noted before the dialog is hidden in the next step; afterwards isShown could no longer
        // tell which ones to bring back.
        if (!m_visible)
            m_dialogsShown[i] = dialogs[i]->isShown();
        dialogs[i]->ShowWindow(m_visible && m_dialogsShown[i] ? SW_SHOW : SW_HIDE);
    }
}

void GLandscapePainter::OnDestroy()
{
    // A window destroyed while shown is hidden no more.
    m_visible = false;
    // Done before the children go, so that no terrain change is reported to a painter that is
    // being taken apart.
    if (m_callbackRegistered)
        ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
    m_callbackRegistered = false;
    CWnd::OnDestroy();
    // The painter object lives on after its window. The null pointers left by these resets are
    // what the other methods test, and Create can fill them again.
    m_priorities.reset();
    m_merging.reset();
    m_options.reset();
    m_brushTune.reset();
    m_effectsDialog.reset();
    m_colorFilter.reset();
    m_brushBar.reset();
    m_drawArea.reset();
    m_toolsBar.reset();
    m_mainBar.reset();
}

void GLandscapePainter::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CWnd::OnGetMinMaxInfo(info);
    if (!m_mainBar || !m_mainBar->GetSafeHwnd() || !m_toolsBar || !m_brushBar)
        return;
    // The least width is the frame plus the larger of the main bar in one row and the tools bar
    // with the brush bar's minimum. Buttons of 900 in all, bars of 200 and 300 and a frame of 16
    // give 900 + 16 = 916.
    int row = 0;
    const int count = m_mainBar->GetButtonCount();
    for (int i = 0; i < count; ++i)
    {
        CRect item;
        if (m_mainBar->GetItemRect(i, &item))
            row += item.Width();
    }
    CRect tools, window, client;
    m_toolsBar->GetRectForAllBars(tools);
    GetWindowRect(&window);
    GetClientRect(&client);
    info->ptMinTrackSize.x =
        window.Width() - client.Width() + std::max(row, tools.Width() + m_brushBar->leastWidth());
}

void GLandscapePainter::layoutChildren(int cx, int cy)
{
    if (!m_mainBar || !m_mainBar->GetSafeHwnd() || !m_toolsBar || !m_drawArea)
        return;
    CRect main, tools;
    // Its rows as they wrap at the window's width.
    m_mainBar->MoveWindow(0, 0, std::max(cx, 1), 1, FALSE);
    m_mainBar->GetRectForAllBars(main);
    m_toolsBar->GetRectForAllBars(tools);
    const int mainHeight = main.Height(), toolsHeight = tools.Height();
    m_mainBar->MoveWindow(0, 0, std::max(main.Width(), cx), mainHeight);
    m_toolsBar->MoveWindow(0, cy - toolsHeight, tools.Width(), toolsHeight);
    if (m_brushBar && m_brushBar->GetSafeHwnd())
        m_brushBar->MoveWindow(tools.Width(), cy - toolsHeight, std::max(0, cx - tools.Width()),
                               toolsHeight);
    // The draw area gets what the bars and the strip leave. With cy = 600, a main bar of 30 and a
    // tools bar of 24 it starts at 32 and is 544 high; in a window too low for that its height is
    // 0.
    const int top = mainHeight + kPainterStrip;
    m_drawArea->MoveWindow(0, top, cx, std::max(0, cy - toolsHeight - top));
    m_drawArea->Invalidate(FALSE);
}

void GLandscapePainter::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    layoutChildren(cx, cy);
}

void GLandscapePainter::OnPaint()
{
    // Constructed before the early return, because CPaintDC validates the invalid region; without
    // it Windows would send WM_PAINT again and again.
    CPaintDC dc(this);
    if (!m_mainBar || !m_mainBar->GetSafeHwnd())
        return;
    CRect main;
    m_mainBar->GetWindowRect(&main);
    ScreenToClient(&main);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(CRect(client.left, main.bottom, client.right, main.bottom + kPainterStrip),
                     ::GetSysColor(COLOR_BTNFACE));
}

void GLandscapePainter::OnLButtonDown(UINT flags, CPoint point)
{
    CRect client, main;
    GetClientRect(&client);
    if (m_mainBar && m_mainBar->GetSafeHwnd())
    {
        m_mainBar->GetWindowRect(&main);
        // Dragging makes sense only while part of the bar is cut off. The capture keeps the moves
        // coming once the pointer leaves the narrow strip.
        if (main.Width() > client.Width())
        {
            m_stripDragging = true;
            m_lastMouse = point;
            SetCapture();
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

void GLandscapePainter::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_stripDragging)
    {
        m_stripDragging = false;
        ReleaseCapture();
    }
    CWnd::OnLButtonUp(flags, point);
}

void GLandscapePainter::OnMouseMove(UINT flags, CPoint point)
{
    if (m_stripDragging && m_mainBar && m_mainBar->GetSafeHwnd())
    {
        CRect client, main;
        GetClientRect(&client);
        m_mainBar->GetWindowRect(&main);
        ScreenToClient(&main);
        int left = main.left + (point.x - m_lastMouse.x);
        // Keeps both ends of the bar from coming inside the window: a bar of 1000 in a client area
        // of 800 can move between -200 and 0. The bounds are in order only for a bar wider than
        // the window, which OnLButtonDown required.
        left = std::clamp(left, client.right - main.Width(), client.left);
        m_mainBar->MoveWindow(left, main.top, main.Width(), main.Height());
    }
    // Stored on every move, dragging or not, since OnSetCursor uses it to tell whether the pointer
    // is in the strip.
    m_lastMouse = point;
    CWnd::OnMouseMove(flags, point);
}

BOOL GLandscapePainter::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // WM_MOUSEWHEEL carries screen coordinates, so the point is passed on to the draw area
    // unconverted.
    if (m_drawArea && m_drawArea->GetSafeHwnd())
        return BOOL(m_drawArea->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, delta),
                                            MAKELPARAM(point.x, point.y)));
    return FALSE;
}

BOOL GLandscapePainter::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Children and the window's frame keep their own cursors; only the painter's bare client area
    // is handled below.
    if (wnd != this || hitTest != HTCLIENT)
        return CWnd::OnSetCursor(wnd, hitTest, message);
    CRect client, main;
    GetClientRect(&client);
    bool wide = false, inStrip = false;
    if (m_mainBar && m_mainBar->GetSafeHwnd())
    {
        m_mainBar->GetWindowRect(&main);
        ScreenToClient(&main);
        wide = main.Width() > client.Width();
        inStrip = m_lastMouse.y >= main.bottom && m_lastMouse.y < main.bottom + kPainterStrip;
    }
    const GCursor& cursor = m_stripDragging     ? PainterCursors::ShiftDrag()
                            : (wide && inStrip) ? PainterCursors::Shift()
                                                : PainterCursors::Select();
    ::SetCursor(HCURSOR(HICON(cursor)));
    return TRUE;
}

PainterLongWork::PainterLongWork()
{
    // Registered only when this object's wait is shown. The destructor asks the same question, so
    // m_wait.shown() must not change in between or the two calls would no longer match.
    if (m_wait.shown())
        RenderingProgress::RegisterCallback(GAnyReason, &RepaintPainterOnProgress, nullptr);
}

PainterLongWork::~PainterLongWork()
{
    if (m_wait.shown())
        RenderingProgress::UnRegisterCallback(GAnyReason, &RepaintPainterOnProgress, nullptr);
}
