// Long work reports to the status line: the texts the line's owner window
// is told of while a cloud is built and its flux marched.
#include "plugins/Stormcell/Cumulonimbus.h"

#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// The owner of the status line: records each information text it is told of.
class StatusOwner : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GV_UPDATE_INFO_LINE && wParam == MsgBox::InformationLine)
        {
            texts.push_back(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> texts;
};

TEST(StatusLine, ABuildReportsItsPercentages)
{
    StatusOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "status", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    MsgBox::SetStatusBarOwner(&owner);
    Cumulonimbus cloud{Cumulonimbus::Detached{}};
    cloud.set_label("Storm");
    cloud.set_spheres_number(4);
    cloud.set_imax(4);
    cloud.get_cloud_shader().add_direction(Vector3D(0, 0, 1));
    cloud.prepare_cloud(false);
    MsgBox::SetStatusBarOwner(nullptr);
    owner.DestroyWindow();

    const std::vector<std::string> want = {
        "Built 25 percent of Storm.",
        "Built 50 percent of Storm.",
        "Built 75 percent of Storm.",
        "Built 100 percent of Storm.",
        "",
        "Initializing Cloud Shader 25 percent.",
        "Initializing Cloud Shader 50 percent.",
        "Initializing Cloud Shader 75 percent.",
        "Initializing Cloud Shader 100 percent.",
        "Initializing Cloud Shader 100 percent.",
    };
    EXPECT_EQ(owner.texts, want);
}
} // namespace
