// MStatus: the result of a call of the stand-in Maya.
#pragma once

#include "hostsdk/maya/include/MString.h"

class MStatus
{
public:
    enum MStatusCode
    {
        kSuccess = 0,
        kFailure = 1,
        kInvalidParameter = 5,
        kNotFound = 7,
    };

    MStatus() = default;
    MStatus(MStatusCode code) : m_code(code) {}

    MStatusCode statusCode() const { return m_code; }
    bool operator!() const { return m_code != kSuccess; }
    explicit operator bool() const { return m_code == kSuccess; }
    bool operator==(MStatusCode code) const { return m_code == code; }
    MString errorString() const;
    /// Writes "<prefix>: <error string>" to Maya's error output.
    void perror(const char* prefix) const;

private:
    MStatusCode m_code = kSuccess;
};
