// MFnPlugin: what a plug-in registers with the stand-in Maya while it is
// loaded.
#pragma once

#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MPxCommand.h"
#include "hostsdk/maya/include/MPxNode.h"
#include "hostsdk/maya/include/MSyntax.h"
#include "hostsdk/maya/include/MTypeId.h"

class MFnPlugin
{
public:
    using CommandCreator = void* (*)();
    using SyntaxCreator = MSyntax (*)();
    using NodeCreator = void* (*)();
    using NodeInitializer = MStatus (*)();

    MFnPlugin(MObject plugin, const char* vendor = "Unknown", const char* version = "Unknown",
              const char* requiredApiVersion = "Any", MStatus* status = nullptr);

    /// Fails when a command of that name is registered already.
    MStatus registerCommand(const MString& name, CommandCreator creator,
                            SyntaxCreator syntax = nullptr);
    /// Fails when this plug-in registered no command of that name.
    MStatus deregisterCommand(const MString& name);
    MStatus registerNode(const MString& name, const MTypeId& id, NodeCreator creator,
                         NodeInitializer initializer, MPxNode::Type type = MPxNode::kDependNode,
                         const MString* classification = nullptr);
    MStatus deregisterNode(const MTypeId& id);

    const MString& vendor() const { return m_vendor; }

private:
    mayasim::PluginRecord* m_plugin;
    MString m_vendor;
};
