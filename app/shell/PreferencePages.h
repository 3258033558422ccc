// What the pages of the application's preferences share: whole numbers in
// numeric edits with their ranges, and the ranges themselves.
#pragma once

#include "gui/GNumEdit.h"

namespace PreferenceRanges
{
constexpr long MinThreads = 0, MaxThreads = 64;
constexpr long MinUndoSteps = 2, MaxUndoSteps = 100;
constexpr long MinDigits = 0, MaxDigits = 10;
constexpr double MinSnap = 0.0001, MaxSnap = 1000000;
constexpr long MinBackups = 1, MaxBackups = 10000;
constexpr long MinDetails = 0, MaxDetails = 100;
} // namespace PreferenceRanges

/// Binds a whole number to a numeric edit (subclassed on the first call)
/// and refuses values outside min..max when the page is read.
void DDX_WholeNumber(CDataExchange* dx, int id, GNumEdit& edit, long& value, long min, long max);
