#include "liveries/scan_workers.h"

#include "core/log.h"

#include <fmt/format.h>
#include <pthread.h>

#include <system_error>

ScanWorkers::ScanWorkers(int count) {
    m_threads.reserve(static_cast<std::size_t>(count < 1 ? 1 : count));
    for (int i = 0; i < (count < 1 ? 1 : count); ++i) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            gf_logError(fmt::format("livery scan worker {} could not start: {}", i + 1, e.what()));
        }
    }
    if (m_threads.empty())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no livery scan worker could start");
}

ScanWorkers::~ScanWorkers() {
    // The stop wakes every waiting worker; the threads join as the vector
    // goes.
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_threads.clear();
}

void ScanWorkers::run(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_wake.notify_one();
}

void ScanWorkers::work() {
    pthread_setname_np(pthread_self(), "LiveryScan");
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            // Stop only once the queue is empty: every handed-over task runs
            // and counts itself out.
            m_wake.wait(lock, [this] { return !m_tasks.empty() || m_stopping; });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // A task keeps its own exception for its future; anything else
        // that escapes is logged, so the worker lives on for the next file.
        try {
            task();
        } catch (const std::exception& e) {
            gf_logError(fmt::format("exception in LiveryScan: {}", e.what()));
        }
    }
}
