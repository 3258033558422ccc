// The system's file dialog: the framework's file dialog that always offers
// all files, completes names with the chosen type's extension, runs
// true-modal and remembers, per kind of file, the last folder, name and
// type in the registry (section "GFileDialog").
//
// The folder chooser (`GDirectoryDialog`, registry key "GDirectoryDialog") hides the file types,
// copies the focused list entry into the name, moves the focus into the name on "OK" (through its
// replaced frame procedure, one chooser at a time) and accepts an existing folder, or asks string
// 10008 and makes a missing one (with its parents) on Yes; No keeps it open. `GFileSearchDialog`
// adds panel 10030 with the redirection switch; `GImageFileDialog` adds panel 10013 with a preview
// of the selected picture (read through the codec framework), its format and size, and a
// show-preview switch shared for the life of the program.
#pragma once

#include "base/GFile.h"
#include "gui/dialogs/GPixelMapView.h"
#include "platform/mfc/afxdlgs.h"

class GFileDialog : public CFileDialog
{
    DECLARE_DYNAMIC(GFileDialog)
public:
    /// The filter in the framework's form ("text|patterns|...|"), completed
    /// with an all-files entry unless it offers "*.*"; a bare pattern list
    /// is its own display text.
    GFileDialog(int open, const char* defExt = nullptr, const char* fileName = nullptr,
                unsigned long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const char* filter = nullptr, CWnd* parent = nullptr);
    ~GFileDialog() override;

    /// Starts from the remembered state when no folder and no plain name
    /// were given; on OK completes the name and remembers the new state.
    INT_PTR DoModal() override;

    /// A name buffer of `n` characters (at least 260), owned by the dialog.
    void SetBufferSize(unsigned long n);
    int IsOpenDialog() const { return m_bOpenFileDialog; }
    void SetOpenDialog(int open) { m_bOpenFileDialog = open; }
    void SetInitialDir(const char* folder) { m_initialDir = folder ? folder : ""; }
    const GFile& GetInitialDir() const { return m_initialDir; }
    void SetInitialName(const char* name) { m_initialName = name ? name : ""; }
    const GFile& GetInitialName() const { return m_initialName; }
    void SetTitle(const char* title) { m_title = title ? title : ""; }
    const CString& GetTitle() const { return m_title; }
    void SetRegistryKey(const char* key) { m_registryKey = key ? key : ""; }
    /// The key set, else the filter's patterns (lower case, up to the first
    /// ';', without "*.*") sorted, each followed by '|'; "|" without any.
    CString GetRegistryKey() const;
    /// The extension of the chosen type's first pattern; empty for a mask.
    CString GetSelectedExt() const;

    /// Keeps the default extension in step with the chosen type.
    void OnTypeChange() override;

    /// The display text and patterns of each filter entry.
    struct FilterEntry
    {
        CString text, patterns;
    };
    std::vector<FilterEntry> GetFilterEntries() const;

protected:
    BOOL OnInitDialog() override;

private:
    static std::string CompleteFilter(const char* filter);
    void ReadState();
    void WriteState();
    void CompleteExtension();

    CString m_title;
    GFile m_initialDir, m_initialName;
    CString m_registryKey;
    CString m_defExt;
    char* m_ownBuffer = nullptr;
};

/// A folder chooser: the file dialog without file types, taking the typed
/// or selected name as a folder (made on request when missing).
class GDirectoryDialog : public GFileDialog
{
    DECLARE_DYNAMIC(GDirectoryDialog)
public:
    GDirectoryDialog(const char* name, unsigned long flags, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    /// The focused entry of the list becomes the name.
    void OnFileNameChange() override;
    /// Keeps the dialog open unless the name is, or became, a folder.
    BOOL OnFileNameOK() override;

private:
    /// The frame's procedure while a chooser runs (one at a time): OK first
    /// moves the focus into the name field.
    static LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC s_previous;
};

/// The file dialog with a switch for adding the chosen path to the
/// redirection list (template 10030).
class GFileSearchDialog : public GFileDialog
{
    DECLARE_DYNAMIC(GFileSearchDialog)
    DECLARE_MESSAGE_MAP()
public:
    GFileSearchDialog(int open, const char* defExt = nullptr, const char* fileName = nullptr,
                      unsigned long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      const char* filter = nullptr, CWnd* parent = nullptr);
    BOOL Get_Include_In_Redirection() const { return m_include; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnIncludeClicked();

private:
    BOOL m_include = TRUE;
};

/// The file dialog with a preview of the selected picture, its format and
/// size (template 10013); the show-preview switch is shared by all of them
/// for the life of the program.
class GImageFileDialog : public GFileDialog
{
    DECLARE_DYNAMIC(GImageFileDialog)
    DECLARE_MESSAGE_MAP()
public:
    GImageFileDialog(int open, const char* defExt = nullptr, const char* fileName = nullptr,
                     unsigned long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     const char* filter = nullptr, CWnd* parent = nullptr);

    const CString& format() const { return m_format; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    GPixelMapView& preview() { return m_preview; }
    static BOOL s_showPreview;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnFileNameChange() override;
    void OnShowPreviewClicked();

private:
    /// Reads the selected picture (when shown) into the preview.
    void UpdatePreview();

    GPixelMapView m_preview;
    CString m_format;
    int m_width = 0, m_height = 0;
};
