// The stand-in 3ds Max's scene export: the exporter class a plug-in
// derives from, the scene handed to it and the walk over its nodes.
#pragma once

#include "hostsdk/max/include/MaxPlugin.h"

inline constexpr SClass_ID SCENE_EXPORT_CLASS_ID = 0xA20;

// What a node's call-back answers to the walk.
inline constexpr int TREE_CONTINUE = 0;
inline constexpr int TREE_IGNORECHILDREN = 1;
inline constexpr int TREE_ABORT = 2;

/// Called for each node of a walk over the scene.
class ITreeEnumProc
{
public:
    virtual ~ITreeEnumProc() = default;
    virtual int callback(INode* node) = 0;
};

class IScene
{
public:
    virtual ~IScene() = default;
    /// Calls `proc` for every node below the root, a parent before its
    /// children; 0 when a call-back aborted the walk.
    virtual int EnumTree(ITreeEnumProc* proc) = 0;
};

/// What an export is handed besides the core interface.
class ExpInterface
{
public:
    IScene* theScene = nullptr;
};

/// The option of an export of the selected nodes only.
inline constexpr DWORD SCENE_EXPORT_SELECTED = 1;

/// A file type of the Export command; the host creates the exporter from
/// its class descriptor and deletes it after the export.
class SceneExport
{
public:
    virtual ~SceneExport() = default;
    virtual int ExtCount() = 0;
    /// Extension `n`, without the dot.
    virtual const char* Ext(int n) = 0;
    virtual const char* LongDesc() = 0;
    /// The file type's name in the Export command.
    virtual const char* ShortDesc() = 0;
    virtual const char* AuthorName() = 0;
    virtual const char* CopyrightMessage() = 0;
    virtual const char* OtherMessage1() = 0;
    virtual const char* OtherMessage2() = 0;
    virtual unsigned int Version() = 0;
    virtual void ShowAbout(HWND parent) = 0;
    /// Writes the file; 1 on success (or when the user cancelled), 0 on
    /// failure.
    virtual int DoExport(const char* name, ExpInterface* ei, Interface* i,
                         BOOL suppressPrompts = FALSE, DWORD options = 0) = 0;
    virtual BOOL SupportsOptions(int, DWORD) { return FALSE; }
};
