// The scan-task throttle: the add-on airport scan and the livery scan run
// each file on a detached task, never more at once than the machine has
// hardware threads. A launcher waits for a slot and counts the task in; each
// task counts itself out as its last action, also after an error.
#pragma once

#include <atomic>

// Scan tasks running now. Incremented by the single launcher thread of a
// scan after gf_waitForTaskSlot, decremented by each task (gf_taskFinished).
extern std::atomic<int> g_runningTasks;
// Tasks allowed at once; at least 1. Set by the start-up.
extern std::atomic<int> g_taskLimit;

// Sets g_taskLimit; a count below 1 (hardware_concurrency may answer 0) is 1.
void gf_setTaskLimit(int limit);
// Returns once g_runningTasks is below g_taskLimit. Sleeps on a condition
// variable that gf_taskFinished notifies, so a freed slot is taken at once.
void gf_waitForTaskSlot();
void gf_taskFinished();
