// Work on the rows of a finished picture shared among as many threads as
// the renderings use.
#pragma once

#include <functional>

/// Runs pass(first, end, leading) over bands of the rows [0, rows), as many
/// as the renderings' threads, at least 64 rows each; the leading band (the
/// one that may show progress) runs on this thread, and all have ended on
/// return. The bands' rows are disjoint.
void InRowBands(long rows, const std::function<void(long, long, bool)>& pass);
