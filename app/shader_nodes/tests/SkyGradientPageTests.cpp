// The sky-gradient page with a test handler over a sky of its own: the
// gradient, the depth and the horizon's angle go to the page and back; a
// depth outside 0 to 90 or an angle outside -50 to 50 is refused with the
// framework's prompt and leaves the sky as it was.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/SkyGradientEditor.h"

#include "image/ColorCollections.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

namespace
{
// The starting depth and angle lie inside their ranges and away from the limits. The tests expect
// them as the texts "30" and "-10" and as the values a refused entry must leave.
struct TestSky
{
    OrderedColorCollection gradient;
    int depth = 30;
    int angle = -10;
};

// Keeps only a reference to the sky, so the sky must outlive the handler. The fixture ensures this
// by declaring the sky first.
class TestSkyHandler : public GEditorHandler
{
public:
    explicit TestSkyHandler(TestSky& sky) : m_sky(sky) {}
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new CSkyGradientEditor(parent);
        if (!page->Create(g_hAppModule, IDD_SKY_GRADIENT, parent))
        {
            // A page whose window could not be created is deleted here, so the caller gets either
            // a usable page that it must delete or null.
            delete page;
            return nullptr;
        }
        page->gradient_view().setMaxN(CSkyGradientEditor::kSkyGradientStops);
        return page;
    }
    void set_data(PEPage& page) override
    {
        auto& sky = static_cast<CSkyGradientEditor&>(page);
        sky.setGradient(m_sky.gradient);
        sky.m_gradientDepth = m_sky.depth;
        sky.m_horizonAngle = m_sky.angle;
        // The base call comes last because it moves the page's members to the controls; called
        // earlier, it would show the old numbers.
        GEditorHandler::set_data(page);
    }
    int get_data(PEPage& page) override
    {
        // The base call comes first: it reads the controls and checks the ranges. When it returns
        // 0 the sky has not been touched, which is what the refused cases below count on.
        if (!GEditorHandler::get_data(page))
            return 0;
        auto& sky = static_cast<CSkyGradientEditor&>(page);
        sky.getGradient(m_sky.gradient);
        m_sky.depth = sky.m_gradientDepth;
        m_sky.angle = sky.m_horizonAngle;
        return 1;
    }

private:
    TestSky& m_sky;
};

struct SkyGradientPage : ::testing::Test
{
    SkyGradientPage()
    {
        sky.gradient.insert(new OrderedColor(RGB_Color(200, 220, 255), 0.0));
        sky.gradient.insert(new OrderedColor(RGB_Color(20, 40, 160), 1.0));
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                  nullptr, nullptr));
        page = static_cast<CSkyGradientEditor*>(handler.get_editor(&host));
        EXPECT_NE(page, nullptr);
        handler.set_data(*page);
    }
    ~SkyGradientPage() override
    {
        // The page is a child of the host window, so its window goes first, then the object, and
        // the host last.
        if (page)
            page->DestroyWindow();
        delete page;
        host.DestroyWindow();
    }
    CString Text(int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }

    // Members are built in this order: the application exists before any window, and the sky
    // before the handler that refers to it.
    CWinApp app;
    TestSky sky;
    TestSkyHandler handler{sky};
    CWnd host;
    CSkyGradientEditor* page = nullptr;
};
} // namespace

TEST_F(SkyGradientPage, ShowsTheSkysValuesAndGradient)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(Text(IDC_SKY_GRADIENT_DEPTH)), "30");
    EXPECT_EQ(std::string(Text(IDC_SKY_HORIZON_ANGLE)), "-10");
    OrderedColorCollection shown;
    page->getGradient(shown);
    EXPECT_TRUE(shown == sky.gradient);
    EXPECT_EQ(page->gradient_view().getMaxN(), 50);
}

TEST_F(SkyGradientPage, TheDepthTakesZeroToNinetyAndTheAngleMinusFiftyToFifty)
{
    ASSERT_NE(page, nullptr);
    // Both limits of each range are accepted and the next whole number beyond is refused. A
    // refused case has only one bad value, so the single prompt can be traced to it.
    const struct
    {
        const char* depth;
        const char* angle;
        bool accepted;
    } cases[] = {
        {"0", "-50", true}, {"90", "50", true},  {"91", "0", false},
        {"-1", "0", false}, {"45", "51", false}, {"45", "-51", false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::string(k.depth) + " " + k.angle);
        // Each case starts from 30 and -10 again, both in the sky and on the page, because an
        // accepted case has changed the sky and a refused one leaves its text in the controls.
        sky.depth = 30;
        sky.angle = -10;
        handler.set_data(*page);
        // Created anew for each case, so the count of boxes starts at zero; it answers a prompt
        // with OK, so that the test does not stop there.
        mrvtest::MessageBoxAnswer boxes(IDOK);
        page->SetDlgItemText(IDC_SKY_GRADIENT_DEPTH, k.depth);
        page->SetDlgItemText(IDC_SKY_HORIZON_ANGLE, k.angle);
        EXPECT_EQ(handler.get_data(*page), k.accepted ? 1 : 0);
        EXPECT_EQ(boxes.boxes().size(), k.accepted ? 0u : 1u);
        EXPECT_EQ(sky.depth, k.accepted ? std::atoi(k.depth) : 30);
        // A refusal is for the whole page: with "91" and "0" the angle is valid, yet it stays at
        // -10.
        EXPECT_EQ(sky.angle, k.accepted ? std::atoi(k.angle) : -10);
    }
}
