/*
 * The mutex's existence is the lock: nobody waits on it or owns it, and keeping the handle open
 * keeps the name taken. create stores the handle only when it made the mutex itself, and release
 * closes it.
 */
#include "platform/win32/named_mutex.h"
#include "platform/win32/utf.h"

#include <windows.h>

#include <system_error>

namespace win32 {

NamedMutex::~NamedMutex() {
    release();
}

MutexOutcome NamedMutex::create(const std::string& name) {
    release();
    m_problem.clear();
    m_name = name;
    std::u16string wide;
    // Zero means the conversion succeeded.
    if (MultiByteToWideChar(name, wide) != 0) {
        m_problem = "the mutex name is not UTF-8";
        return MutexOutcome::failed;
    }
    const std::wstring wideName(wide.begin(), wide.end());
    HANDLE handle = ::CreateMutexW(nullptr, FALSE, wideName.c_str());
    // Read straight after the call, before another one can change it: an existing mutex also
    // yields a valid handle, and only this code tells the two cases apart.
    const DWORD error = ::GetLastError();
    if (handle == nullptr) {
        m_problem = std::system_category().message(static_cast<int>(error));
        return MutexOutcome::failed;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        // Opened the other copy's mutex: not ours to keep.
        ::CloseHandle(handle);
        return MutexOutcome::alreadyExists;
    }
    m_handle = handle;
    return MutexOutcome::created;
}

std::string NamedMutex::holderName() const {
    return m_name;
}

bool NamedMutex::held() const {
    return m_handle != nullptr;
}

void NamedMutex::release() {
    if (m_handle != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
}

} // namespace win32
