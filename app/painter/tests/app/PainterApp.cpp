// The landscape painter in its container on a screen of its own: a 129 ×
// 129 terrain (a hill above a sea) with one layer over part of the canvas,
// drawn in the heights-map palette. Run with "stroke", the circle brush is
// first dragged across the layer by mouse messages to the draw area and the
// pointer rests at the stroke's end. Once shown it says where the painter,
// its canvas and the layer lie ("PAINTER", "CANVAS", "LAYER": left top right
// bottom on the screen), after a stroke where it ran ("STROKE", from the
// first to the last point) and the brush's side in pixels ("BRUSH"), then
// "READY", "VIEW ..." and "SHOWN"; "close" ends the program. Run with
// "effects", the layer holds stripes and the effects dialog shows beside
// the painter with Blur chosen at 25 % ("EFFECTS" and "PREVIEW": where the
// dialog and its preview lie). Run with "brush", the brush properties
// dialog shows there instead ("BRUSHDIALOG" and "BRUSHVIEW"), its library
// over the brush's shapes with the pictures of the folder named after
// "brush" ("LIBRARY": where it lies, then its columns, cell size, shape
// count and selected index). Run with "choosers", the hill and a second
// terrain, "Island", lie in a scene and the hill has two layers: it says
// the main tool bar's choosers ("CHOOSER": left top right bottom, the
// selected text and the items) and the brush bar's preview ("BARBRUSH"),
// colour scale ("BARSCALE") and the scale's gradient ("BARGRADIENT"). Run
// with "priorities", the hill's three layers, the second switched off, show
// in the priorities dialog: it says the dialog ("PRIORITIES") and each
// row's check box ("ROW": its rectangle, 1 when checked). Run with
// "escape", the six floating dialogs show beside one another, each said as
// "DIALOG <template id> l t r b" (its window), the brush bar as "BAR l t r
// b"; "shown" answers, once the input that came before it is handled,
// "VISIBLE" with 0 or 1 for each dialog in that order, "bar" and the
// bar's, "steps" and the undo steps.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/editor/tests/app/NamesTables.h"
#include "app/painter/LandPriorities.h"
#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterContexts.h"
#include "app/painter/PainterDialogs.h"
#include "app/painter/PainterDrawArea.h"
#include "app/painter/PainterEffects.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool gStroke = false;
bool gEffects = false;
bool gBrushDialog = false;
/// The folder of pictures the brush collects in "brush"; none when empty.
const char* gBrushFolder = "";
bool gChoosers = false;
bool gPriorities = false;
bool gEscape = false;

/// The floating dialogs of "escape", in the order they are said.
std::vector<GPainterToolDialog*> EscapeDialogs(GLandscapePainter& painter)
{
    return {painter.getEffectsDialog(),   painter.getMergingDialog(),
            painter.getOptionsDialog(),   painter.getColorFilterDialog(),
            painter.getBrushTuneDialog(), painter.getPrioritiesDialog()};
}

/// "shown" of "escape": answered from a timer, which comes only once the
/// input that was waiting is handled.
class EscapeCommands : public CWnd
{
public:
    static constexpr UINT kShown = WM_APP + 1;
    static constexpr UINT_PTR kTimer = 1;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kShown)
        {
            // The display's input first, then this.
            mrvtest::PresentBeforeAnswering();
            SetTimer(kTimer, 1, nullptr);
            return 0;
        }
        if (message == WM_TIMER && wParam == kTimer)
        {
            KillTimer(kTimer);
            GLandscapePainter& painter = *GLandscapePainter::getPainter();
            std::string line = "VISIBLE";
            for (GPainterToolDialog* d : EscapeDialogs(painter))
                line += d && d->isShown() ? " 1" : " 0";
            GPainterBrushBar* bar = painter.getBrushBar();
            line += std::string(" bar ") + (bar && bar->isShown() ? "1" : "0");
            UndoBuffer* undo = UndoBuffer::Get();
            line += " steps " + std::to_string(undo ? undo->getCount() : -1);
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
EscapeCommands gEscapeCommands;

unsigned ReadEscapeCommands(void* main_window)
{
    char line[512];
    while (std::fgets(line, sizeof line, stdin))
    {
        if (std::strncmp(line, "shown", 5) == 0)
            ::PostMessageA(gEscapeCommands.m_hWnd, EscapeCommands::kShown, 0, 0);
        else if (std::strncmp(line, "close", 5) == 0)
        {
            ::PostMessageA(static_cast<HWND>(main_window), WM_CLOSE, 0, 0);
            return 0;
        }
    }
    return 1;
}

void SayWherePainterLies(const char* name, HWND window, const RECT& inside)
{
    POINT a{inside.left, inside.top}, b{inside.right, inside.bottom};
    ClientToScreen(window, &a);
    ClientToScreen(window, &b);
    std::printf("%s %ld %ld %ld %ld\n", name, long(a.x), long(a.y), long(b.x), long(b.y));
}

class PainterApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        m_contexts.Init();
        PainterContextManager::Get()->Init();
        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "Painter", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 760, 620)))
            return FALSE;
        m_pMainWnd = main;
        GLandscapePainter& painter = *GLandscapePainter::getPainter();
        painter.Init();
        if (*gBrushFolder)
            painter.getBrush()->collect_shapes(gBrushFolder);
        if (!m_container.Create(IDD_CONTAINER_LANDSCAPE_PAINTER, nullptr, &painter, main))
            return FALSE;
        m_container.SetWindowPos(nullptr, 20, 20, 700, 560, SWP_NOZORDER);

        // A hill of 60 above a sea 20 deep; the terrain keeps these heights.
        m_terrain = new ZMatrix(7, 0, 0, 1, 1);
        m_terrain->set_option_rebuild_skin(0);
        for (int i = 0; i < 129; ++i)
            for (int j = 0; j < 129; ++j)
            {
                const double r2 = (i - 70) * (i - 70) + (j - 60) * (j - 60);
                (*m_terrain)[i][j] = float(80 * std::exp(-r2 / 1800.0) - 20);
            }
        painter.setShowAsHeightsMap(true);
        if (gChoosers || gPriorities)
            inScene();
        // Set while hidden, so no question for a first layer.
        painter.setLandscape(m_terrain, false);
        painter.createNewGreyscale(CRect(60, 120, 300, 330));
        if (gChoosers || gPriorities)
            painter.createNewGreyscale(CRect(200, 40, 420, 200));
        if (gPriorities)
        {
            painter.createNewGreyscale(CRect(300, 300, 480, 480));
            painter.getProfileCollection()[1]->set_enabled(false);
        }
        m_container.Activate(true);
        painter.zoomExtents();
        if (gChoosers)
            AbstractCtrlOwner::UpdateAll(false);
        if (gPriorities)
            painter.showPriorities();
        if (gEscape)
        {
            showEscapeDialogs(painter);
            gEscapeCommands.CreateEx(0, nullptr, "Commands", WS_POPUP, 0, 0, 1, 1, nullptr,
                                     nullptr);
            new GWinThread(&ReadEscapeCommands, main->m_hWnd);
            return TRUE;
        }
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    /// Until it has said where everything lies the program never waits
    /// for input in the base's idle step: the stroke and the canvas it
    /// leaves to draw post no message that would wake it.
    BOOL OnIdle(LONG count) override { return ScriptedWinApp::OnIdle(announced() ? count : 0); }
    bool shown() override
    {
        GLandscapePainter& painter = *GLandscapePainter::getPainter();
        GPainterDrawArea* area = painter.getDrawArea();
        if (!area || !painter.IsWindowVisible())
            return false;
        if (area->isCanvasDirty())
        {
            // The canvas is drawn again before anything is said: asked for
            // here, since no message may be on its way to draw it.
            area->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            askAgain();
            return false;
        }
        if (gStroke && !m_stroked)
        {
            stroke(painter, *area);
            askAgain();
            return false;
        }
        return true;
    }
    void announce() override
    {
        GLandscapePainter& painter = *GLandscapePainter::getPainter();
        GPainterDrawArea* area = painter.getDrawArea();
        RECT whole{};
        painter.GetClientRect(&whole);
        SayWherePainterLies("PAINTER", painter.m_hWnd, whole);
        const DrawAreaInfo& v = area->getInfo();
        SayWherePainterLies("CANVAS", area->m_hWnd,
                            RECT{v.left, v.top, v.left + v.width, v.top + v.height});
        const GRect p = painter.getProfile()->getPosition();
        CRect layer(p.x, p.y, p.x + p.w, p.y + p.h);
        area->convertRelativeToScreen(layer);
        SayWherePainterLies("LAYER", area->m_hWnd, layer);
        if (m_stroked)
        {
            // The pointer rests at the stroke's end, whatever the
            // screen's pointer said before: the brush's outline shows
            // there.
            area->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(m_to.x, m_to.y));
            area->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            SayWherePainterLies("STROKE", area->m_hWnd, RECT{m_from.x, m_from.y, m_to.x, m_to.y});
            CRect brush(0, 0, painter.getBrush()->getRealSize(), 0);
            area->convertRelativeToScreen(brush);
            std::printf("BRUSH %d\n", brush.Width());
        }
        if (gEffects)
            showBlur(painter);
        if (gBrushDialog)
            showBrushDialog(painter);
        if (gChoosers)
        {
            sayChoosers(painter);
            sayBrushBar(painter);
        }
        if (gPriorities)
            sayPriorities(painter);
        if (gEscape)
        {
            for (GPainterToolDialog* d : EscapeDialogs(painter))
            {
                const std::string name = "DIALOG " + std::to_string(d->getTemplateId());
                mrvtest::SayWindowRect(name.c_str(), d->m_hWnd);
            }
            mrvtest::SayWindowRect("BAR", painter.getBrushBar()->m_hWnd);
        }
        mrvtest::AnnounceView(m_pMainWnd->m_hWnd);
    }

    int ExitInstance() override
    {
        if (gEscapeCommands.m_hWnd)
            gEscapeCommands.DestroyWindow();
        GLandscapePainter::getPainter()->setLandscape(nullptr, false);
        if (m_container.m_hWnd)
            m_container.DestroyWindow();
        if (m_terrain)
        {
            m_terrain->shut_down();
            delete m_terrain;
        }
        if (m_island)
        {
            m_island->shut_down();
            delete m_island;
        }
        m_scene.reset();
        return ScriptedWinApp::ExitInstance();
    }

private:
    /// An "Elevation" stroke of the circle brush along the middle of the
    /// layer, from a tenth to nine tenths of its width, in mouse messages.
    void stroke(GLandscapePainter& painter, GPainterDrawArea& area)
    {
        m_stroked = true;
        GPainterBrush* brush = painter.getBrush();
        brush->setBrushShape(brush->getBrushCollection().front().get());
        brush->setSize(24);
        brush->setHardness(0.4);
        brush->setColor(30);
        PainterContextManager::Get()->activate_context("BrushPainterContext");
        const GRect p = painter.getProfile()->getPosition();
        CPoint from(p.x + p.w / 10, p.y + p.h / 2), to(p.x + p.w * 9 / 10, p.y + p.h / 2);
        area.convertRelativeToScreen(from);
        area.convertRelativeToScreen(to);
        m_from = from;
        m_to = to;
        area.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
        area.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        constexpr int kStrokeSteps = 12;
        for (int i = 1; i <= kStrokeSteps; ++i)
        {
            const int x = from.x + (to.x - from.x) * i / kStrokeSteps;
            area.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, from.y));
        }
        area.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }

    /// The six floating dialogs side by side, in rows from the painter's
    /// right and then below it, none over another.
    void showEscapeDialogs(GLandscapePainter& painter)
    {
        painter.showEffects();
        painter.showMerging();
        painter.showOptions();
        painter.showColorFiler();
        painter.showBrushTune();
        painter.showPriorities();
        // The painter small, at the corner, to leave room.
        m_container.SetWindowPos(nullptr, 0, 0, 480, 400, SWP_NOZORDER);
        CRect frame;
        m_container.GetWindowRect(&frame);
        const SIZE screen = MrvScreenSize();
        constexpr int kGap = 4;
        int x = frame.right + kGap, y = 0, rowHeight = 0;
        for (GPainterToolDialog* d : EscapeDialogs(painter))
        {
            CRect r;
            d->GetWindowRect(&r);
            if (x + r.Width() > screen.cx && rowHeight > 0)
            {
                y += rowHeight + kGap;
                rowHeight = 0;
                x = y < frame.bottom ? frame.right + kGap : 0;
            }
            d->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            x += r.Width() + kGap;
            rowHeight = std::max(rowHeight, int(r.Height()));
        }
    }

    /// A dialog of the painter at the painter's right, drawn at once.
    void placeBeside(CWnd& dialog)
    {
        CRect frame;
        m_container.GetWindowRect(&frame);
        dialog.SetWindowPos(nullptr, frame.right + 4, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    /// The brush properties dialog with a large soft brush.
    void showBrushDialog(GLandscapePainter& painter)
    {
        GPainterBrush* brush = painter.getBrush();
        brush->setBrushShape(brush->getBrushCollection().front().get());
        brush->setSize(60);
        brush->setHardness(0.3);
        painter.showBrushTune();
        GPainterBrushTuneDialog& dialog = *painter.getBrushTuneDialog();
        placeBeside(dialog);
        RECT whole{};
        dialog.GetClientRect(&whole);
        SayWherePainterLies("BRUSHDIALOG", dialog.m_hWnd, whole);
        CWnd* view = dialog.GetDlgItem(IDC_PTUNE_VIEW);
        view->GetClientRect(&whole);
        SayWherePainterLies("BRUSHVIEW", view->m_hWnd, whole);
        GBrushLibControl& library = dialog.getLibrary();
        library.GetClientRect(&whole);
        POINT from{whole.left, whole.top}, to{whole.right, whole.bottom};
        library.ClientToScreen(&from);
        library.ClientToScreen(&to);
        std::printf("LIBRARY %ld %ld %ld %ld %d %d %d %d\n", long(from.x), long(from.y), long(to.x),
                    long(to.y), library.getColumns(), library.getCellSize(),
                    int(brush->getBrushCollection().size()), library.getSelectedIndex());
    }

    /// Where the brush bar's preview and colour scale lie, drawn at once.
    static void sayBrushBar(GLandscapePainter& painter)
    {
        GPainterBrushBar* bar = painter.getBrushBar();
        if (!bar || !bar->GetSafeHwnd())
            return;
        bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT whole{};
        bar->getBrushView().GetClientRect(&whole);
        SayWherePainterLies("BARBRUSH", bar->getBrushView().m_hWnd, whole);
        GColorScaleControl& scale = bar->getColorScale();
        scale.GetClientRect(&whole);
        SayWherePainterLies("BARSCALE", scale.m_hWnd, whole);
        SayWherePainterLies("BARGRADIENT", scale.m_hWnd, scale.gradientRect());
    }

    /// Stripes 24 cells wide in the layer, and the effects dialog at the
    /// painter's right with Blur chosen, drawn before anything is said.
    void showBlur(GLandscapePainter& painter)
    {
        GreyscaleMap& map = painter.getProfile()->getGreyscaleMap();
        const float low = map.getMinColor(), high = map.getMaxColor();
        for (long r = 0; r < map.getRows(); ++r)
            for (long c = 0; c < map.getCols(); ++c)
                map[r][c] = (c / 24) % 2 ? high : low;
        painter.showEffects();
        GPainterEffectsDialog& dialog = *painter.getEffectsDialog();
        CListBox* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_PEFFECTS_LIST));
        for (int i = 0; i < list->GetCount(); ++i)
            if (dynamic_cast<BlurPainterEffect*>(
                    static_cast<AbstractPainterEffect*>(list->GetItemDataPtr(i))))
                list->SetCurSel(i);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PEFFECTS_LIST, LBN_SELCHANGE),
                           LPARAM(list->m_hWnd));
        CWnd* slider = dialog.GetDlgItem(IDC_PEFFECTS_STRENGTH);
        slider->SendMessage(TBM_SETPOS, TRUE, 25);
        dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 25), LPARAM(slider->m_hWnd));
        placeBeside(dialog);
        RECT whole{};
        dialog.GetClientRect(&whole);
        SayWherePainterLies("EFFECTS", dialog.m_hWnd, whole);
        CWnd* preview = dialog.GetDlgItem(IDC_PEFFECTS_PREVIEW);
        preview->GetClientRect(&whole);
        SayWherePainterLies("PREVIEW", preview->m_hWnd, whole);
    }

    /// The names of classes as the program reads them; the hill and the
    /// island in a scene of their own.
    void inScene()
    {
        mrvtest::LoadNamesTables(
            {unsigned(IDS_NAMES_TABLE), unsigned(IDS_NAMES_TABLE_PAINTER_EFFECTS)});
        m_scene = std::make_unique<G3D_Scene>();
        m_terrain->set_label("Hill");
        m_island = new ZMatrix(5, 0, 0, 1, 1);
        m_island->set_label("Island");
        m_scene->insert(m_island);
        m_scene->insert_after(m_terrain, m_island);
    }

    static void sayChoosers(GLandscapePainter& painter)
    {
        for (const char* name : {"PainterLandscapeCtrlOwner", "PainterProfileCtrlOwner"})
        {
            AbstractCtrlOwner* owner = AbstractCtrlOwner::GetByName(GString(name));
            for (int i = 0; owner && i < owner->getCtrlCount(); ++i)
            {
                auto* box = dynamic_cast<CComboBox*>(owner->getCtrl(i));
                if (!box || !painter.IsChild(box))
                    continue;
                CRect shown;
                box->GetWindowRect(&shown);
                CString selected;
                box->GetWindowText(selected);
                std::string items;
                for (int item = 0; item < box->GetCount(); ++item)
                {
                    CString text;
                    box->GetLBText(item, text);
                    items += std::string("|") + LPCSTR(text);
                }
                // The closed list's height: one row.
                CRect client;
                box->GetClientRect(&client);
                std::printf("CHOOSER %ld %ld %ld %ld %s%s\n", long(shown.left), long(shown.top),
                            long(shown.right), long(shown.top + client.Height()), LPCSTR(selected),
                            items.c_str());
            }
        }
    }

    static void sayPriorities(GLandscapePainter& painter)
    {
        GLandPrioritiesDialog* dialog = painter.getPrioritiesDialog();
        if (!dialog || !dialog->GetSafeHwnd())
            return;
        dialog->RedrawWindow(nullptr, nullptr,
                             RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        CRect shown;
        dialog->GetWindowRect(&shown);
        std::printf("PRIORITIES %ld %ld %ld %ld\n", long(shown.left), long(shown.top),
                    long(shown.right), long(shown.bottom));
        CListCtrl& list = dialog->priorities().list();
        for (int row = 0; row < list.GetItemCount(); ++row)
        {
            CRect icon;
            list.GetItemRect(row, &icon, LVIR_ICON);
            // The check box lies in the 16 pixels before the icon.
            CRect box(icon.left - 16, icon.top, icon.left, icon.bottom);
            list.ClientToScreen(&box);
            const bool checked =
                list.GetItemState(row, LVIS_STATEIMAGEMASK) == UINT(INDEXTOSTATEIMAGEMASK(2));
            std::printf("ROW %ld %ld %ld %ld %d\n", long(box.left), long(box.top), long(box.right),
                        long(box.bottom), checked ? 1 : 0);
        }
    }

    ContextManager m_contexts;
    std::unique_ptr<G3D_Scene> m_scene;
    GContainerDialog m_container;
    ZMatrix* m_terrain = nullptr;
    ZMatrix* m_island = nullptr;
    bool m_stroked = false;
    CPoint m_from, m_to;
};

PainterApp theApp;
} // namespace

int main(int argc, char** argv)
{
    gStroke = argc > 1 && std::strcmp(argv[1], "stroke") == 0;
    gEffects = argc > 1 && std::strcmp(argv[1], "effects") == 0;
    gBrushDialog = argc > 1 && std::strcmp(argv[1], "brush") == 0;
    if (gBrushDialog && argc > 2)
        gBrushFolder = argv[2];
    gChoosers = argc > 1 && std::strcmp(argv[1], "choosers") == 0;
    gPriorities = argc > 1 && std::strcmp(argv[1], "priorities") == 0;
    gEscape = argc > 1 && std::strcmp(argv[1], "escape") == 0;
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
