"""Lists the functions of Windows programs that sleep in the standard
library's atomic wait, and fails when there is one:

  atomic_waiters.py PROGRAM.exe...

The Windows build's standard library (mingw-w64 GCC 12, no futex) makes
std::atomic<T>::wait, std::barrier, std::latch, std::counting_semaphore and
the wait of a std::stop_callback that runs elsewhere test the value and then
sleep on a condition variable of a shared pool, and the notifying side
signals it without taking that pool's mutex: a notification between the test
and the sleep is lost and the waiter sleeps for ever (a two-thread
std::barrier hung after about 100,000 rounds under Wine). A waiter is a
function that uses the pool (its static `__w`) and calls pthread_cond_wait;
the notifying side alone (a stop request, the pool's destructor) is harmless.
"""
import re
import subprocess
import sys

pool = "std::__detail::__waiter_pool_base::_S_for(void const*)::__w"
start = re.compile(r"^[0-9a-f]+ <(.*)>:$")
found = 0
for program in sys.argv[1:]:
    listing = subprocess.run(["x86_64-w64-mingw32-objdump", "-d", "-C", "--no-show-raw-insn", program],
                             capture_output=True, text=True, check=True).stdout
    function = None
    uses_pool = waits = False

    def report():
        global found
        if function and uses_pool and waits:
            found += 1
            print(f"{program}: {function[:200]}")

    for line in listing.splitlines():
        match = start.match(line)
        if match:
            report()
            function, uses_pool, waits = match.group(1), False, False
        elif pool in line:
            uses_pool = True
        elif "call" in line and "<pthread_cond_wait>" in line:
            waits = True
    report()
sys.exit(1 if found else 0)
