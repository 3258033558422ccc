// Object records of the persistent streams.
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

void opstream::writePointer(const GStreamable* object)
{
    writeStreamablePointer(object, false);
}

void opstream::writeStreamablePointer(const GStreamable*, bool)
{
    throw GLibraryException("Object records are not available yet");
}
