// "Select areas to save" run modally with a scripted user: every area
// listed and checked, the buttons that check and uncheck all, OK keeping
// copies of the checked areas in order, Cancel changing nothing.
#include "scene3d/areas/AreasToSaveDlg.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/terrain/SolutionParametersContents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs a script in place of a user. OnInitDialog posts a private message, and WindowProc calls the
// script when the modal loop delivers it, so the script sees a fully set up dialog. Deriving from
// the dialog also gives access to its list.
class ScriptedAreasDialog : public AreasToSaveDlg
{
public:
    using AreasToSaveDlg::AreasToSaveDlg;
    // Must be set before DoModal, because calling an empty std::function throws.
    std::function<void(ScriptedAreasDialog&)> user;

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < m_list.GetCount(); ++i)
        {
            CString text;
            m_list.GetText(i, text);
            lines.push_back(std::string(LPCSTR(text)) + (m_list.GetCheck(i) ? " [x]" : " [ ]"));
        }
        return lines;
    }
    /// A click in the box of line i.
    void Tick(int i)
    {
        // The click lands 8 pixels from the line's left edge and halfway down, inside the check
        // box. Button down and up are both sent, as a real click would do.
        RECT r{};
        m_list.GetItemRect(i, &r);
        const LPARAM at = MAKELPARAM(r.left + 8, (r.top + r.bottom) / 2);
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        m_list.SendMessage(WM_LBUTTONUP, 0, at);
    }

protected:
    BOOL OnInitDialog() override
    {
        // The base class runs first, since it fills the list that the script reads.
        BOOL r = AreasToSaveDlg::OnInitDialog();
        // Posted, not called, so the script starts only after this function has returned.
        PostMessage(WM_APP + 7);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 7)
        {
            user(*this);
            return 0;
        }
        return AreasToSaveDlg::WindowProc(message, wParam, lParam);
    }
};

/// Three named areas, the first covering the whole chart.
std::unique_ptr<AreaCollection> ThreeAreas()
{
    auto areas = std::make_unique<AreaCollection>();
    const char* names[] = {"Ground", "Forest", "Lake"};
    for (int i = 0; i < 3; ++i)
    {
        auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
        // Ground spans 0 to 1, Forest 0.1 to 0.6 and Lake 0.2 to 0.7. Only Ground fills the chart,
        // so it alone is listed with the suffix (full).
        const double lo = i == 0 ? 0 : 0.1 * i, hi = i == 0 ? 1 : 0.5 + 0.1 * i;
        for (const Vector2D& v :
             {Vector2D(lo, lo), Vector2D(hi, lo), Vector2D(hi, hi), Vector2D(lo, hi)})
            region->add_point_data(v);
        auto* area = new Area(new SolutionParametersContents, region);
        area->set_name(names[i]);
        areas->insert_area(area);
    }
    return areas;
}
} // namespace

TEST(AreasToSaveDlg, OkKeepsCopiesOfTheCheckedAreasInOrder)
{
    std::unique_ptr<AreaCollection> given = ThreeAreas();
    ScriptedAreasDialog dialog(nullptr, given.get());
    std::string caption;
    std::vector<std::string> shown, cleared, chosen;
    dialog.user = [&](ScriptedAreasDialog& d)
    {
        char text[64] = {};
        d.GetWindowText(text, sizeof text);
        caption = text;
        shown = d.Lines();
        // SendDlgItemMessage returns after the click has been handled, so the lines read next
        // already show its effect.
        d.SendDlgItemMessage(IDC_AREAS_UNSELECT_ALL, BM_CLICK, 0, 0);
        cleared = d.Lines();
        d.SendDlgItemMessage(IDC_AREAS_SELECT_ALL, BM_CLICK, 0, 0);
        // Unchecks Forest, the middle line, so the result shows that the order survives a gap.
        d.Tick(1);
        chosen = d.Lines();
        // Posted so that the script finishes before the dialog starts to close.
        d.PostMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "Select areas to save");
    EXPECT_EQ(shown, (std::vector<std::string>{"Ground (full) [x]", "Forest [x]", "Lake [x]"}));
    EXPECT_EQ(cleared, (std::vector<std::string>{"Ground (full) [ ]", "Forest [ ]", "Lake [ ]"}));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Ground (full) [x]", "Forest [ ]", "Lake [x]"}));

    // The given collection is emptied; the new one holds copies.
    EXPECT_EQ(given->getCount(), 0);
    // After OK this is a new collection that the caller must delete, hence the unique_ptr; after
    // Cancel it is the given one, which already has an owner.
    std::unique_ptr<AreaCollection> kept(dialog.get_areas_list());
    ASSERT_NE(kept.get(), given.get());
    ASSERT_EQ(kept->getCount(), 2);
    EXPECT_STREQ(kept->area_at(0)->get_own_name().c_str(), "Ground");
    EXPECT_STREQ(kept->area_at(1)->get_own_name().c_str(), "Lake");
    EXPECT_EQ(kept->area_at(1)->get_contents_count(), 1);
    EXPECT_EQ(kept->area_at(1)->get_region()->count(), 4);
}

TEST(AreasToSaveDlg, CancelChangesNothing)
{
    std::unique_ptr<AreaCollection> given = ThreeAreas();
    // The addresses are kept to prove that the very same areas remain, not equal copies.
    std::vector<Area*> before;
    for (long i = 0; i < given->getCount(); ++i)
        before.push_back(given->area_at(int(i)));
    ScriptedAreasDialog dialog(nullptr, given.get());
    dialog.user = [&](ScriptedAreasDialog& d)
    {
        // Unchecks everything first, so that Cancel has a choice to throw away.
        d.SendDlgItemMessage(IDC_AREAS_UNSELECT_ALL, BM_CLICK, 0, 0);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    };
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.get_areas_list(), given.get());
    ASSERT_EQ(given->getCount(), 3);
    for (long i = 0; i < given->getCount(); ++i)
        EXPECT_EQ(given->area_at(int(i)), before[size_t(i)]);
}
