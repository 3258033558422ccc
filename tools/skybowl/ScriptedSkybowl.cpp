// With MRV_SCRIPTED in its environment a display test drives the program
// (platform/program/ScriptedProgram.h). Its state line:
//   "STATE frames <n> current <i> animate <0|1> fov <degrees>
//    effective <degrees> focal <pixels> yaw <radians> size <w> <h>"
// and its announcements name the view.
#include "platform/program/ScriptedProgram.h"
#include "tools/skybowl/MainFrame.h"
#include "tools/skybowl/SkybowlDoc.h"
#include "tools/skybowl/SkybowlView.h"
#include "tools/skybowl/raster/CubeRasteriser.h"

#include <numbers>

namespace
{
double Degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

CSkybowlView* View()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->view() : nullptr;
}

void SayState()
{
    CSkybowlView* view = View();
    CSkybowlDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
    {
        std::printf("STATE none\n");
        return;
    }
    const float effective = view->effective_field_of_view();
    std::printf("STATE frames %d current %d animate %d fov %.4f effective %.4f focal %d yaw %.6f "
                "size %d %d\n",
                doc->frame_count(), doc->current_index(), doc->m_animate ? 1 : 0,
                Degrees(view->field_of_view()), Degrees(effective),
                CubeRasteriser::focal_distance(view->render_height() / 2, effective), view->yaw(),
                view->render_width(), view->render_height());
}

struct Scripted
{
    Scripted()
    {
        mrvtest::ScriptedProgram::Start(&SayState,
                                        []
                                        {
                                            CSkybowlView* view = View();
                                            return view ? view->m_hWnd : HWND(nullptr);
                                        });
    }
} gScripted;
} // namespace
