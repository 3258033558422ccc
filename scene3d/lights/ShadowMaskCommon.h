// ShadowMaskCommon: the classes of scene objects that cast no shadow into
// shadow masks; classes register themselves at library start-up.
#pragma once

class GMetaClass;

class ShadowMaskCommon
{
public:
    static void ExcludeTypeOfObject(const GMetaClass& meta);
    /// The class or one of its bases was excluded.
    static bool IsTypeExcluded(const GMetaClass& meta);
};
