// MPxCommand: the base of the MEL commands a plug-in registers.
#pragma once

#include "hostsdk/maya/include/MArgList.h"
#include "hostsdk/maya/include/MStatus.h"

class MPxCommand
{
public:
    virtual ~MPxCommand() = default;
    virtual MStatus doIt(const MArgList& args) = 0;
    virtual MStatus undoIt() { return MStatus::kFailure; }
    virtual MStatus redoIt() { return MStatus::kFailure; }
    virtual bool isUndoable() const { return false; }
    virtual bool hasSyntax() const { return true; }

    /// The running command's result, which MEL reads.
    static void setResult(const MString& result);
    static void setResult(bool result);
    static void setResult(int result);
    static void clearResult();
    /// Writes "// Error: <text>" to the script editor.
    static void displayError(const MString& text);
    static void displayInfo(const MString& text);
};
