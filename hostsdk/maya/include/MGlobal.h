// MGlobal: MEL and the script editor of the stand-in Maya.
#pragma once

#include "hostsdk/maya/include/MArrays.h"
#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MStatus.h"

class MGlobal
{
public:
    enum ListAdjustment
    {
        kReplaceList = 0,
        kAddToList,
    };

    /// Runs MEL; every command a plug-in runs is logged.
    static MStatus executeCommand(const MString& command, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MString& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, int& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    /// A command whose result is a list of names, parted by blanks.
    static MStatus executeCommand(const MString& command, MStringArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static void displayInfo(const MString& text);
    static void displayWarning(const MString& text);
    static void displayError(const MString& text);
    static bool isYAxisUp();
    static MStatus selectByName(const MString& name, ListAdjustment adjustment = kAddToList);
    /// Deletes the node and what is below it; the handle is null after.
    static MStatus deleteNode(MObject& node);
};
