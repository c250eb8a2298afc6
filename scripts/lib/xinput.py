"""Mouse and keys as a user gives them, through the X server's XTest
extension (libXtst, through ctypes), for the window checks:

  xinput.py click X Y        press and release the left button at X Y
  xinput.py press X Y        move to X Y and press the left button
  xinput.py move X Y         move with the button as it is (a drag)
  xinput.py release X Y      move to X Y and let the button go
  xinput.py type TEXT        type TEXT (backslash escapes; \\n is Enter)
  xinput.py key NAME...      press and release keys by X keysym name

Each step waits until the server has taken it.
"""
import ctypes, sys, time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")

def sync():
    x11.XSync(display, 0)
    time.sleep(0.05)

def key(name):
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    if code == 0:
        sys.exit("no key for " + name)
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    sync()

def move(x, y):
    xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
    sync()

def button(down):
    xtst.XTestFakeButtonEvent(display, 1, 1 if down else 0, 0)
    sync()

# Characters typed with a key of another name (no shifted ones).
names = {"\\": "backslash", "/": "slash", "\n": "Return", " ": "space", ".": "period", "-": "minus"}
action = sys.argv[1]
if action == "click":
    move(sys.argv[2], sys.argv[3])
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    sync()
elif action in ("press", "move", "release"):
    move(sys.argv[2], sys.argv[3])
    if action != "move":
        button(action == "press")
elif action == "type":
    for c in sys.argv[2].encode().decode("unicode_escape"):
        key(names.get(c, c))
elif action == "key":
    for name in sys.argv[2:]:
        key(name)
else:
    sys.exit("unknown action " + action)
