// A plug-in that needs a function no library supplies.
extern "C" int MrvTestNoSuchFunction();

extern "C" int UnresolvedValue()
{
    return MrvTestNoSuchFunction();
}
