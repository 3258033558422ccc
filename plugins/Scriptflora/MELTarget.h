// The MEL build: the target "MEL::Builder" that runs a source's derivation
// through the MEL commands and writes its branch structure as a Maya MEL
// script instead of growing a plant, and the manager of a MEL source's
// window.
#pragma once

#include "plugins/lsystem/LSystemTarget.h"
#include "plugins/lsystem/LSystemViewManager.h"

class MELTarget : public LSystemTarget
{
public:
    /// True when the script was written or its overwrite declined; false
    /// with the parser's error on a parse error, and false with the
    /// message of the failure when the file could not be written. The
    /// symbol is not used; a string table handed in is shared.
    bool build_from(const CString& text, Symbol* start, GStringSuite* strings) override;
    GStreamable* make_object_to_store(const CString& text) override;
    CLSystemViewManager* make_view_manager() override;

    G_DECLARE_META()
};

class MELManager : public CLSystemViewManager
{
public:
    G_DECLARE_META()
};
