// The importers of plant files (*.msh): into the scene, where the plant
// becomes one object, and into an object library, where it is stored with
// its thumbnail. A plant's script runs only after the user agreed.
//
// `PyGreenfetcher::import_objects` reads the file into the engine, asks the consent question for a
// script that is not trusted (`ScriptConsent::Approve` with the plant's name and the file),
// compiles, builds, and appends one plant labelled by `G3D_Creator::SetUniqueLabel` with the
// plant's name or the file's stem; a "VLO1" plant keeps its file as its block. Any failure appends
// nothing. `PyPlantLibraryImporter` checks that the library opens for writing (string 11 once,
// nothing imported otherwise), stores each plant under its label in "QXT Plants" with the engine's
// thumbnail as icon (none without one), then shows the library window at that folder
// (`ToolWindowEntry::child`).
#pragma once

#include "app/external/MenuBasedClasses.h"

#include <vector>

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

class PyPlantLibraryImporter : public PyGreenfetcher
{
public:
    PyPlantLibraryImporter();
    ~PyPlantLibraryImporter() override;

    /// "QXT Files into Library...|Quorvane msh file|*.msh".
    void file_filter(GString& filter) const override;
    /// Asks for a library and plant files, then stores them.
    void import_it() override;
    /// Stores each plant file's plant in the library's folder "QXT Plants"
    /// (made when missing) under its label, with its thumbnail; a library
    /// that cannot be written is told once and nothing is imported. The
    /// number of plants stored.
    int import_into(const char* library, const std::vector<GString>& files);
    /// Whether the library can be opened for writing; told when not.
    static bool LibraryWritable(const char* library);

    G_DECLARE_META()
};
