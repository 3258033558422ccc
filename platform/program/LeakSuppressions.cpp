// Linked into every test program and the programs the tests run. Mesa's
// off-screen renderer keeps allocations made at its first make-current until
// the process ends, and so does libdbus the session bus connection that the
// presenter's first window may open; the leak checker is not to report them.
// The plant engine's Python interpreter needs no entry: under the address
// sanitiser it keeps its objects on the C library's heap, where the checker
// follows them while it runs, and it is finalised when the engine goes, so
// what a script or the engine's module loses is reported.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n"
           "leak:libdbus-1.so\n";
}
