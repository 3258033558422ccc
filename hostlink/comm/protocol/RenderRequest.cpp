// Render requests.
#include "hostlink/comm/protocol/RenderRequest.h"

namespace comm
{
namespace
{
// Turns a render request into its wire form and back: the base class's render parameters go first,
// then two counted lists of cookies and a counted list of name lists. Write and Read take the
// fields in the same order, so a change to one needs the same change in the other.
void WriteCookies(CMessageArchive& archive, const std::vector<std::int32_t>& cookies)
{
    archive.WriteInt32(std::int32_t(cookies.size()));
    for (std::int32_t cookie : cookies)
        archive.WriteInt32(cookie);
}

void ReadCookies(CMessageArchive& archive, std::vector<std::int32_t>& cookies)
{
    const std::int32_t n = archive.ReadInt32();
    archive.CheckCount(n, 4);
    cookies.assign(std::size_t(n), 0);
    for (std::int32_t& cookie : cookies)
        archive.ReadInt32(cookie);
}
} // namespace

void CRenderRequest::Write(CMessageArchive& archive) const
{
    CClientRenderParams::Write(archive);
    WriteCookies(archive, targets);
    WriteCookies(archive, owners);
    archive.WriteInt32(std::int32_t(objects.size()));
    for (const CNameList& names : objects)
        archive.WriteObject(names);
}

void CRenderRequest::Read(CMessageArchive& archive)
{
    CClientRenderParams::Read(archive); // resets this record first
    ReadCookies(archive, targets);
    ReadCookies(archive, owners);
    const std::int32_t n = archive.ReadInt32();
    // The count passes this check before it sizes the vector, and converting it to size_t relies
    // on that.
    archive.CheckCount(n, 4);
    objects.assign(std::size_t(n), CNameList());
    for (CNameList& names : objects)
        archive.ReadObject(names);
}

void CRenderRequest::Reset()
{
    CClientRenderParams::Reset();
    targets.clear();
    owners.clear();
    objects.clear();
}
} // namespace comm
