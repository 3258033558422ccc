// The stand-in XSI's application object: its log, its commands, the active
// scene and project. Every call counts as made on the thread that makes it
// (the host counts calls made off its own thread).
#pragma once

#include "hostsdk/xsi/include/xsi_scene.h"

namespace XSI
{
enum siSeverity
{
    siFatalMsg = 1,
    siErrorMsg = 2,
    siWarningMsg = 4,
    siInfoMsg = 8,
};

class Project : public SIObject
{
public:
    using SIObject::SIObject;
    /// The project's property of that name ("PlayControl"), or an invalid
    /// one.
    Property GetProperty(const CString& name) const;
};

class Application
{
public:
    CStatus LogMessage(const CString& text, siSeverity severity = siInfoMsg) const;
    /// Runs a host command ("GetValue", "RemoveAnimation", "DeleteObj");
    /// each is recorded. Fail for an unknown command or arguments it
    /// cannot use.
    CStatus ExecuteCommand(const CString& name, const CValueArray& arguments, CValue& result) const;
    Model GetActiveSceneRoot() const;
    Project GetActiveProject() const;
};
} // namespace XSI
