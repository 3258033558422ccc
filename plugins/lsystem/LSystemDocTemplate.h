// The template of the L-system source documents, served by this module.
//
// The L-system documents: `LSystemDocTemplate` (a `CExternalDocTemplate` on resource 502 of the
// module: document string, main menu with "&L-Systems" after File, keys Ctrl+T, Ctrl+E, F7, and the
// standard tool bar with its picture: New, Open, Save, Cut, Copy, Paste, About), added to the
// application's templates when the module attaches and taken out when it leaves.
#pragma once

#include "scene3d/document/CExternalDocTemplate.h"

class CLSystemSource;
class GObjectPlace;

class LSystemDocTemplate : public CExternalDocTemplate
{
    DECLARE_DYNAMIC(LSystemDocTemplate)
public:
    /// Resource 502 of the module: source documents in child frames with
    /// source views.
    explicit LSystemDocTemplate(HINSTANCE module);

    /// Opens a new source window on the text of a place; the new source,
    /// or null.
    static CLSystemSource* open_editor_for(const GObjectPlace& where);
    /// The application's first template of this kind, or null.
    static LSystemDocTemplate* Find();
};
