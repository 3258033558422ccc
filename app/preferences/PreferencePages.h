// What the application's preferences share: the ranges of their pages,
// whole numbers in numeric edits, and flags and numbers of the registry
// section "Advanced" read with the current value as the default.
//
// Each is a `GPreference` with a property page of `app/app.rc`.
#pragma once

#include "gui/dialogs/GNumEdit.h"
#include "gui/dialogs/GPreference.h"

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

namespace AdvancedSettings
{
/// The section "Advanced".
inline const char* Section()
{
    return GPreference::AdvancedUserTopic;
}
/// A flag; any stored value but 0 is on, nothing stored keeps `current`.
bool ReadFlag(const char* key, bool current);
/// Stored as 0 or 1.
void WriteFlag(const char* key, bool on);
long ReadNumber(const char* key, long current);
} // namespace AdvancedSettings
