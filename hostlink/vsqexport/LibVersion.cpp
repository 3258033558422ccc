// The 3ds Max interface version that this build of the VSQ exporter is
// made for (given by the build).
#define VSQ_EXPORT extern "C" __attribute__((visibility("default")))

VSQ_EXPORT unsigned long LibVersion()
{
    return VSQ_LIB_VERSION;
}
