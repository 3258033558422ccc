// The Video Post filter, its class descriptor and its two dialogs.
#include "hostlink/max/MaxFilter.h"

#include "hostlink/max/DepthComposition.h"
#include "hostlink/max/MRV_MAX_Interface.h"
#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/MaxLinkResource.h"
#include "hostlink/mix/ImageStreams.h"

#include "platform/controls.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace
{
constexpr const char* kFilterStream = "MRVMaxZExStr";
constexpr float kBackgroundDepth = 1.0e20f;
/// How often a wait asks the host whether the user aborted.
constexpr DWORD kAbortPoll = 3000;

/// One filter renders at a time.
std::mutex g_filterLock;

class FilterClassDesc : public ClassDesc
{
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new MRV_MAXFilter; }
    const char* ClassName() override { return "MRV communication"; }
    SClass_ID SuperClassID() override { return FLT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x15F47CC2, 0x522A09A7); }
    const char* Category() override { return "MRV Support filter"; }
};

std::uint32_t Bits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void Error(HWND window, const char* text)
{
    MessageBoxA(window, text, "Error", MB_OK);
}

/// Clears the link's current filter and the error word on every way out.
struct RenderScope
{
    MRV_MAXFilter& filter;
    std::atomic<int>& error;
    ~RenderScope()
    {
        TheMaxInterface().SetCurrentFilter(nullptr);
        error = 0;
    }
};

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    MaxLinkTrace("SimpleDlgProc(message)");
    if (message == WM_INITDIALOG)
    {
        MaxLinkTrace("SimpleDlgProc WM_INITDIALOG");
        CenterWindow(dialog, GetParent(dialog));
        return TRUE;
    }
    if (message == WM_COMMAND)
    {
        MaxLinkTrace("SimpleDlgProc WM_COMMAND");
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

/// The connection dialog of the filter.
class FltConnectDlg
{
public:
    explicit FltConnectDlg(MRV_MAXFilter& filter) : m_filter(filter) {}
    INT_PTR Run(HWND parent)
    {
        return DialogBoxParamA(MaxLinkModule(), MAKEINTRESOURCE(IDD_FILTER_CONTROL), parent, Proc,
                               reinterpret_cast<LPARAM>(this));
    }

private:
    void ShowState()
    {
        SetDlgItemTextA(m_window, IDC_FILTER_STATE,
                        TheMaxInterface().IsConnected() ? "Connected"
                                                        : "Connection is not established");
    }
    void StoreState()
    {
        m_filter.SetAntialias(IsDlgButtonChecked(m_window, IDC_FILTER_ANTIALIAS) == BST_CHECKED);
    }
    INT_PTR Command(int id)
    {
        MRV_MAX_Interface& link = TheMaxInterface();
        switch (id)
        {
        case IDC_FILTER_CONNECT:
            // Unlike the panel's Connect, no time call-back.
            if (link.FindPartner(true) == 0 && link.PrepareDataExchange(mix::kDataExchangeName))
                link.SendOK();
            break;
        case IDC_FILTER_DISCONNECT:
            if (link.IsConnected())
                link.CancelConnection();
            break;
        case IDOK:
            MaxLinkTrace("FltConnectDlg::OnCancel");
            ShowState();
            StoreState();
            EndDialog(m_window, 1);
            return TRUE;
        default:
            return FALSE;
        }
        ShowState();
        StoreState();
        return TRUE;
    }
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG)
        {
            auto* self = reinterpret_cast<FltConnectDlg*>(lParam);
            self->m_window = dialog;
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            CenterWindow(dialog, GetParent(dialog));
            self->ShowState();
            CheckDlgButton(dialog, IDC_FILTER_ANTIALIAS,
                           self->m_filter.Antialias() ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        }
        auto* self = reinterpret_cast<FltConnectDlg*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (message == WM_COMMAND && self)
            return self->Command(LOWORD(wParam));
        return FALSE;
    }

    MRV_MAXFilter& m_filter;
    HWND m_window = nullptr;
};
} // namespace

ClassDesc* MRV_MAXFilterDesc()
{
    static FilterClassDesc desc;
    return &desc;
}

MRV_MAXFilter::MRV_MAXFilter() : m_done(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    MaxLinkTrace("ctor MRV_MAXFilter");
}

MRV_MAXFilter::~MRV_MAXFilter()
{
    MaxLinkTrace("dtor MRV_MAXFilter");
    TheMaxInterface().SetCurrentFilter(nullptr, this);
    CloseHandle(m_done);
}

void MRV_MAXFilter::ShowAbout(HWND window)
{
    MaxLinkTrace("MRV_MAXFilter::ShowAbout");
    DialogBoxParamA(MaxLinkModule(), MAKEINTRESOURCE(IDD_FILTER_ABOUT), window, AboutProc, 0);
}

BOOL MRV_MAXFilter::ShowControl(HWND window)
{
    MaxLinkTrace("MRV_MAXFilter::ShowControl");
    FltConnectDlg(*this).Run(window);
    return TRUE;
}

BOOL MRV_MAXFilter::LoadConfigure(void* data)
{
    MaxLinkTrace("MRV_MAXFilter::LoadConfigure");
    std::int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    m_antialias = value;
    return TRUE;
}

BOOL MRV_MAXFilter::SaveConfigure(void* data)
{
    MaxLinkTrace("MRV_MAXFilter::SaveConfigure");
    const std::int32_t value = m_antialias;
    std::memcpy(data, &value, sizeof value);
    return TRUE;
}

void MRV_MAXFilter::OnAfterRender(mix::FileMapStream& stream)
{
    MaxLinkTrace("MRV_MAXFilter::OnAfterRender");
    std::int32_t error = 1;
    stream.ReadInt32(error);
    m_error = error;
    SetEvent(m_done);
}

void MRV_MAXFilter::GetRenderData(mix::MXC_RenderData& r, const RenderInfo& info, int index) const
{
    MaxLinkTrace("MRV_MAXFilter::GetRenderData");
    if (info.fieldRender)
        r.m_SecondField = (info.fieldOdd && index == 0) || (!info.fieldOdd && index == 1);
    r.m_FirstFrame = r.m_LastFrame = info.renderTime[index] / GetTicksPerFrame();
    const int w = srcmap->Width(), h = srcmap->Height();
    r.m_Width = w;
    r.m_Height = h;
    r.m_Perspective = info.projType == PROJ_PERSPECTIVE ? 1 : 0;
    const Ray left = info.MapScreenToCamRay(Point2{0.0f, float(h) / 2});
    const Ray right = info.MapScreenToCamRay(Point2{float(w), float(h) / 2});
    const double cosine = DotProd(left.dir, right.dir) / (left.dir.Length() * right.dir.Length());
    const double fov = std::acos(std::clamp(cosine, -1.0, 1.0));
    const Matrix3& toWorld = info.camToWorld[index];
    const Point3 up = VectorTransform(toWorld, Point3(0, 1, 0));
    const Point3 direction = VectorTransform(toWorld, Point3(0, 0, -1));
    const Point3 position = Point3(0, 0, 0) * toWorld;
    const Point3 target = position + direction;
    r.m_Up = Vector3D(up.x, up.y, up.z);
    r.m_ViewDirection = Vector3D(direction.x, direction.y, direction.z);
    r.m_Eye = Vector3D(position.x, position.y, position.z);
    r.m_ViewPlaneCentre = Vector3D(target.x, target.y, target.z);
    if (r.m_Perspective)
    {
        r.m_PlaneWidth = float(2.0 * std::tan(fov / 2));
        r.m_PlaneHeight = r.m_PlaneWidth * float(h) / float(w);
        return;
    }
    const Ray a = info.MapScreenToCamRay(Point2{0.0f, 0.0f});
    const Ray b = info.MapScreenToCamRay(Point2{float(w), float(h)});
    r.m_PlaneWidth = std::fabs(b.p.x - a.p.x);
    r.m_PlaneHeight = std::fabs(b.p.y - a.p.y);
}

bool MRV_MAXFilter::WaitRender(HWND window)
{
    MaxLinkTrace("MRV_MAXFilter::WaitRender");
    for (;;)
    {
        int abort = 0;
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(window, FLT_CHECKABORT, 0, reinterpret_cast<LPARAM>(&abort),
                            SMTO_NORMAL, kAbortPoll, &ignored);
        if (abort)
            return false;
        if (WaitForSingleObject(m_done, kAbortPoll) == WAIT_OBJECT_0)
            return true;
    }
}

int MRV_MAXFilter::Ask(HWND window, const RenderInfo& info, int index,
                       const mix::ZBuffer_Info& image)
{
    mix::MXC_RenderData request;
    request.m_Marker = 0;
    request.m_UnitScale = 0.0f;
    GetRenderData(request, info, index);
    ResetEvent(m_done);
    m_error = 0;
    if (!TheMaxInterface().BeforeRender(request, &image))
        return 1;
    if (!WaitRender(window))
        return -1;
    return m_error.load();
}

BOOL MRV_MAXFilter::Render(HWND window)
{
    MaxLinkTrace("MRV_MAXFilter::Render");
    MRV_MAX_Interface& link = TheMaxInterface();
    if (!link.IsConnected())
        return Error(window, "No connetion between MAX and MRV"), FALSE;
    std::lock_guard<std::mutex> serial(g_filterLock);
    link.SetCurrentFilter(this);
    RenderScope scope{*this, m_error};
    RenderInfo* info = srcmap ? srcmap->GetRenderInfo() : nullptr;
    if (!info)
        return Error(window, "No camera Info"), FALSE;
    mix::ZBuffer_Info image;
    image.m_Info.m_Width = srcmap->Width();
    image.m_Info.m_Height = srcmap->Height();
    image.m_Info.m_MappingName = mix::CopyOf(kFilterStream);
    image.m_Info.m_Values[2] = Bits(kBackgroundDepth);
    mix::ZBF_ImageStream stream(image.m_Info, mix::FileMapStream::CreateShared);
    if (stream.Create() != 0 || !stream.WriteFileHeader() || !stream.WriteInfoHeader())
        return Error(window, "Z buffer error"), FALSE;
    const int first = Ask(window, *info, 0, image);
    // An abort composes nothing: the stream holds no finished rendering.
    if (first < 0)
        return FALSE;
    if (first != 0)
        return Error(window, "Error inside Morvane"), FALSE;
    if (!info->fieldRender)
        return CompozeZBuffer(stream, 0, 0) ? TRUE : FALSE;
    if (!CompozeZBuffer(stream, 1, info->fieldOdd))
        return FALSE;
    if (Ask(window, *info, 1, image) != 0)
        return FALSE;
    return CompozeZBuffer(stream, 1, !info->fieldOdd) ? TRUE : FALSE;
}

bool MRV_MAXFilter::CompozeZBuffer(mix::ZBF_ImageStream& stream, int fieldMode, int fieldOrder)
{
    MaxLinkTrace("MRV_MAXFilter::CompozeZBuffer");
    return ComposeDepthImage(*srcmap, stream, fieldMode, fieldOrder);
}
