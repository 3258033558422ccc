// Identifiers in their registry form, automation strings, and creation
// through the table a program offers and through the registry.
#include "platform/com.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Identifiers, automation strings and object creation are checked around one sample class
// identifier. Creation is followed through its sources in turn: nothing registered, a class object
// offered by the program, that object revoked, and finally a registry entry whose module is
// absent. The order matters, because the registry entry would change the result of the earlier
// checks for an unregistered class.
constexpr GUID kSample = {
    0xDB7556B0, 0x5733, 0x11D4, {0x81, 0x14, 0x00, 0xA0, 0x24, 0x18, 0x9A, 0x69}};

TEST(ComIdentifiers, TheRegistryFormReadsBackAndOtherTextsAreRefused)
{
    // The text has 38 characters, and the returned count of 39 includes the NUL.
    char text[39];
    ASSERT_EQ(MrvGuidToString(kSample, text, sizeof text), 39);
    EXPECT_STREQ(text, "{DB7556B0-5733-11D4-8114-00A024189A69}");
    GUID read{};
    EXPECT_EQ(MrvGuidFromString("{db7556b0-5733-11d4-8114-00a024189a69}", &read), S_OK);
    EXPECT_EQ(read, kSample);
    // In turn: no braces, a digit too few, a digit that is not hexadecimal, a wrong separator, and
    // no text. On the first pass read still holds kSample, so the null identifier has to come from
    // the refused call.
    for (const char* bad :
         {"DB7556B0-5733-11D4-8114-00A024189A69", "{DB7556B0-5733-11D4-8114-00A024189A6}",
          "{DB7556B0-5733-11D4-8114-00A024189A6G}", "{DB7556B0+5733-11D4-8114-00A024189A69}", ""})
    {
        EXPECT_EQ(MrvGuidFromString(bad, &read), CO_E_CLASSSTRING) << bad;
        EXPECT_EQ(read, IID_NULL) << bad;
    }
    wchar_t wide[38];
    EXPECT_EQ(StringFromGUID2(kSample, wide, 38), 0); // one short of the NUL
}

TEST(ComIdentifiers, StringsKeepTheirLengthAndUnknownProgIdsAreNotRegistered)
{
    BSTR text = SysAllocStringLen(L"a\0b", 3);
    // The length is stored with the string; counting up to the first NUL would give 1.
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], L'\0');
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text;
    // The variant owns the string by now, so this call frees it and text must not be used or freed
    // afterwards.
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    CLSID clsid = kSample;
    EXPECT_EQ(CLSIDFromProgID(L"No.Such.Program", &clsid), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(clsid, IID_NULL);
    // Starts as a non-null pointer, so the check below proves that a failed creation clears it.
    void* object = &clsid;
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

/// A class object a program offers, counting what it is asked.
struct Offered final : IClassFactory
{
    ULONG references = 1;
    int made = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return *object = nullptr, E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // The object lives on the test's stack, so reaching zero must not delete it; the count is only
    // there to be checked.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        ++made;
        // The factory hands out itself as the new object, which lets the test recognise the result
        // by its address.
        return QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST(ComCreation, TheProgramsOwnClassObjectsComeFirstAndGoWhenRevoked)
{
    Offered offered;
    DWORD cookie = 0;
    ASSERT_EQ(
        CoRegisterClassObject(kSample, &offered, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
        S_OK);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&offered));
    EXPECT_EQ(offered.made, 1);
    object->Release();
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // Back at the initial 1: the created pointer was released, and revoking dropped what the
    // registration held.
    EXPECT_EQ(offered.references, 1u);
    // A cookie is good for one revocation.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    // A registered module that does not load.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT,
                              "CLSID\\{DB7556B0-5733-11D4-8114-00A024189A69}\\InprocServer32", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char missing[] = "/no/such/server.so";
    // The unnamed value of InprocServer32 holds the module's path, and sizeof counts the NUL that
    // REG_SZ data should include.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing), sizeof missing);
    RegCloseKey(key);
    // The different error shows that the registry entry was found and that loading its module is
    // what failed.
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CO_E_DLLNOTFOUND);
}
} // namespace
