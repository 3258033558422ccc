// The VRML exporter ("VRML..." of File > Export): the objects become the
// fixed skeleton of a VRML 1.0 file, a library of definitions under the
// switch "Types" used again under the separator "Scene", with pictures
// beside the file (VrmlConversion.h).
#pragma once

#include "app/external/MenuBasedClasses.h"

class Vrmlwriter : public G3D_Exporter
{
public:
    /// "VRML...|VRML file (*.wrl)|*.wrl".
    void file_filter(GString& filter) const override;
    /// Writes the file; the files that could not be written (the VRML file
    /// or a picture) are listed in one message box at the end.
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;

    G_DECLARE_META()
};
