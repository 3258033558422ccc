// The question before a library entry is replaced by a copy or shortcut:
// Yes, No, Replace All or Cancel.
#pragma once

#include "base/ResourceFile.h"
#include "gui/dialogs/GDialog.h"

class GReplaceObjectDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    /// The answer that replaces this entry and every later one.
    static constexpr int ReplaceAll = 37000;

    explicit GReplaceObjectDialog(const GResourceFullName& target, CWnd* parent = nullptr);
    /// IDYES, IDNO, ReplaceAll or IDCANCEL for the entry.
    static int Ask(const GResourceFullName& target);

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    GResourceFullName m_target;
};
