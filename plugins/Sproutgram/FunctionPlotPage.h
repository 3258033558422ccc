// The "Function Plot" page of function plots kept in the object library:
// the page edits a copy of the plot, which goes into the plot, and back
// into the library entry, only when the page's data is taken.
#pragma once

#include "FunctionOnGrid.h"

#include "app/browsers/ODBObjectInPlaceEditor.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

/// Dialog 101: the plot area, the coordinates below it and "Save Picture".
class FunctionPlotPage : public PEPage
{
public:
    explicit FunctionPlotPage(CWnd* parent);

    /// The plot being edited: a copy the page owns, or null.
    GOwned<FunctionOnGrid> function;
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
