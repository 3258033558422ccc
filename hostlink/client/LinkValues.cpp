// The reading helpers of link descriptions and the key rule.
#include "hostlink/client/LinkValues.h"

#include "hostlink/comm/protocol/SceneObjectNode.h"

#include <iterator>

namespace hostlink
{
namespace
{
constexpr std::size_t kLongestItemName = 255;
constexpr std::int32_t kLastValueType = comm::MultiValue::UInt;
} // namespace

const comm::SceneObjectParam& ParameterByName(const comm::SceneObjectParamBlock& block,
                                              const std::string& name)
{
    return block.Param(name);
}

const comm::MultiValue& ValueAtFrame(const comm::SceneObjectParam& param, std::int32_t frame)
{
    return param.ValueForFrame(frame);
}

bool ValuesEqual(const comm::MultiValue& a, const comm::MultiValue& b)
{
    // A type outside the range makes the result false even for a value compared with itself, so
    // SetKeyIfChanged stores such a value rather than dropping it as unchanged.
    return a.Type() >= 0 && a.Type() <= kLastValueType && a == b;
}

std::string LinkItemName(const std::string& name, const std::string& uid)
{
    // An empty name leaves the tag alone: with uid "7", "[7] Box" gives "Box". A name without the
    // tag comes back uncut, however long.
    const std::string prefix = comm::TaggedName(std::string(), uid);
    if (name.compare(0, prefix.size(), prefix) != 0)
        return name;
    return name.substr(prefix.size(), kLongestItemName);
}

void SetKeyIfChanged(comm::SceneObjectParam& param, std::int32_t frame,
                     const comm::MultiValue& value)
{
    auto& keys = param.Values();
    // The first key at or after the frame; when that is begin(), no key lies before it. With keys
    // 0 = A and 10 = B, storing A at 5 adds nothing, while storing C at 5 adds a key that holds up
    // to frame 9.
    const auto at = keys.lower_bound(frame);
    const bool keyed = at != keys.end() && at->first == frame;
    if (at == keys.begin())
    {
        keys[frame] = value; // the first key, or nothing before the frame
        return;
    }
    if (!ValuesEqual(std::prev(at)->second, value))
    {
        if (keyed)
            at->second = value;
        else
            keys.emplace_hint(at, frame, value);
    }
}
} // namespace hostlink
