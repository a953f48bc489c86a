"""Xlib through ctypes, for what the X tools are too slow or too coarse for: grabbing the
screen many times a second while a window fades in, and seeing windows that are mapped for
a moment only. Xlib ends the process when a connection's server dies, so no connection
here outlives the call or the `with` block that opened it.
"""

import collections
import ctypes
import select
import subprocess
import threading

_x11 = ctypes.CDLL("libX11.so.6")
_x11.XInitThreads()  # before any other call: the map watch talks to the server from a thread of its own

Window = ctypes.c_ulong
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = Window
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XGrabServer.argtypes = [ctypes.c_void_p]
_x11.XUngrabServer.argtypes = [ctypes.c_void_p]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.c_void_p]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetSelectionOwner.restype = Window
_x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

# A window may be gone by the time it is asked about; that is expected, not fatal.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda dpy, err: 0)
_x11.XSetErrorHandler(_ERROR_HANDLER)

_ALL_PLANES = 0xFFFFFFFFFFFFFFFF
_Z_PIXMAP = 2
_MAP_NOTIFY = 19
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_IS_VIEWABLE = 2


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", Window), ("window", Window),
                ("override_redirect", ctypes.c_int)]


class XError(AssertionError):
    pass


class Connection:
    def __init__(self, display):
        self.dpy = _x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise XError(f"cannot open display {display}")
        self.root = _x11.XDefaultRootWindow(self.dpy)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        _x11.XCloseDisplay(self.dpy)

    def grab(self, rect):
        """What the screen shows in rect (x, y, w, h), as a Frame."""
        x, y, w, h = rect
        ptr = _x11.XGetImage(self.dpy, self.root, x, y, w, h, _ALL_PLANES, _Z_PIXMAP)
        if not ptr:
            raise XError(f"XGetImage of {rect} failed")
        image = ctypes.cast(ptr, ctypes.POINTER(_Image)).contents
        try:
            if image.bits_per_pixel != 32 or image.byte_order != 0 or image.red_mask != 0xFF0000:
                raise XError(f"unexpected pixel layout: {image.bits_per_pixel} bpp, order {image.byte_order}")
            raw = ctypes.string_at(image.data, image.bytes_per_line * h)
        finally:
            _x11.XFree(image.data)
            _x11.XFree(ptr)
        stride, rgb = image.bytes_per_line, bytearray(w * h * 3)
        if stride != w * 4:
            raw = b"".join(raw[row * stride:row * stride + w * 4] for row in range(h))
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]  # BGRX to RGB
        return Frame(w, h, bytes(rgb))

    def selection_owner(self, name):
        """The window that owns the selection, or 0."""
        return _x11.XGetSelectionOwner(self.dpy, _x11.XInternAtom(self.dpy, name.encode(), 0))

    def top_level(self):
        """The mapped top-level windows, bottom to top: [(id, name, (x, y, w, h))]."""
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        if not _x11.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(children)
        found = []
        for wid in ids:
            attrs = _Attributes()
            if not _x11.XGetWindowAttributes(self.dpy, wid, ctypes.byref(attrs)) or attrs.map_state != _IS_VIEWABLE:
                continue
            name = ctypes.c_char_p()
            text = None
            if _x11.XFetchName(self.dpy, wid, ctypes.byref(name)) and name.value is not None:
                text = name.value.decode("latin-1")
                _x11.XFree(name)
            found.append((hex(wid), text, (attrs.x, attrs.y, attrs.width, attrs.height)))
        return found


class Frame:
    """An RGB picture of part of the screen."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def crop(self, rect):
        x, y, w, h = rect
        rows = (self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h))
        return Frame(w, h, b"".join(rows))

    def mean(self):
        """Mean brightness, 0..255."""
        return sum(self.rgb) / len(self.rgb)

    def count_near(self, colour, tolerance=12):
        """How many pixels lie within tolerance of colour in every channel."""
        hits = -1
        for channel, value in enumerate(colour):
            table = bytes(1 if abs(v - value) <= tolerance else 0 for v in range(256))
            hits &= int.from_bytes(self.rgb[channel::3].translate(table), "big")
        return hits.bit_count()

    def background(self):
        """The most frequent colour, from a sample of the pixels."""
        step = 3 * 97
        return collections.Counter(self.rgb[i:i + 3] for i in range(0, len(self.rgb) - 2, step)).most_common(1)[0][0]

    def save(self, path):
        ppm = b"P6 %d %d 255\n" % (self.width, self.height) + self.rgb
        subprocess.run(["convert", "ppm:-", path], input=ppm, check=True, capture_output=True, timeout=60)
        return path


class MapWatch:
    """Notes every top-level window as it is mapped, with the stack at that moment: windows
    that show for a fraction of a second are seen too. The server is held while the stack is
    read, so the picture is consistent."""

    def __init__(self, display):
        self.display = display
        self.maps = []  # [(id, name, geometry, stack)]; stack as Connection.top_level
        self._stop = threading.Event()
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        if not self._ready.wait(5):
            raise XError("the map watch did not start")
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(5)

    def names(self):
        return [name for _, name, _, _ in self.maps]

    def _run(self):
        with Connection(self.display) as conn:
            _x11.XSelectInput(conn.dpy, conn.root, _SUBSTRUCTURE_NOTIFY_MASK)
            _x11.XSync(conn.dpy, 0)
            self._ready.set()
            event = (ctypes.c_long * 24)()
            fd = _x11.XConnectionNumber(conn.dpy)
            while not self._stop.is_set():
                if not _x11.XPending(conn.dpy):
                    select.select([fd], [], [], 0.05)
                    continue
                _x11.XNextEvent(conn.dpy, event)
                mapped = ctypes.cast(event, ctypes.POINTER(_MapEvent)).contents
                if mapped.type != _MAP_NOTIFY:
                    continue
                _x11.XGrabServer(conn.dpy)
                stack = conn.top_level()
                _x11.XUngrabServer(conn.dpy)
                _x11.XSync(conn.dpy, 0)
                mine = [w for w in stack if w[0] == hex(mapped.window)]
                name, geometry = (mine[0][1], mine[0][2]) if mine else (None, None)
                self.maps.append((hex(mapped.window), name, geometry, stack))
