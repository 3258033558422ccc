// The framework's file dialog over the platform's GetOpenFileNameA /
// GetSaveFileNameA, attached to the dialog's child window while it runs.
//
// `afxdlgs.h` holds `CFileDialog` over the platform's file dialog: while it runs, the object is
// attached to the child dialog (m_hWnd; `GetParent` is the frame), the `CDN_*` notifications become
// `OnInitDone`, `OnFileNameChange`, `OnFolderChange`, `OnTypeChange` and `OnFileNameOK` (TRUE
// refuses the name), and `GetPathName`, `GetFileName`, `GetFolderPath` ask the frame; afterwards
// they read the buffer, and `GetStartPosition`/`GetNextPathName` walk a multiple selection.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxmodule.h"
#include "platform/windows_ui.h"

#include <cstring>

namespace
{
// The hook receives only a window handle, so DoModal leaves the object here for it. One pointer
// per thread keeps dialogs on different threads apart.
thread_local CFileDialog* tRunning = nullptr;

CString FrameText(const CFileDialog* dialog, UINT message)
{
    HWND frame = ::GetParent(dialog->m_hWnd);
    LRESULT need = ::SendMessageA(frame, message, 0, 0);
    if (need <= 0)
        return CString();
    CString text;
    ::SendMessageA(frame, message, WPARAM(need), LPARAM(text.GetBuffer(int(need))));
    text.ReleaseBuffer();
    return text;
}
} // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : CDialog()
{
    m_bOpenFileDialog = openFileDialog;
    m_pParentWnd = parent;
    std::memset(&m_ofn, 0, sizeof m_ofn);
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    std::memset(m_szFileName, 0, sizeof m_szFileName);
    m_ofn.lStructSize = sizeof m_ofn;
    // m_ofn points into this object's own buffers, so a byte copy of the object would still refer
    // to the first one. defExt is kept as a pointer too and has to stay valid until DoModal
    // returns.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.lpstrDefExt = defExt;
    m_ofn.Flags = flags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = &HookProc;
    if (fileName)
    {
        std::strncpy(m_szFileName, fileName, sizeof m_szFileName - 1);
    }
    if (filter)
    {
        // "text|patterns|...|" to pairs of NUL-ended strings and a final NUL.
        m_filter = filter;
        for (char& c : m_filter)
            if (c == '|')
                c = '\0';
        // "Text|*.txt" becomes Text NUL *.txt NUL, and c_str adds one more NUL to end the list
        // even without a trailing '|'. The pointer is taken after this last change, which may move
        // the storage.
        m_filter.push_back('\0');
        m_ofn.lpstrFilter = m_filter.c_str();
    }
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = PreModal();
    m_ofn.lpfnHook = &HookProc;
    m_ofn.Flags |= OFN_ENABLEHOOK | OFN_EXPLORER;
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && !m_ofn.hInstance)
        m_ofn.hInstance = AfxFindResourceHandle(m_ofn.lpTemplateName, RT_DIALOG);
    if (m_ofn.Flags & OFN_ENABLETEMPLATE)
        m_lpszTemplateName = m_ofn.lpTemplateName, m_hTemplateModule = m_ofn.hInstance;
    // The previous pointer is put back afterwards, so a file dialog opened from a handler of
    // another one does not cut the outer one off from its hook.
    CFileDialog* outer = tRunning;
    tRunning = this;
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    tRunning = outer;
    // Needed when the window has not already let go of the object: with m_hWnd still set,
    // GetPathName would ask a closed frame instead of reading the buffer.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        Detach();
    PostModal();
    return ok ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return 0;
    CFileDialog* dialog = tRunning;
    // A set m_hWnd means a child is already attached. SubclassWindow has to come before
    // OnInitDialog, so that an override can reach the controls through m_hWnd.
    if (!dialog || dialog->m_hWnd)
        return TRUE;
    dialog->SubclassWindow(hwnd);
    return dialog->OnInitDialog();
}

BOOL CFileDialog::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
    UINT code = notice->hdr.code;
    // The CDN codes count downward from CDN_FIRST as unsigned values, so the larger bound is the
    // first one. Only hdr has been read so far, which all notifications share.
    if (code > CDN_FIRST || code < CDN_LAST)
        return CDialog::OnNotify(wParam, lParam, result);
    *result = 0;
    switch (code)
    {
    case CDN_INITDONE:
        OnInitDone();
        break;
    case CDN_SELCHANGE:
        OnFileNameChange();
        break;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        break;
    case CDN_TYPECHANGE:
        OnTypeChange();
        break;
    // A dialog procedure's return value does not carry the answer to WM_NOTIFY; the frame takes it
    // from DWLP_MSGRESULT, so it is stored there as well.
    case CDN_FILEOK:
        *result = OnFileNameOK();
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *result);
        break;
    default:
        break;
    }
    return TRUE;
}

void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}

BOOL CFileDialog::OnFileNameOK()
{
    return FALSE;
}

void CFileDialog::OnOK()
{
    // The frame owns OK: nothing to end here.
}

void CFileDialog::OnCancel() {}

CString CFileDialog::GetPathName() const
{
    if (m_hWnd)
        return FrameText(this, CDM_GETFILEPATH);
    // After a multiple selection the buffer starts with the folder and a NUL, so this gives the
    // folder alone; GetNextPathName gives the files.
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFolderPath() const
{
    if (m_hWnd)
        return FrameText(this, CDM_GETFOLDERPATH);
    CString path(m_ofn.lpstrFile);
    int slash = path.ReverseFind('/');
    // "/a/b.txt" gives "/a", "/b.txt" gives "/", and a name without a slash gives an empty string.
    return slash > 0 ? path.Left(slash) : slash == 0 ? CString("/") : CString();
}

CString CFileDialog::GetFileName() const
{
    if (m_hWnd)
        return FrameText(this, CDM_GETSPEC);
    if (m_ofn.lpstrFileTitle && m_ofn.lpstrFileTitle[0])
        return CString(m_ofn.lpstrFileTitle);
    CString path(m_ofn.lpstrFile);
    return path.Mid(path.ReverseFind('/') + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile)
                                                 : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* p = reinterpret_cast<const char*>(pos);
    const char* buffer = m_ofn.lpstrFile;
    bool explorer = (m_ofn.Flags & OFN_EXPLORER) != 0;
    char sep = explorer ? '\0' : ' ';
    // A single file: the buffer is its whole path.
    const char* firstEnd = buffer + std::strlen(buffer);
    if (explorer ? firstEnd[1] == '\0' : std::strchr(buffer, ' ') == nullptr)
    {
        pos = nullptr;
        return CString(buffer);
    }
    CString folder(buffer, int(explorer ? firstEnd - buffer : std::strchr(buffer, ' ') - buffer));
    // The first call points at the folder and is moved on to the first name. With the buffer /d
    // NUL a NUL b NUL NUL, p goes from offset 0 to 3; the call returns "/d/a" and leaves pos at 5,
    // and the next returns "/d/b" and sets pos to null because a second NUL follows.
    if (p == buffer)
        p = buffer + folder.GetLength() + 1;
    const char* end = p;
    while (*end && *end != sep)
        ++end;
    CString name(p, int(end - p));
    const char* next = *end ? end + 1 : nullptr;
    if (explorer)
        next = *end == '\0' && end[1] ? end + 1 : nullptr;
    pos = reinterpret_cast<POSITION>(const_cast<char*>(next));
    return folder == "/" ? "/" + name : folder + "/" + name;
}

void CFileDialog::SetControlText(int id, LPCSTR text)
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, WPARAM(id), LPARAM(text));
}

void CFileDialog::HideControl(int id)
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_HIDECONTROL, WPARAM(id), 0);
}

void CFileDialog::SetDefExt(LPCSTR ext)
{
    // While the dialog runs the frame is told; otherwise the pointer goes into m_ofn for DoModal,
    // and the text is not copied.
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, LPARAM(ext));
    else
        m_ofn.lpstrDefExt = ext;
}
