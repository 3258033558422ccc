// MGlobal: MEL and the script editor of the stand-in Maya.
#pragma once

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
    static void displayInfo(const MString& text);
    static void displayWarning(const MString& text);
    static void displayError(const MString& text);
    static bool isYAxisUp();
    static MStatus selectByName(const MString& name, ListAdjustment adjustment = kAddToList);
};
