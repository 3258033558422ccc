// Linked into every test program and the programs the tests run. Mesa's
// off-screen renderer keeps allocations made at its first make-current until
// the process ends, and so does libdbus the session bus connection that the
// presenter's first window may open; the leak checker is not to report them.
// Nor what the plant engine's Python interpreter holds while it runs: it
// keeps its objects in arenas of its own, which the checker does not search
// (a fuzz target checks for leaks after each input, the interpreter alive).
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n"
           "leak:libdbus-1.so\n"
           "leak:libpython3\n";
}
