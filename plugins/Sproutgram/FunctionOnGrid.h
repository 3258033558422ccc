// A function on [0, 1] drawn by hand: values on a uniform grid that holds
// both ends, read between them on the straight line. Plots live in the
// object library; the library's "New" menu makes the ramp.
//
// `FunctionOnGrid` ("ExternalPlantTerminal::FunctionOnGrid": values on a uniform grid of [0, 1]
// read on the straight line between them, a record of fewer than two values read as two), the
// library's creator of the ramp of 128 values and `FunctionOnGridHandler` with the "Function Plot"
// page (dialog 101) that edits a copy, stored into the plot and its library entry only when its
// data is taken, drawn on `FunctionPlotEditor` (the static 1484 subclassed; the named colours
// "SplineEditor" of `SplineEditor::NamedColor`; "Save Picture" writes 128 × 128).
#pragma once

#include "app/browsers/ODBCreator.h"
#include "base/GObject.h"

#include <vector>

class FunctionOnGrid : public GStreamable
{
public:
    /// Zero everywhere: two values, at both ends.
    FunctionOnGrid();
    /// n copies of v.
    FunctionOnGrid(long n, float v);

    /// The first value at 0 and below (and for a non-number), the last at 1
    /// and above. A function of one value is that value everywhere, one of
    /// none is 0.
    virtual float value_at(float x) const;

    /// A plot of fewer than two values becomes one of two: zeros, or the
    /// one value twice, so that its grid has both ends.
    void keep_both_ends();

    void read(ipstream& is) override;
    void write(opstream& os) override;

    std::vector<float> values;

    G_DECLARE_META()
};

class FunctionOnGridODBCreator : public ODBCreator
{
public:
    /// The ramp of 128 values i / 128.
    void create_object(ObjectDatabase* database, GResourceFullName& name, GObject*& object,
                       GString& proposed) override;
    /// "Function".
    bool get_menu_text(GString& text) override;
    G_DECLARE_META()
};
