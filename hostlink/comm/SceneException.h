// The one exception of the link library: every error it finds is thrown as
// an ESceneException with a fixed text, which the link's clients show.
//
// Errors are `ESceneException` with fixed texts, which the clients show.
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
