"""The sample site as the end-to-end run sees it: the real site program, and a recorder in front of it.

The site keeps no log of the requests it answers, and what the application asks for (which quality, which
byte range) is half of what the run checks. So the site listens on a free port of its own, and the
recorder holds the application's port: it takes each TLS connection with the site's own certificate,
opens one to the site (verified against the site's authority), passes the bytes through untouched both
ways and notes the head of every request on the way.
"""

import asyncio
import ctypes
import dataclasses
import errno
import json
import os
import selectors
import signal
import socket
import ssl
import subprocess
import threading
import time
import urllib.parse
import urllib.request


class StepFailed(Exception):
    """A check of the run did not hold; the message says what was expected and what was seen."""


def _end_with_parent():
    # A run that is killed (a ctest timeout) must not leave a site, a display or an app behind.
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start_child(command, **options):
    """A child process that ends when this run ends, however the run ends."""
    options.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.Popen(command, preexec_fn=_end_with_parent, **options)


def port_in_use(port):
    """True when something already accepts connections on the port on loopback."""
    for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
        try:
            with socket.socket(family, socket.SOCK_STREAM) as probe:
                probe.settimeout(2)
                probe.connect((host, port))
                return True
        except OSError:
            continue
    return False


@dataclasses.dataclass
class Request:
    method: str
    target: str
    headers: dict  # names lower-cased
    connection: int
    at: float

    @property
    def path(self):
        return urllib.parse.urlsplit(self.target).path

    @property
    def query(self):
        """The query's parameters, each name to its last value."""
        return dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.target).query, keep_blank_values=True))

    @property
    def range_start(self):
        """The first byte of a "bytes=N-" or "bytes=N-M" range, or None."""
        value = self.headers.get("range", "")
        if not value.startswith("bytes="):
            return None
        first = value[len("bytes="):].split("-", 1)[0].strip()
        return int(first) if first.isdigit() else None

    def __str__(self):
        text = f"{self.method} {self.target}"
        if "range" in self.headers:
            text += f" [Range: {self.headers['range']}]"
        return text


class SampleSite:
    """The sample site's program on a port of its own, stopped on close."""

    def __init__(self, binary, public_url, deadline_seconds=30):
        self._process = start_child([binary, "--port", "0", "--base-url", public_url],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = _read_line(self._process.stdout, deadline_seconds)
        prefix = "listening on https://localhost:"
        if not line.startswith(prefix):
            self.close()
            raise StepFailed(f"the sample site did not say it was ready (it said {line!r}; "
                             f"stderr: {self._process.stderr.read().decode(errors='replace')!r})")
        self.port = int(line[len(prefix):].rstrip("/\n"))

    def close(self):
        if self._process.poll() is None:
            self._process.send_signal(signal.SIGTERM)
            try:
                self._process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        for stream in (self._process.stdout, self._process.stderr):
            stream.close()


def _read_line(stream, deadline_seconds):
    """The first line of a child's output, without waiting past the deadline for one that never comes."""
    with selectors.DefaultSelector() as selector:
        selector.register(stream, selectors.EVENT_READ)
        data = b""
        deadline = time.monotonic() + deadline_seconds
        while b"\n" not in data:
            left = deadline - time.monotonic()
            if left <= 0 or not selector.select(left):
                break
            chunk = os.read(stream.fileno(), 4096)
            if not chunk:
                break
            data += chunk
        return data.decode(errors="replace")


class Recorder:
    """Holds the application's port, forwards every connection to the site and records the requests."""

    def __init__(self, port, site_port, cert_file, key_file, ca_file):
        self._site_port = site_port
        self._server_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._server_context.load_cert_chain(cert_file, key_file)
        # The leg to the site is checked like any other client would check it.
        self._client_context = ssl.create_default_context(cafile=ca_file)
        self._requests = []
        self._failures = []
        self._changed = threading.Condition()
        self._connections = 0
        self._loop = asyncio.new_event_loop()
        self._servers = []
        self._tasks = set()
        self._ready = threading.Event()
        self._error = None
        self._thread = threading.Thread(target=self._run, args=(port,), daemon=True)
        self._thread.start()
        if not self._ready.wait(15):
            raise StepFailed("the recorder did not start")
        if self._error is not None:
            raise self._error

    # --- what the application asked for ---------------------------------------------------------------

    def requests(self):
        with self._changed:
            return list(self._requests)

    def mark(self):
        """A position in the record, so that a later wait looks only at what came after it."""
        with self._changed:
            return len(self._requests)

    def wait_for(self, what, predicate, since=0, deadline_seconds=30):
        """The first request after `since` for which the predicate holds, waiting for it up to the deadline."""
        deadline = time.monotonic() + deadline_seconds
        with self._changed:
            while True:
                for request in self._requests[since:]:
                    if predicate(request):
                        return request
                left = deadline - time.monotonic()
                if left <= 0:
                    seen = "\n  ".join(str(r) for r in self._requests[since:]) or "(none)"
                    failed = "".join(f"\n  failed connection: {f}" for f in self._failures)
                    raise StepFailed(f"the site never saw {what}; it saw:\n  {seen}{failed}")
                self._changed.wait(left)

    # --- the forwarding -----------------------------------------------------------------------------------

    def failures(self):
        """What went wrong on connections that never carried a request (a refused handshake, say)."""
        with self._changed:
            return list(self._failures)

    def _note_failure(self, loop, context):
        with self._changed:
            self._failures.append(str(context.get("exception") or context.get("message")))

    def _run(self, port):
        asyncio.set_event_loop(self._loop)
        self._loop.set_exception_handler(self._note_failure)
        try:
            self._loop.run_until_complete(self._listen(port))
        except OSError as error:
            self._error = (StepFailed(f"port {port} is already in use") if error.errno == errno.EADDRINUSE
                           else error)
            self._ready.set()
            return
        self._ready.set()
        self._loop.run_forever()
        self._loop.close()

    async def _listen(self, port):
        self._servers.append(await asyncio.start_server(
            self._serve, "127.0.0.1", port, ssl=self._server_context, reuse_address=True))
        # "localhost" may be tried on ::1 first; answer there too where the machine has it.
        if socket.has_ipv6:
            try:
                self._servers.append(await asyncio.start_server(
                    self._serve, "::1", port, ssl=self._server_context, reuse_address=True))
            except OSError as error:
                if error.errno == errno.EADDRINUSE:
                    raise

    async def _serve(self, client_reader, client_writer):
        task = asyncio.current_task()
        self._tasks.add(task)
        self._connections += 1
        connection = self._connections
        site_writer = None
        try:
            site_reader, site_writer = await asyncio.open_connection(
                "127.0.0.1", self._site_port, ssl=self._client_context, server_hostname="localhost")
            upstream = asyncio.ensure_future(self._pump_requests(client_reader, site_writer, connection))
            downstream = asyncio.ensure_future(self._pump(site_reader, client_writer))
            await asyncio.wait({upstream, downstream}, return_when=asyncio.FIRST_COMPLETED)
            for pump in (upstream, downstream):
                pump.cancel()
        except (OSError, ssl.SSLError, asyncio.CancelledError):
            pass
        finally:
            for writer in (client_writer, site_writer):
                if writer is not None:
                    writer.close()
            self._tasks.discard(task)

    async def _pump(self, reader, writer):
        while chunk := await reader.read(65536):
            writer.write(chunk)
            await writer.drain()

    async def _pump_requests(self, reader, writer, connection):
        # Requests here are GETs without bodies, so every head ends at a blank line; a body that a
        # Content-Length announces is passed on without being read as a head.
        pending = b""
        body_left = 0
        while chunk := await reader.read(65536):
            writer.write(chunk)
            pending += chunk
            while True:
                if body_left:
                    taken = min(body_left, len(pending))
                    pending = pending[taken:]
                    body_left -= taken
                    if body_left:
                        break
                end = pending.find(b"\r\n\r\n")
                if end < 0:
                    break
                request = self._parse(pending[:end].decode("latin-1"), connection)
                pending = pending[end + 4:]
                body_left = int(request.headers.get("content-length", "0") or 0)
                with self._changed:
                    self._requests.append(request)
                    self._changed.notify_all()
            await writer.drain()

    @staticmethod
    def _parse(head, connection):
        lines = head.split("\r\n")
        method, target, _ = (lines[0].split(" ", 2) + ["", ""])[:3]
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        return Request(method, target, headers, connection, time.monotonic())

    def close(self):
        """Stops listening and ends every forwarded connection, so that the port refuses from now on."""
        if not self._loop.is_running():
            return

        async def stop():
            for server in self._servers:
                server.close()
            for task in list(self._tasks):
                task.cancel()
            for server in self._servers:
                await server.wait_closed()

        asyncio.run_coroutine_threadsafe(stop(), self._loop).result(15)
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join(15)


def fetch_json(site_port, path, ca_file):
    """An answer of the site, asked directly, to know what the application should show."""
    context = ssl.create_default_context(cafile=ca_file)
    with urllib.request.urlopen(f"https://localhost:{site_port}/{path}", context=context, timeout=15) as answer:
        text = answer.read().decode("utf-8")
    # The film answer may carry other text around its JSON, as the real site's does.
    return json.loads(text[text.index("{"):text.rindex("}") + 1])


def merged_films(answer):
    """The films of a list answer in the order the grid shows them: each id once, the first one winning."""
    seen = set()
    films = []
    lists = [answer.get("films") or [], answer.get("no_poster_films") or []]
    lists += list((answer.get("genre_films") or {}).values())
    for films_of_list in lists:
        for film in films_of_list or []:
            if film.get("id") not in seen:
                seen.add(film.get("id"))
                films.append(film)
    return films
