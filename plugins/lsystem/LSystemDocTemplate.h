// The template of the L-system source documents, served by this module.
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
