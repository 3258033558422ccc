// GObjectLibraryViewer: the browser of object libraries.
#pragma once

class GObjectLibraryViewer
{
public:
    /// Bits of the browser's options.
    enum Option : unsigned
    {
        ConfirmDelete = 1,
        ConfirmReplace = 2,
        ConfirmCopy = 4,
        ConfirmMove = 8,
        OpenWithProject = 16,
        ShowSubtrees = 32,
        ConfirmShortcut = 64,
        OpenReadOnly = 128,
    };
    static constexpr int OptionCount = 8;
    /// Every confirmation and both opening options, no subtrees.
    static inline unsigned gOptions = 223;
};
