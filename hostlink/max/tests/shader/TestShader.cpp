// A shader library for the tests of maxlink60: nothing but a name of its
// own and the version text every plug-in exports.
extern "C" __attribute__((visibility("default"))) const char* MaxLinkTestShaderName()
{
    return "test shader";
}
