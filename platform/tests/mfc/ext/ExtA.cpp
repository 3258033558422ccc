// An extension library of the framework tests: joins the resource chain
// while loaded and brings a serialisable class.
#include "platform/mfc/afx.h"

namespace
{
AFX_EXTENSION_MODULE extensionModule;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (!AfxInitExtensionModule(extensionModule, module))
            return FALSE;
        new CDynLinkLibrary(extensionModule);
    }
    else if (reason == DLL_PROCESS_DETACH)
        AfxTermExtensionModule(extensionModule);
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(DllMain)

class CExtensionShape : public CObject
{
    DECLARE_SERIAL(CExtensionShape)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_corners;
        else
            ar >> m_corners;
    }
    int m_corners = 3;
};
IMPLEMENT_SERIAL(CExtensionShape, CObject, 1)
