"""An XSETTINGS manager, as GNOME's and KDE's settings daemons are one, that publishes a
single setting: Xft/DPI. Run as `python3 xsettings.py DPI` on the desk's DISPLAY: it owns
_XSETTINGS_S0 from the moment it prints "ready" until it is ended."""

import ctypes
import os
import signal
import struct
import sys

_x11 = ctypes.CDLL("libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XCreateSimpleWindow.restype = ctypes.c_ulong
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
_x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_x11.XGetSelectionOwner.restype = ctypes.c_ulong
_x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

_PROP_MODE_REPLACE = 0
_CURRENT_TIME = 0


def settings(dpi):
    """The _XSETTINGS_SETTINGS property, least significant byte first, holding Xft/DPI in
    1024ths of a dot per inch."""
    name = b"Xft/DPI"
    padded = name + b"\0" * (-len(name) % 4)
    setting = struct.pack("<BxH", 0, len(name)) + padded + struct.pack("<Ii", 0, dpi * 1024)
    return struct.pack("<B3xII", 0, 1, 1) + setting


def main():
    dpi = int(sys.argv[1])
    dpy = _x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not dpy:
        sys.exit("cannot open the display")
    window = _x11.XCreateSimpleWindow(dpy, _x11.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    atom = _x11.XInternAtom(dpy, b"_XSETTINGS_SETTINGS", 0)
    data = settings(dpi)
    _x11.XChangeProperty(dpy, window, atom, atom, 8, _PROP_MODE_REPLACE, data, len(data))
    selection = _x11.XInternAtom(dpy, b"_XSETTINGS_S0", 0)
    _x11.XSetSelectionOwner(dpy, selection, window, _CURRENT_TIME)
    _x11.XSync(dpy, 0)
    if _x11.XGetSelectionOwner(dpy, selection) != window:
        sys.exit("another manager owns _XSETTINGS_S0")
    print("ready", flush=True)
    signal.pause()


if __name__ == "__main__":
    main()
