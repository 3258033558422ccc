// The page "Object color in Edit Mode": the colours in which the view
// ports draw an object, normally (palette entry 15) and when selected
// (entry 14), each either the object's own or its parent's. Choosing a
// colour takes it as the object's own.
//
// `GObjectColorHandler` edits palette entries 15 (normal) and 14 (selected) with their parent
// switches and redraws all view ports (0x4021) on any change.
#pragma once

#include "app/editor/GEditorHandler.h"

class GObjectColorHandler : public CopyPasteHandler
{
public:
    /// The palette entries of the two edit colours.
    enum : long
    {
        SelectionEntry = 14,
        NormalEntry = 15
    };

    /// Keeps scene objects only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The colours the object is drawn with and the two switches.
    void set_data(PEPage& page) override;
    /// A changed colour becomes the object's own and the view ports are
    /// drawn again.
    int get_data(PEPage& page) override;

    G_DECLARE_META()
};
