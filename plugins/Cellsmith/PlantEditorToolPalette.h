// The floating window "Plant Editor Tools": one button per tool of the
// plant editor with its icon and tool tip. Tool buttons activate a plant
// context by class name, command buttons execute a new cell command; the
// close box ends plant editing and keys go on to the active plant context.
#pragma once

#include "base/GObject.h"
#include "gui/GIdler.h"
#include "gui/dialogs/GDialog.h"

#include <memory>

class CToolTipCtrl;

class PlantEditorToolPalette : public GDialog, public GIdler, public GObject
{
public:
    /// One button: its control, tip, the action whose icon it shows, and
    /// the context it activates or the command it executes.
    struct Button
    {
        int id;
        const char* tip;
        const char* action;
        bool is_context;
    };
    static constexpr int kButtonCount = 18;
    static const Button kButtons[kButtonCount];
    static constexpr int kForkOnPaste = 1015;

    PlantEditorToolPalette();
    ~PlantEditorToolPalette() override;

    /// The window under the parent, with the actions' icons on the buttons.
    bool create_window(CWnd* parent);
    /// What a click on the button does.
    void press(int id);
    /// Its idle registration is the hide-when-idle flag: the window hides
    /// and the flag clears.
    void idle() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    bool has_tool_tips() const { return tips != nullptr; }
    int32_t get_fork_on_paste() const { return fork_on_paste; }

    G_DECLARE_META()

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// The window is gone: so is the palette.
    void PostNcDestroy() override { delete this; }

private:
    std::unique_ptr<CToolTipCtrl> tips;
    int32_t fork_on_paste = 0;
};
