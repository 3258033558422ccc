#include "app/shell/AboutBox.h"

#include "app/AppModule.h"
#include "app/AppResource.h"

#include "base/GDynamicLinkLibrary.h"

#include <string>

namespace
{
// Keys of the version texts the box lists: the version line, the
// copyright and the product description.
constexpr unsigned kVersionText = 0x20001;
constexpr unsigned kCopyrightText = 2;
constexpr unsigned kProductText = 0x10001;
// Where the list stands in the box: this wide at the right, inset.
constexpr int kListWidth = 270;
constexpr int kListInset = 3;
/// How far beyond the list the OK button is put, out of sight.
constexpr int kOutOfSight = 100;
} // namespace

BEGIN_MESSAGE_MAP(CAboutCredits, CListBox)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CAboutCredits::OnLButtonDown(UINT, CPoint)
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CLOSE, 0, 0);
}

BEGIN_MESSAGE_MAP(CAboutDlg, GDialog)
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : GDialog(g_hAppModule, unsigned(IDD_ABOUTBOX), nullptr) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_CREDITS, m_credits);
    DDX_Control(dx, IDC_ABOUT_PICTURE, m_picture);
}

BOOL CAboutDlg::OnInitDialog()
{
    // The picture sizes itself to the bitmap it is handed as it is bound.
    m_picture.setHandle(::LoadBitmapA(g_hAppModule, MAKEINTRESOURCE(IDB_ABOUT)));
    GDialog::OnInitDialog();
    const GString name = GVersionInfo::getAppName();
    const GString version = GVersionInfo::getVersionInfo(kVersionText, "");
    const GString copyright = GVersionInfo::getVersionInfo(kCopyrightText, "");
    const GString product = GVersionInfo::getVersionInfo(kProductText, "");

    // The box takes the picture's real size.
    CRect picture;
    m_picture.GetWindowRect(&picture);
    MoveWindow(picture.left, picture.top, picture.Width(), picture.Height());
    m_picture.MoveWindow(0, 0, picture.Width(), picture.Height());
    CenterWindow();

    CRect client;
    GetClientRect(&client);
    const CRect list(client.right - kListWidth, client.top + kListInset, client.right - kListInset,
                     client.bottom - kListInset);
    for (const GString* line : {&name, &version, &copyright})
        m_credits.AddString(line->c_str());
    m_credits.AddString("");
    m_credits.AddString(product.c_str());
    m_credits.AddString("");
    GString credits;
    credits.loadString(g_hAppModule, IDS_ABOUT_CREDITS);
    const std::string text = credits.c_str();
    for (size_t from = 0; from < text.size();)
    {
        const size_t end = text.find(';', from);
        const std::string segment =
            text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (segment.empty())
            break;
        m_credits.AddString(segment.c_str());
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    // Over the picture's right part; the picture clips itself to the list.
    m_credits.MoveWindow(&list);
    if (CWnd* ok = GetDlgItem(IDOK))
    {
        CRect button;
        ok->GetWindowRect(&button);
        ok->MoveWindow(list.right + kOutOfSight, list.bottom + kOutOfSight, button.Width(),
                       button.Height());
    }
    return TRUE;
}

void CAboutDlg::OnLButtonDown(UINT, CPoint)
{
    EndDialog(IDOK);
}

BOOL CAboutDlg::OnEraseBkgnd(CDC* dc)
{
    CRect clip;
    dc->GetClipBox(&clip);
    CBrush white(RGB(255, 255, 255));
    dc->FillRect(&clip, &white);
    return TRUE;
}
