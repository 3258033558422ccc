// The importer of plant files (*.msh) into the scene: the plant's script
// runs only after the user agreed, and the plant becomes one object.
#pragma once

#include "app/external/MenuBasedClasses.h"

class IPlantEngine;

class PyGreenfetcher : public G3D_Importer
{
public:
    PyGreenfetcher();
    ~PyGreenfetcher() override;

    /// "QXT File into Scene...|Quorvane msh file|*.msh".
    void file_filter(GString& filter) const override;
    /// Reads one plant file and appends at most one plant object; a file
    /// that does not read, a script refused or failing, appends nothing.
    void import_objects(const char* path, G3D_Object_List& objects) override;

    G_DECLARE_META()

protected:
    IPlantEngine* m_engine;
};
