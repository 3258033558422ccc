/*
 * Gives MIX link codes their log names and answers two questions about the protocol: whether a
 * command carries a request id, and whether a mapping name belongs to the link. The functions keep
 * no changing state, so they can be called in any order.
 */
#include "hostlink/mix/MixCodes.h"

#include <cstring>

namespace mix
{
const char* CodeName(std::uint32_t code)
{
    switch (code)
    {
    case MIX_ERROR:
        return "MIX_ERROR";
    case MIX_BEFORE_RENDER:
        return "MIX_BEFORE_RENDER";
    case MIX_AFTER_RENDER:
        return "MIX_AFTER_RENDER";
    case MIX_CANCEL_RENDER:
        return "MIX_CANCEL_RENDER";
    case MIX_RENDER:
        return "MIX_RENDER";
    case MIX_GET_OBJECT_LIST:
        return "MIX_GET_OBJECT_LIST";
    case MIX_GET_OBJECT_ANIM:
        return "MIX_GET_OBJECT_ANIM";
    case MIX_SEND_ZBUFFER:
        return "MIX_SEND_ZBUFFER";
    case MIX_OK:
        return "MIX_OK";
    case MIX_PERCENT_DONE:
        return "MIX_PERCENT_DONE";
    case MIX_EXPORT_LIGHT:
        return "MIX_EXPORT_LIGHT";
    case MIX_DELETE_SUPOBJ:
        return "MIX_DELETE_SUPOBJ";
    case MIX_TIME_CHANGED:
        return "MIX_TIME_CHANGED";
    case MIX_GET_TIME_RANGE:
        return "MIX_GET_TIME_RANGE";
    case MIX_SET_TIME_RANGE:
        return "MIX_SET_TIME_RANGE";
    case MIX_USER:
        return "MIX_USER";
    case MIX_SET_OBJECT_ANIM:
        return "MIX_SET_OBJECT_ANIM";
    case MIX_SET_ABUFFER_LINE:
        return "MIX_SET_ABUFFER_LINE";
    case MIX_GET_ABUFFER_LINE:
        return "MIX_GET_ABUFFER_LINE";
    case MIX_GET_SUS:
        return "MIX_GET_SUS";
    case MIX_SET_SUS:
        return "MIX_SET_SUS";
    case MIX_GET_SUS_UNITS:
        return "MIX_GET_SUS_UNITS";
    case MIX_GET_SUS_SCALE:
        return "MIX_GET_SUS_SCALE";
    case MIX_SET_SUS_UNITS:
        return "MIX_SET_SUS_UNITS";
    case MIX_SET_SUS_SCALE:
        return "MIX_SET_SUS_SCALE";
    case MIX_CANCEL_CONNECTION:
        return "MIX_CANCEL_CONNECTION";
    // MIX_OBJECT_C and MIX_OBJECT_F have no case and end here too, so a caller must test for null
    // before printing the name.
    default:
        return nullptr;
    }
}

bool CarriesRequestId(std::uint32_t code)
{
    // A code added here moves its payload to kAnswerOffset, so both ends of the link need the same
    // list.
    return code == MIX_GET_OBJECT_LIST || code == MIX_GET_OBJECT_ANIM ||
           code == MIX_SET_OBJECT_ANIM;
}

bool IsLinkMappingName(const char* name)
{
    static const char* const kPrefixes[] = {"MRV_MAX_", "MrvMax"};
    if (!name)
        return false;
    // The match is case-sensitive and needs at least one character after the prefix:
    // "MrvMaxRendStr" passes, "MRV_MAX_" alone does not.
    for (const char* prefix : kPrefixes)
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0 && name[std::strlen(prefix)])
            return true;
    return false;
}
} // namespace mix
