/*
 * Forwards requests for a screen change to a table of callbacks installed from outside, held in
 * one atomic pointer. A request made while no table is installed, or whose callback is null, does
 * nothing.
 */
#include "graphics/screen/mode_def.h"

#include <atomic>

static std::atomic<const ModeRequests*> spRequests{nullptr};

// Only the pointer is kept, so the table must outlive its use.
void mode_requests_install(const ModeRequests* p_requests) { spRequests.store(p_requests); }

void mode_request_change(ModeDef* p_mode)
{
    // Loaded once, so the test and the call use the same table.
    const ModeRequests* p = spRequests.load();
    if (p != nullptr && p->mpModeChange != nullptr) p->mpModeChange(p_mode);
}

void mode_request_submode(int32_t submode_index)
{
    const ModeRequests* p = spRequests.load();
    if (p != nullptr && p->mpSubmodeChange != nullptr) p->mpSubmodeChange(submode_index);
}

void mode_request_submode_next(void)
{
    const ModeRequests* p = spRequests.load();
    if (p != nullptr && p->mpSubmodeNext != nullptr) p->mpSubmodeNext();
}

void mode_request_attract(void)
{
    const ModeRequests* p = spRequests.load();
    if (p != nullptr && p->mpAttract != nullptr) p->mpAttract();
}
