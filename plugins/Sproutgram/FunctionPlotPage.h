// The "Function Plot" page of function plots kept in the object library:
// the page edits a copy of the plot, which goes into the plot, and back
// into the library entry, only when the page's data is taken.
#pragma once

#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/FunctionPlotEditor.h"

#include "app/browsers/ODBObjectInPlaceEditor.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

/// Dialog 101: the plot area, the coordinates below it and "Save Picture".
class FunctionPlotPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    /// Ids of the page's controls.
    enum : unsigned
    {
        IDC_PLOT_AREA = 1484,
        IDC_PLOT_COORDINATES = 1001,
        IDC_SAVE_PICTURE = 1002,
    };

    explicit FunctionPlotPage(CWnd* parent);

    /// The editor draws on a new copy of the plot (null: none).
    void show_function(FunctionOnGrid* copy);

    /// The plot being edited: a copy the page owns, or null.
    GOwned<FunctionOnGrid> function;
    /// Takes the place of the static of the plot area.
    FunctionPlotEditor editor;
    /// The coordinates below the plot, which the editor writes: an object of
    /// the page's own, as the window objects GetDlgItem lends go at idle time.
    CStatic coordinates;

protected:
    BOOL OnInitDialog() override;
    /// A click beside the plot ends its stroke.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnSavePicture();
};

class FunctionOnGridHandler : public CopyPasteHandler, public ODBObjectInPlaceEditor
{
public:
    /// Keeps the object only when it is a function plot.
    void set_object(GObject* object) override;
    /// The page on dialog 101 of this module, with no plot yet.
    PEPage* get_editor(CWnd* parent) override;
    /// The page's copy into the plot; then the library entry is stored
    /// again when the plot was opened from the library.
    int get_data(PEPage& page) override;
    /// A fresh copy of the plot for the page.
    void set_data(PEPage& page) override;

    G_DECLARE_META()
};
