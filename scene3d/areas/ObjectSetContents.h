// ObjectSetContents: the contents of areas that place procedural objects.
#pragma once

class ObjectSetContents
{
public:
    /// Procedural objects, those in areas too, are loaded with the project.
    static inline bool PreloadObjects = true;
};
