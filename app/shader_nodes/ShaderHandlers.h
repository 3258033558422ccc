// The bases of every shader handler of the application and the plug-ins,
// and the tool-bar box that chooses how the shader preview renders.
//
// A shader handler edits one shader node of a material tree (menu 14028:
// add and delete child shaders, copy, paste); a shader property handler
// edits one group of a shader's properties as a child node of the
// shader's own handler (menu 14029: copy, paste). Both keep the defaults
// of GEditorHandler otherwise. The handlers built on them keep one
// contract: get_data and set_data do nothing (get_data answers 0) unless
// the page is theirs and the object is of their class; a refused entry
// reaches no object; map_tracks_to_dividers adds nothing without object.
//
// A handler's meta-class may name a parent other than its C++ base, and
// cast_to_ follows the meta-class: a ConstantColorEditorHandler derives
// from ShaderEditorHandler but is not one for cast_to_.
//
// `ShaderEditorHandler` (menu 14028) and `ShaderPropertyEditorHandler` (14029) are the exported
// bases of every shader handler; `cast_to_` follows the meta-class parents, which are not always
// the C++ bases (`ConstantColorEditorHandler` is no `ShaderEditorHandler` for it).
//
// `PreviewRenderTypeCtrlOwner` is the tool-bar box of the preview's default render type. Curve
// items own their dividers (`TrackDivider`, in `app/animation/TrackService.h`); the dividers of
// every value kind are in `app/animation/TrackDividers.h`, the rotation-and-scale channels of a
// scene object in `MatrixTrackDivider.h`; a filter's lengths are scene-unit tracks and take
// `SUSDoubleTrackDivider`.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "scene3d/actions/AbstractCtrlOwner.h"

class ShaderEditorHandler : public GEditorHandler
{
public:
    unsigned get_menu_idr() override;
    G_DECLARE_META()
};

class ShaderPropertyEditorHandler : public GEditorHandler
{
public:
    unsigned get_menu_idr() override;
    G_DECLARE_META()
};

/// The object of `handler` when it is of class T (null otherwise): the
/// check every shader handler makes before it touches its object.
template <class T> T* HandledObject(const GEditorHandler& handler)
{
    return g_cast<T>(handler.get_object());
}

/// A drop-down list of the preview's render types ("Skeleton" ...
/// "Production") that shows and sets PreviewViewPort's default type in
/// every tool bar that holds one.
class PreviewRenderTypeCtrlOwner : public AbstractCtrlOwner
{
public:
    /// A new combo box, or null when no identifier is free or the window
    /// cannot be made.
    CWnd* CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id) override;
    /// Selects the default render type (0 when it is negative).
    void UpdateCtrl(CWnd* control) override;
    /// A selection ended with OK (CBN_SELENDOK) becomes the default type,
    /// and every other box shows it; 1 then, 0 for other codes.
    int OnCmdMsg(CWnd* control, int code, bool notify, WPARAM wparam, LPARAM lparam,
                 LRESULT* result) override;
    /// 130 x 20 for the large placement, else 100 x 19.
    CSize getCtrlSize(bool large) override;

    /// The rows of the dropped list: seven control heights.
    static constexpr int kDroppedRows = 7;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
