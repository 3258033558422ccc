/*
 * Splits the rows into bands, runs the first on the calling thread and the others on threads of
 * their own, and returns only after waiting for them, because they work on this call's local data.
 */
#include "scene3d/filters/RowBands.h"

#include "gui/application/GWinApp.h"
#include "image/GTools.h"
#include "platform/sysinfo.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <algorithm>
#include <memory>
#include <vector>

void InRowBands(long rows, const std::function<void(long, long, bool)>& pass)
{
    int n = GForkRendering::m_CPUNumber;
    if (n <= 0)
    {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        n = info.dwNumberOfProcessors ? int(info.dwNumberOfProcessors) : 1;
    }
    // With 8 threads, 480 rows give 480 / 64 = 7 bands; 40 rows give 0, raised to 1, so pass still
    // runs.
    n = int(std::clamp<long>(std::min<long>(n, rows / 64), 1, 64));
    struct Band
    {
        const std::function<void(long, long, bool)>* pass;
        long first, end;
    };
    std::vector<Band> bands;
    // Filled completely before any thread starts, since threads keep pointers into the vector.
    for (int i = 0; i < n; ++i)
        bands.push_back(Band{&pass, rows * i / n, rows * (i + 1) / n});
    const GWinThread::Function run = [](void* band) -> unsigned
    {
        const Band* b = static_cast<Band*>(band);
        (*b->pass)(b->first, b->end, false);
        return 0;
    };
    std::vector<std::unique_ptr<GWinThread>> threads;
    std::vector<HANDLE> handles;
    std::vector<int> here; // bands without a thread
    for (int i = 1; i < n; ++i)
    {
        auto thread = std::make_unique<GWinThread>(run, &bands[size_t(i)], CREATE_SUSPENDED);
        if (!thread->m_hThread)
        {
            here.push_back(i);
            continue;
        }
        // Cleared while the thread is still suspended, so that the unique_ptr alone owns it.
        thread->m_bAutoDelete = FALSE;
        thread->ResumeThread();
        handles.push_back(thread->m_hThread);
        threads.push_back(std::move(thread));
    }
    pass(bands[0].first, bands[0].end, true);
    for (int i : here)
        run(&bands[size_t(i)]);
    if (!handles.empty())
        GTools::WaitForMultipleObjectsWithInterupt(DWORD(handles.size()), handles.data(), TRUE);
}
