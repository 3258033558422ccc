/*
 * Loads cube panoramas six face pictures at a time; m_frames owns the loaded frames and m_current
 * points at one of them. Opening shows the first frame, then adds the numbered ones after it
 * within the same call, taking key messages in between so that the view can clear m_keepLoading.
 * Later the view's render() calls advance_animation(), which moves m_current through the frames
 * loaded so far.
 */
#include "tools/skybowl/SkybowlDoc.h"

#include "gui/dialogs/MsgBox.h"
#include "image/PixelMapTools.h"
#include "scene3d/meshes/CubeEnvironmentIO.h"
#include "tools/skybowl/MainFrame.h"
#include "tools/skybowl/SkybowlResource.h"
#include "tools/skybowl/SkybowlView.h"
#include "tools/skybowl/raster/CubeFrame.h"

#include <climits>

IMPLEMENT_DYNCREATE(CSkybowlDoc, CDocument)

namespace
{
/// The base the face names are made from: without frame number and face
/// suffix.
GFile BaseOf(const GFile& path)
{
    return CubeEnvironmentIO::base_file_name_toload_faces(
        CubeEnvironmentIO::remove_num_faces(path));
}

/// The step of the animation, shared by every document of the program.
unsigned gAnimationCounter = 0;
/// Message box flags: the error icon and caption with OK and Cancel.
constexpr unsigned long kErrorBox = 3075;
} // namespace

CSkybowlDoc::CSkybowlDoc() = default;
CSkybowlDoc::~CSkybowlDoc() = default;

void CSkybowlDoc::DeleteContents()
{
    // m_current points into m_frames, so it is cleared before the frames are destroyed.
    m_current = nullptr;
    m_frames.clear();
    CDocument::DeleteContents();
}

int CSkybowlDoc::current_index() const
{
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i].get() == m_current)
            return int(i);
    return -1;
}

std::unique_ptr<CubeFrame> CSkybowlDoc::load_frame(const GFile& base, int number)
{
    auto frame = std::make_unique<CubeFrame>(base);
    for (int face = 0; face < CubeFrame::kFaces; ++face)
    {
        // The face goes into the name first and the number into the result, so the base must carry
        // neither; BaseOf() strips both.
        GFile name = CubeEnvironmentIO::file_name_for_face(face, base);
        if (number != CubeEnvironmentIO::kNoFrame)
            name = CubeEnvironmentIO::file_name_for_frame(number, name);
        PixelMap* map = PixelMapTools::LoadFromFile(name.c_str());
        if (!map)
            return nullptr;
        frame->set_face(face, map);
    }
    // Faces of different sizes would be read past their ends.
    return frame->is_complete() ? std::move(frame) : nullptr;
}

void CSkybowlDoc::show_frame()
{
    for (CView* view : Views())
        if (auto* sky = dynamic_cast<CSkybowlView*>(view))
            sky->render_and_draw();
}

BOOL CSkybowlDoc::OnOpenDocument(LPCSTR path)
{
    DeleteContents();
    m_path = path;
    m_keepLoading = true;
    const int number = CubeEnvironmentIO::get_num_of_frame(m_path);
    const GFile base = BaseOf(m_path);
    MsgBox::PutInfo(unsigned(IDS_LOAD_FILE), m_path.get_name().c_str());
    std::unique_ptr<CubeFrame> frame = load_frame(base, number);
    if (!frame || !m_keepLoading)
    {
        CString text;
        text.LoadString(IDS_CANNOT_LOAD);
        MsgBox::message_box((GString(LPCSTR(text)) + base).c_str(), kErrorBox);
        return TRUE;
    }
    m_current = frame.get();
    m_frames.push_back(std::move(frame));
    m_animate = false;
    for (CView* view : Views())
        if (auto* sky = dynamic_cast<CSkybowlView*>(view))
        {
            if (auto* main = dynamic_cast<CMainFrame*>(sky->GetParentFrame()))
                main->fit_to_view();
            sky->reset_position();
        }
    show_frame();
    load_following_frames(m_path);
    MsgBox::PutInfo();
    return TRUE;
}

namespace
{
/// Keys pressed while frames load reach the view now (Escape stops the
/// loading); nothing else runs meanwhile.
void TakeKeys()
{
    // The key range leaves timer, mouse and paint messages in the queue, so no timer tick can
    // render or advance the animation in the middle of loading.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}
} // namespace

void CSkybowlDoc::load_following_frames(const GFile& path)
{
    const int number = CubeEnvironmentIO::get_num_of_frame(path);
    if (number == CubeEnvironmentIO::kNoFrame)
        return; // no name follows one without a number
    const GFile base = BaseOf(path);
    // The counter is wider than int, so a picture numbered INT_MAX ends the loop at once instead
    // of overflowing.
    for (long long next = number + 1LL; next <= INT_MAX; ++next)
    {
        TakeKeys();
        if (!m_keepLoading)
            return;
        MsgBox::PutInfo(unsigned(IDS_LOAD_FILE), m_path.get_name().c_str());
        // The first frame that fails to load ends the sequence without a message; the frames
        // before it stay loaded.
        std::unique_ptr<CubeFrame> frame = load_frame(base, int(next));
        if (!frame || !m_keepLoading)
            return;
        m_current = frame.get();
        m_frames.push_back(std::move(frame));
        show_frame();
        // Set only after show_frame(), so that the first following frame is itself the one shown.
        // Once it is set, render() lets the shared counter choose the frame.
        m_animate = true;
    }
}

void CSkybowlDoc::advance_animation()
{
    if (!m_animate || m_frames.empty())
        return;
    // With three frames and the counter at 0 the index runs 1, 2, 0. The counter is not reset for
    // a new document, so the animation may start at another index; the remainder keeps it within
    // the loaded frames.
    m_current = m_frames[(gAnimationCounter++ + 1) % m_frames.size()].get();
}
