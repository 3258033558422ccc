// Name lists.
#include "hostlink/comm/protocol/NameList.h"

namespace comm
{
// Writes a name list as its count and then its strings, and reads it back in the same order.
void CNameList::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(std::int32_t(names.size()));
    for (const std::string& name : names)
        archive.WriteString(name);
}

void CNameList::Read(CMessageArchive& archive)
{
    const std::int32_t n = archive.ReadInt32();
    // An empty string still takes 4 bytes, its length, so 3 names need at least 12 bytes left.
    archive.CheckCount(n, 4);
    names.assign(std::size_t(n), std::string());
    for (std::string& name : names)
        archive.ReadString(name);
}
} // namespace comm
