// The stand-in XSI's automation object "XSI.Application", which XSI offers
// to the modules it loads: after the IDispatch methods its interface has
// four methods, the fourth answering the installation folder.
//
// The automation interface {DB7556B0-5733-11D4-8114-00A024189A69} of "XSI.Application", whose
// fourth method after IDispatch's answers the installation folder.
#pragma once

#include "platform/com.h"

namespace XSI
{
/// {DB7556B0-5733-11D4-8114-00A024189A69}
extern const IID IID_XSIApplication;
/// The class id that "XSI.Application" names.
extern const CLSID CLSID_XSIApplication;

enum siInstallationPath
{
    siFactoryPath = 1,
};

struct XSIApplication : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_Version(BSTR* version) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Busy(LONG* busy) = 0;
    /// siFactoryPath: the installation folder.
    virtual HRESULT STDMETHODCALLTYPE get_InstallationPath(LONG selector, BSTR* path) = 0;

protected:
    ~XSIApplication() = default;
};
} // namespace XSI
