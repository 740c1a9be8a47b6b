"""A desktop of its own for one run: an X display, a session bus with the accessibility bus on it, the
pointer and keyboard through xdotool, pictures of the screen, and the accessibility tree that the
application's widgets publish.

Everything is read the way a person or a screen reader would find it; nothing is asked of the
application itself.
"""

import collections
import dataclasses
import os
import selectors
import shutil
import signal
import struct
import subprocess
import time
import zlib

from sample_site import StepFailed, start_child

# The tools the run drives the desktop with, and the Debian package of each.
TOOLS = {
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "import": "imagemagick",
    "dbus-daemon": "dbus-daemon",
}
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

POLL_SECONDS = 0.1


def missing_tools():
    """The Debian packages this run needs that the machine lacks."""
    missing = [package for tool, package in TOOLS.items() if shutil.which(tool) is None]
    if not os.access(AT_SPI_BUS_LAUNCHER, os.X_OK):
        missing.append("at-spi2-core")
    try:
        import gi

        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        missing += ["python3-gi", "gir1.2-atspi-2.0"]
    return missing


def wait_until(what, probe, deadline_seconds):
    """Polls `probe` until it returns something true and returns that; fails naming `what` at the deadline."""
    deadline = time.monotonic() + deadline_seconds
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except StepFailed as error:
            last_error = error
        if time.monotonic() >= deadline:
            raise StepFailed(f"timed out after {deadline_seconds} s waiting for {what}"
                             + (f": {last_error}" if last_error else ""))
        time.sleep(POLL_SECONDS)


def _read_until(stream_fd, done, deadline_seconds, what):
    """Reads a child's pipe until `done(data)` holds, failing at the deadline."""
    with selectors.DefaultSelector() as selector:
        selector.register(stream_fd, selectors.EVENT_READ)
        data = b""
        deadline = time.monotonic() + deadline_seconds
        while not done(data):
            left = deadline - time.monotonic()
            if left <= 0 or not selector.select(left):
                raise StepFailed(f"{what} did not start within {deadline_seconds} s")
            chunk = os.read(stream_fd, 4096)
            if not chunk:
                raise StepFailed(f"{what} ended before it started")
            data += chunk
        return data.decode()


# --- Pictures of the screen -------------------------------------------------------------------------------


@dataclasses.dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2

    def __bool__(self):
        return self.width > 0 and self.height > 0


class Picture:
    """One picture of the whole screen, as 8-bit RGB rows."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels

    @staticmethod
    def from_ppm(data):
        # P6 header: magic, width, height, maximum value, each followed by white space.
        fields = []
        position = 0
        while len(fields) < 4:
            while data[position:position + 1].isspace():
                position += 1
            start = position
            while not data[position:position + 1].isspace():
                position += 1
            fields.append(data[start:position])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise StepFailed(f"the screen picture is not 8-bit PPM ({fields[0]!r}, {fields[3]!r})")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[position + 1:position + 1 + width * height * 3]
        return Picture(width, height, pixels)

    def region(self, rect):
        """The pixels of a rectangle, clipped to the screen."""
        x0, y0 = max(rect.x, 0), max(rect.y, 0)
        x1, y1 = min(rect.x + rect.width, self.width), min(rect.y + rect.height, self.height)
        if x1 <= x0 or y1 <= y0:
            return b""
        rows = (self.pixels[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1))
        return b"".join(rows)

    def dominant_share(self, rect=None):
        """How much of the picture (or of a rectangle of it) the commonest colour covers, from 0 to 1."""
        data = self.pixels if rect is None else self.region(rect)
        count = len(data) // 3
        if count == 0:
            return 1.0
        # Every 7th pixel is plenty to tell a blank picture from one with something on it.
        step = 7 if count > 10000 else 1
        colours = collections.Counter(data[i:i + 3] for i in range(0, count * 3, 3 * step))
        return colours.most_common(1)[0][1] / sum(colours.values())

    def differs(self, other, rect=None):
        if rect is None:
            return self.pixels != other.pixels
        return self.region(rect) != other.region(rect)

    def save_png(self, path):
        rows = b"".join(b"\0" + self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                       + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


# --- The accessibility tree ---------------------------------------------------------------------------------


@dataclasses.dataclass
class Node:
    role: str
    name: str
    text: str | None
    rect: Rect
    showing: bool
    children: list
    depth: int
    value: float | None = None
    maximum: float | None = None

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find_all(self, role=None, name=None, showing=True, predicate=None):
        return [node for node in self.walk()
                if (role is None or node.role == role) and (name is None or node.name == name)
                and (not showing or (node.showing and node.rect))
                and (predicate is None or predicate(node))]

    def texts(self):
        """Every name and text shown in the tree, in tree order."""
        return [value for node in self.walk() if node.showing for value in (node.name, node.text) if value]


class Accessibility:
    """Reads the application's accessibility tree afresh at every look, so no cached value goes stale."""

    def __init__(self):
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

        self._atspi = Atspi
        # How many screen pixels one of the tree's pixels is: a toolkit may publish its own (scaled)
        # pixels rather than the screen's. `measure_scale` finds it out from a window of known size.
        self.scale = 1
        # A hung application must fail the step, not hang the run for D-Bus's default 25 s per call.
        Atspi.set_timeout(3000, 15000)

    def tree(self, application_name):
        """The tree of the application of that name, or None while it has not shown up."""
        atspi = self._atspi
        desktop = atspi.get_desktop(0)
        desktop.set_cache_mask(atspi.Cache.NONE)
        for index in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(index)
            try:
                if application is None or application.get_name() != application_name:
                    continue
                application.set_cache_mask(atspi.Cache.NONE)
                application.clear_cache()
                return self._read(application, 0)
            except Exception as error:  # the application went away under us
                raise StepFailed(f"cannot read the accessibility tree: {error}") from error
        return None

    def _read(self, accessible, depth):
        atspi = self._atspi
        showing = accessible.get_state_set().contains(atspi.StateType.SHOWING)
        node = Node(accessible.get_role_name(), accessible.get_name() or "", None, Rect(0, 0, 0, 0), showing, [],
                    depth)
        if not showing:
            # What is hidden shows nothing below it either; reading it would only cost time.
            return node
        interfaces = accessible.get_interfaces()
        if "Text" in interfaces:
            node.text = atspi.Text.get_text(accessible, 0, atspi.Text.get_character_count(accessible)) or None
        if "Value" in interfaces:
            node.value = atspi.Value.get_current_value(accessible)
            node.maximum = atspi.Value.get_maximum_value(accessible)
        if "Component" in interfaces:
            extents = atspi.Component.get_extents(accessible, atspi.CoordType.SCREEN)
            k = self.scale
            node.rect = Rect(round(extents.x * k), round(extents.y * k), round(extents.width * k),
                             round(extents.height * k))
        for index in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(index)
            if child is not None:
                node.children.append(self._read(child, depth + 1))
        return node


# --- The display ----------------------------------------------------------------------------------------------


class Desktop:
    """Xvfb on a free display, a private session bus with the accessibility bus, and the tools to use them."""

    def __init__(self, width=1400, height=900):
        self._children = []
        try:
            self._start(width, height)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height):
        # -displayfd lets the server pick a free display and say which; nothing else may be on it.
        read_end, write_end = os.pipe()
        self._children.append(start_child(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        try:
            display = _read_until(read_end, lambda data: data.endswith(b"\n"), 20, "Xvfb").strip()
        finally:
            os.close(read_end)
        self.display = f":{display}"

        bus = start_child(["dbus-daemon", "--session", "--nofork", "--print-address"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._children.append(bus)
        address = _read_until(bus.stdout.fileno(), lambda data: data.endswith(b"\n"), 20, "the session bus")
        self.env = dict(os.environ)
        self.env.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=address.strip())
        # The desktop's own settings and runtime files stay inside the run.
        runtime = f"/tmp/pellumar-e2e-{os.getpid()}"
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self._runtime = runtime
        self.env["XDG_RUNTIME_DIR"] = runtime
        # The accessibility bus, where Qt publishes its widgets when a screen reader could be listening.
        self._children.append(start_child([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], env=self.env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # Our own look-ups at the tree go over the same buses.
        os.environ.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self.env["DBUS_SESSION_BUS_ADDRESS"])
        self.accessibility = Accessibility()

    def close(self):
        for child in reversed(self._children):
            if child.poll() is None:
                child.send_signal(signal.SIGTERM)
                try:
                    child.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
            if child.stdout is not None:
                child.stdout.close()
        self._children.clear()
        if getattr(self, "_runtime", None):
            shutil.rmtree(self._runtime, ignore_errors=True)

    # --- looking ---

    def picture(self):
        done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=30)
        if done.returncode != 0:
            raise StepFailed(f"cannot take a picture of the screen: {done.stderr.decode(errors='replace')}")
        return Picture.from_ppm(done.stdout)

    # --- pointer and keyboard, as a person would use them ---

    def _xdotool(self, *arguments):
        done = subprocess.run(["xdotool", *map(str, arguments)], env=self.env, capture_output=True, timeout=30)
        if done.returncode != 0:
            raise StepFailed(f"xdotool {' '.join(map(str, arguments))} failed: "
                             f"{done.stderr.decode(errors='replace')}")
        return done.stdout.decode()

    # The server takes one client's motion and presses in order, so a press always lands where the
    # pointer was sent. (mousemove --sync would wait for a motion that never comes when the pointer is
    # already there.)
    def click(self, point, button=1):
        self._xdotool("mousemove", point[0], point[1], "click", button)

    def move(self, point):
        self._xdotool("mousemove", point[0], point[1])

    def resize(self, window, width, height):
        self._xdotool("windowsize", "--sync", window.decode() if isinstance(window, bytes) else window,
                      width, height)

    def double_click(self, point):
        # Two presses well inside any double-click interval, as a quick double tap gives.
        self._xdotool("mousemove", point[0], point[1], "click", "--repeat", 2, "--delay", 60, 1)

    def wheel(self, point, down=True, times=1):
        self._xdotool("mousemove", point[0], point[1], "click", "--repeat", times, "--delay", 20,
                      5 if down else 4)

    def type(self, text):
        self._xdotool("type", "--delay", 15, text)

    def key(self, *keys):
        self._xdotool("key", "--delay", 30, *keys)

    def window_size(self, window):
        """A window's size on the screen, in the screen's pixels."""
        window = window.decode() if isinstance(window, bytes) else window
        fields = dict(line.split("=", 1) for line in self._xdotool("getwindowgeometry", "--shell", window).split())
        return int(fields["WIDTH"]), int(fields["HEIGHT"])

    def measure_scale(self, window, application_name):
        """Finds how the application's tree counts pixels, from its window's width there and on screen."""
        self.accessibility.scale = 1
        width, _ = self.window_size(window)

        def published_width():
            # The application's first child is its window.
            tree = self.accessibility.tree(application_name)
            windows = [node for node in tree.children if node.showing and node.rect] if tree else []
            return windows[0].rect.width if windows else None

        self.accessibility.scale = width / wait_until("the window in the accessibility tree", published_width, 30)

    def windows(self, pid):
        """The visible windows of a process."""
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=self.env,
                              capture_output=True, timeout=30)
        return done.stdout.split()

    def focus(self, window):
        # With no window manager nobody gives a new window the keyboard; a person's first click would.
        self._xdotool("windowfocus", "--sync", window.decode() if isinstance(window, bytes) else window)
