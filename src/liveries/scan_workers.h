// The worker threads of one folder walk. Each aircraft.cfg is one scan task.
// A thread per file would cost more than reading the file (starting a
// thread takes some hundred microseconds here, reading an aircraft.cfg about
// sixty), and so would a hand-over per file to a sleeping thread; so a few
// threads, no more than tasks may run at once, take the tasks of the whole
// folder from one queue in the order they were handed over. The worker that
// takes a task counts it in (g_runningTasks, after gf_waitForTaskSlot) right
// before it starts it, and the task counts itself out when it ends.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ScanWorkers {
public:
    // Starts up to count workers (at least one is asked for). A worker that
    // cannot start is logged; with none running the constructor throws
    // std::system_error.
    explicit ScanWorkers(int count);
    // Finishes the handed-over tasks, then stops and joins the workers.
    ~ScanWorkers();
    ScanWorkers(const ScanWorkers&) = delete;
    ScanWorkers& operator=(const ScanWorkers&) = delete;

    // Queues a task; a free worker runs it. The task must not throw (a
    // packaged task keeps its exception for its future).
    void run(std::function<void()> task);

private:
    void work();

    // A plain flag and condition variable, not a stop token: waits on a
    // stop token can sleep through the stop with the Windows build's
    // standard library, and the join then hangs.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks; // guarded by m_mutex
    bool m_stopping = false;                   // guarded by m_mutex
    std::vector<std::jthread> m_threads;
};
