// The stand-in 3ds Max's parameter maps and effect dialogs: a parameter
// map is a rollup page made from a plug-in's dialog over a parameter block,
// whose messages go to the plug-in's user procedure; an atmospheric effect
// hands the environment window its parameter dialog, which makes such
// pages there.
#pragma once

#include "hostsdk/max/include/MaxParams.h"

#include "platform/windows_ui.h"

class IParamMap;
class Atmospheric;

/// What a parameter map shows of its block's parameters (none here: the
/// user procedure does all).
struct ParamUIDesc
{
    int index = 0;
};

/// The plug-in's part of a parameter map: the page's messages.
class ParamMapUserDlgProc
{
public:
    virtual ~ParamMapUserDlgProc() = default;
    /// A message of the page; what it answers goes back to the dialog.
    virtual BOOL DlgProc(TimeValue t, IParamMap* map, HWND hWnd, UINT msg, WPARAM wParam,
                         LPARAM lParam) = 0;
    virtual void DeleteThis() = 0;
    /// The time changed while the page is up.
    virtual void Update(TimeValue) {}
};

class IParamMap
{
public:
    virtual ~IParamMap() = default;
    virtual void SetParamBlock(IParamBlock* block) = 0;
    virtual IParamBlock* GetParamBlock() = 0;
    /// Takes the procedure; the one held before is deleted (DeleteThis).
    virtual void SetUserDlgProc(ParamMapUserDlgProc* proc) = 0;
    virtual ParamMapUserDlgProc* GetUserDlgProc() = 0;
    /// The page is drawn again.
    virtual void Invalidate() = 0;
    /// The page's dialog window.
    virtual HWND GetHWnd() = 0;
};

/// The window whose rollup pages show a render effect's parameters.
class IRendParams
{
public:
    virtual ~IRendParams() = default;
    virtual HWND AddRollupPage(HINSTANCE module, LPCSTR dlgTemplate, DLGPROC proc, LPCSTR title,
                               LPARAM param = 0, DWORD flags = 0) = 0;
    virtual void DeleteRollupPage(HWND page) = 0;
    virtual TimeValue GetTime() = 0;
};

/// A rollup page of `dlgTemplate` titled `title` in `ip` (rolled up with
/// APPENDROLL_CLOSED) whose messages go to `proc`, which the map then
/// holds; null when the page cannot be made.
IParamMap* CreateRParamMap(ParamUIDesc* desc, int count, IParamBlock* block, TimeValue t,
                           IRendParams* ip, HINSTANCE module, LPCSTR dlgTemplate, LPCSTR title,
                           DWORD flags, ParamMapUserDlgProc* proc = nullptr);
/// Removes the page and deletes the map and its procedure.
void DestroyRParamMap(IParamMap* map);

/// What an atmospheric effect shows in the environment window; the window
/// deletes it (DeleteThis) when it closes or shows another effect.
class EffectParamDlg
{
public:
    virtual ~EffectParamDlg() = default;
    virtual Class_ID ClassID() = 0;
    /// Shows the parameters of another effect of the same class.
    virtual void SetThing(Atmospheric* thing) = 0;
    virtual Atmospheric* GetThing() = 0;
    virtual void SetTime(TimeValue t) = 0;
    virtual void DeleteThis() = 0;
};
