// The one exception of the link library: every error it finds is thrown as
// an ESceneException with a text, which the link's clients show: the fixed
// texts the link's descriptions give, and for sizes and counts of our own
// the field and the value found (mrv::FieldError).
#pragma once

#include <stdexcept>
#include <string>

namespace comm
{
class ESceneException : public std::runtime_error
{
public:
    explicit ESceneException(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};
} // namespace comm
