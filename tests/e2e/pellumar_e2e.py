#!/usr/bin/env python3
"""Pellumar end to end: the real program in a real X window, against the real sample site, driven with
the pointer and keyboard as a person would drive it, and judged by what the window shows and by what
the site was asked for.

  pellumar_e2e.py --app PROGRAM --site PROGRAM --tls DIR --shots DIR [--screen WxH] [--scale N]

With --screen the window is made as large as the screen (in the program's own pixels, so the screen is
N times as large at --scale N), to look at the pictures at other sizes and scales.

Exits 0 when every step holds, 1 at the first step that does not (naming it and its picture) or when a
tool is missing, and 77 (a skip) when the site's port is taken by something else.
"""

import argparse
import contextlib
import os
import signal
import subprocess
import sys
import time
import urllib.parse

# The run's own modules sit beside it in the source tree, which is no place for compiled copies.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import desktop  # noqa: E402
import pages  # noqa: E402
import sample_site  # noqa: E402
from desktop import wait_until  # noqa: E402
from pages import FilmPageView, MainPageView  # noqa: E402
from sample_site import StepFailed  # noqa: E402

SKIP = 77
PORT = 47443
PUBLIC_URL = f"https://localhost:{PORT}/"
APPLICATION_NAME = "Pellumar"
SEARCH_TEXT = "lantern"
# A search whose films include one without a poster.
NO_POSTER_SEARCH = "harbour"
# A film with every quality, so that a second quality is there to choose.
FILM_ID = "101"
FIRST_QUALITY = "720"
OTHER_QUALITY = "1080"


class Run:
    def __init__(self, arguments, stack):
        self.arguments = arguments
        self.stack = stack
        self.shots = arguments.shots
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.endswith(".png"):
                os.remove(os.path.join(self.shots, old))
        self.number = 0
        self.previous = None
        self.started = time.monotonic()
        tls = arguments.tls
        self.ca_file = os.path.join(tls, "ca.pem")
        self.scale = arguments.scale
        self.screen = None
        if arguments.screen:
            width, _, height = arguments.screen.partition("x")
            self.screen = (int(width) * self.scale, int(height) * self.scale)
            self.desktop = desktop.Desktop(*self.screen)
        else:
            self.desktop = desktop.Desktop()
        stack.callback(self.desktop.close)
        self.site = None
        self.recorder = None
        self.app = None

    # --- the pieces ---

    def start_site(self):
        self.site = sample_site.SampleSite(self.arguments.site, PUBLIC_URL)
        self.stack.callback(self.site.close)
        tls = self.arguments.tls
        self.recorder = sample_site.Recorder(PORT, self.site.port, os.path.join(tls, "server.pem"),
                                             os.path.join(tls, "server.key"), self.ca_file)
        self.stack.callback(self.recorder.close)

    def stop_site(self):
        self.recorder.close()
        self.site.close()
        if sample_site.port_in_use(PORT):
            raise StepFailed(f"port {PORT} still answers after the site was stopped")

    def start_app(self):
        # Qt publishes its widgets on the accessibility bus only when it is told an assistive tool listens.
        env = dict(self.desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        log = open(os.path.join(self.shots, "pellumar.log"), "ab")
        self.app = sample_site.start_child([self.arguments.app], env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.stack.callback(self.stop_app)
        # With no window manager nobody hands the new window the keyboard; do what a first click would.
        window = wait_until("the application's window", lambda: self.desktop.windows(self.app.pid), 30)
        if self.screen:
            self.desktop.resize(window[-1], *self.screen)
        self.desktop.focus(window[-1])
        # At a scale factor the tree may count the program's pixels; the pointer and pictures count the
        # screen's.
        self.desktop.measure_scale(window[-1], APPLICATION_NAME)

    def stop_app(self):
        if self.app is not None and self.app.poll() is None:
            self.app.send_signal(signal.SIGTERM)
            try:
                self.app.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.app = None

    def tree(self):
        if self.app is not None and self.app.poll() is not None:
            raise StepFailed(f"the application ended (exit status {self.app.returncode}); see pellumar.log")
        return self.desktop.accessibility.tree(APPLICATION_NAME)

    # --- steps ---

    @contextlib.contextmanager
    def step(self, name):
        self.number += 1
        label = f"{self.number:02d}-{name}"
        began = time.monotonic()
        try:
            yield
            picture = self.desktop.picture()
            path = os.path.join(self.shots, f"{label}.png")
            picture.save_png(path)
            if picture.dominant_share() > 0.995:
                raise StepFailed(f"the screen is blank ({path})")
            if self.previous is not None and not picture.differs(self.previous):
                raise StepFailed(f"the screen did not change from the step before ({path})")
            self.previous = picture
        except StepFailed as error:
            path = os.path.join(self.shots, f"{label}-failed.png")
            with contextlib.suppress(Exception):
                self.desktop.picture().save_png(path)
            raise StepFailed(f"step {label}: {error}\n  picture: {path}") from None
        print(f"ok {label} ({time.monotonic() - began:.1f} s)", flush=True)

    # --- what the site answers, asked directly ---

    def front_list(self):
        return sample_site.merged_films(sample_site.fetch_json(self.site.port, "api/index.php", self.ca_file))

    def search_result(self, text):
        query = urllib.parse.quote(text, safe="")
        return sample_site.merged_films(
            sample_site.fetch_json(self.site.port, f"api/index.php?q={query}", self.ca_file))

    def film_record(self, film_id):
        return sample_site.fetch_json(self.site.port, f"api/film.php?id={film_id}", self.ca_file)["Film"]


def is_list_request(request, query=None):
    if request.path != "/api/index.php":
        return False
    if query is None:
        return "q" not in request.query
    return request.query.get("q") == query


def card_titles(view):
    return [card.name for card in view.cards()]


def grid_showing(run, films, what):
    """Waits until the cards in view are, in order, the given films from the first; returns the page."""
    titles = [film.get("title") or "" for film in films]

    def probe():
        view = MainPageView.of(run.tree())
        if view is None or not view.cards():
            return None
        seen = card_titles(view)
        wanted = titles[:len(seen)]
        if len(wanted) != len(seen):
            raise StepFailed(f"{len(seen)} cards in view for {len(titles)} films of {what}: {seen}")
        wrong = [(s, w) for s, w in zip(seen, wanted) if s != w]
        if wrong:
            raise StepFailed(f"the cards read {seen}, not the first of {what} {wanted}")
        return view

    # Laying out a page of cards takes this program seconds of processor time; a busy machine stretches that.
    return wait_until(f"the grid to show {what}", probe, 60)


def scroll_to_end(run, view):
    """Turns the wheel over the grid until its scroll bar is at the end."""
    centre = view.grid.rect.centre
    deadline = time.monotonic() + 30
    while True:
        bar = view.scroll_bar()
        if bar is None:
            raise StepFailed("the grid has no scroll bar, though the list is longer than the window")
        if bar.value >= bar.maximum:
            return
        if time.monotonic() > deadline:
            raise StepFailed(f"30 s of scrolling left the grid at {bar.value} of {bar.maximum}")
        run.desktop.wheel(centre, down=True, times=5)
        # Each turn must move the grid on; wait for that before the next.
        view = wait_until("the grid to scroll", lambda: (
            lambda page: page if page and page.scroll_bar() and page.scroll_bar().value > bar.value else None)(
            MainPageView.of(run.tree())), 10)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--tls", required=True, help="the sample site's certificate folder")
    parser.add_argument("--shots", required=True, help="where each step's picture is kept")
    parser.add_argument("--screen", help="the screen's size in the program's pixels, WIDTHxHEIGHT")
    parser.add_argument("--scale", type=int, default=1, help="the program's scale factor")
    arguments = parser.parse_args()

    missing = desktop.missing_tools()
    if missing:
        print(f"FAILED: the end-to-end run needs these Debian packages: {' '.join(missing)} "
              f"(apt-get install {' '.join(missing)})")
        return 1
    if sample_site.port_in_use(PORT):
        print(f"SKIP: port {PORT} is taken by another program (a 'make run' or another sample site?); "
              f"the application only talks to that port, so the run cannot have it")
        return SKIP

    began = time.monotonic()
    with contextlib.ExitStack() as stack:
        try:
            run = Run(arguments, stack)
            run.start_site()
            steps(run)
        except StepFailed as error:
            print(f"FAILED: {error}", flush=True)
            return 1
    print(f"end to end: every step held in {time.monotonic() - began:.1f} s")
    return 0


def steps(run):
    front = run.front_list()
    d = run.desktop

    with run.step("grid"):
        since = run.recorder.mark()
        run.start_app()
        run.recorder.wait_for("the front list request", is_list_request, since)
        view = grid_showing(run, front, "the merged front list")
        if not view.logo_showing():
            raise StepFailed("the logo is not shown above the grid")
        first_card = view.cards()[0]

    with run.step("grid-end"):
        scroll_to_end(run, view)

        def end_shown():
            # The cards in view at the end are the last of the merged list, the very last one included.
            page = MainPageView.of(run.tree())
            if page is None or not page.cards():
                return None
            seen = card_titles(page)
            wanted = [film.get("title") or "" for film in front[-len(seen):]]
            if seen != wanted:
                raise StepFailed(f"at the end the grid reads {seen}, not the end of the merged list {wanted}")
            return page

        view = wait_until("the end of the merged list", end_shown, 15)

    with run.step("search"):
        expected = run.search_result(SEARCH_TEXT)
        if not any(film.get("id") == FILM_ID for film in expected):
            raise StepFailed(f"the site's answer to {SEARCH_TEXT!r} lacks film {FILM_ID}")
        since = run.recorder.mark()
        d.click(view.search_box.rect.centre)
        d.type(SEARCH_TEXT)
        d.key("Return")
        run.recorder.wait_for(f"a search for {SEARCH_TEXT!r}", lambda r: is_list_request(r, SEARCH_TEXT), since)
        view = grid_showing(run, expected, f"the films found for {SEARCH_TEXT!r}")
        if len(view.cards()) != len(expected):
            raise StepFailed(f"{len(view.cards())} cards for the {len(expected)} films found")
        if view.logo_showing():
            raise StepFailed("the logo still shows during a search")

    with run.step("card-hovered"):
        # The pointer over a card gives it the hovered look.
        d.move(view.cards()[0].rect.centre)
        hovered = view.cards()[0].rect
        wait_until("the hovered card's look", lambda: d.picture().differs(run.previous, hovered), 10)

    with run.step("card-without-poster"):
        expected = run.search_result(NO_POSTER_SEARCH)
        if not any(not film.get("poster") for film in expected):
            raise StepFailed(f"every film found for {NO_POSTER_SEARCH!r} has a poster")
        since = run.recorder.mark()
        d.click(view.search_box.rect.centre)
        d.key("ctrl+a", "BackSpace")
        d.type(NO_POSTER_SEARCH)
        d.key("Return")
        run.recorder.wait_for(f"a search for {NO_POSTER_SEARCH!r}",
                              lambda r: is_list_request(r, NO_POSTER_SEARCH), since)
        view = grid_showing(run, expected, f"the films found for {NO_POSTER_SEARCH!r}")

    with run.step("blank-search"):
        since = run.recorder.mark()
        d.click(view.search_box.rect.centre)
        d.key("ctrl+a", "BackSpace")
        d.click(view.search_button.rect.centre)
        run.recorder.wait_for("the front list request after a blank search", is_list_request, since)
        view = grid_showing(run, front, "the merged front list again")
        wait_until("the logo to come back", lambda: MainPageView.of(run.tree()).logo_showing(), 10)

    film = run.film_record(FILM_ID)
    video = film["Video"]
    with run.step("film"):
        card = next(card for card, entry in zip(view.cards(), front) if entry.get("id") == FILM_ID)
        grid_picture = d.picture()
        since = run.recorder.mark()
        d.click(card.rect.centre)
        request = run.recorder.wait_for(f"the request for film {FILM_ID}",
                                        lambda r: r.path == "/api/film.php" and r.query.get("id") == FILM_ID,
                                        since)
        if request.headers.get("user-agent") != "Pellumar UWP App":
            raise StepFailed(f"the film request's user agent is {request.headers.get('user-agent')!r}")

        def title_shown():
            page = FilmPageView.of(run.tree())
            if page is None or page.title is None:
                return None
            seen = page.title.name
            if seen != film["Title"]:
                raise StepFailed(f"the title reads {seen!r}, not {film['Title']!r}")
            return page

        page = wait_until("the film's title", title_shown, 20)

        def poster_shown():
            # The page's poster is the card's picture at the same size; the inside of the two must agree.
            # On a short screen the details pane shows only the poster's top; compare the part in view.
            shown = d.picture()
            inset = 12
            height = min(page.poster.height, shown.height - page.poster.y, card.image.height) - 2 * inset
            inner = desktop.Rect(page.poster.x + inset, page.poster.y + inset, page.poster.width - 2 * inset,
                                 height)
            card_inner = desktop.Rect(card.image.x + inset, card.image.y + inset,
                                      card.image.width - 2 * inset, height)
            a, b = shown.region(inner), grid_picture.region(card_inner)
            if len(a) != len(b) or not a:
                raise StepFailed(f"the poster is {page.poster}, the card's picture {card.image}")
            difference = sum(abs(x - y) for x, y in zip(a[::7], b[::7])) / len(a[::7])
            if difference > 24:
                raise StepFailed(f"the poster differs from the film's card picture by {difference:.0f} a channel")
            return True

        wait_until("the film's poster", poster_shown, 20)

    def stream_request(quality):
        return lambda r: (r.path == "/proxy.php" and r.query.get("quality") == quality
                          and r.query.get("group_id") == video["GroupId"]
                          and r.query.get("video_id") == video["VideoId"])

    def playing(what, at_least):
        """Waits until the clock passes `at_least` seconds and the picture moves; returns the position."""

        def probe():
            page = FilmPageView.of(run.tree())
            if page is None:
                raise StepFailed("the film page is gone")
            position = page.position_seconds()
            return (page, position) if position >= at_least else None

        page, position = wait_until(what, probe, 30)
        if page.video is None:
            raise StepFailed("no video area above the transport bar")
        first = d.picture()
        wait_until("the video picture to move", lambda: d.picture().differs(first, page.video), 10)
        return page, position

    with run.step("playing"):
        run.recorder.wait_for(f"the {FIRST_QUALITY} stream", stream_request(FIRST_QUALITY), since)
        page, position = playing("the video to play", 2)
        if FIRST_QUALITY not in page.chooser.name:
            raise StepFailed(f"the chooser shows {page.chooser.name!r} while {FIRST_QUALITY} plays")

    with run.step("chooser-open"):
        # Far enough in that a start from the beginning shows on the clock.
        page, before = playing("the first stream to play a while", 4)
        d.click(page.chooser.rect.centre)

        def entry():
            tree = run.tree()
            items = tree.find_all(role="list item", predicate=lambda n: OTHER_QUALITY in n.name) if tree else []
            return items[0] if items else None

        other = wait_until(f"the chooser's {OTHER_QUALITY} entry", entry, 10)

    with run.step("quality"):
        since = run.recorder.mark()
        d.click(other.rect.centre)
        run.recorder.wait_for(f"the {OTHER_QUALITY} stream", stream_request(OTHER_QUALITY), since)

        def restarted():
            position = FilmPageView.of(run.tree()).position_seconds()
            return position < before - 1 or position <= 1

        wait_until(f"the {OTHER_QUALITY} stream to start from the beginning", restarted, 15)
        page, position = playing(f"the {OTHER_QUALITY} stream to play", 1)
        if OTHER_QUALITY not in page.chooser.name:
            raise StepFailed(f"the chooser shows {page.chooser.name!r}")

    with run.step("seek"):
        page, _ = playing("the stream to play on", position + 1)
        video_rect = page.video
        before = page.position_seconds()
        tapped = time.monotonic()
        d.double_click((video_rect.x + video_rect.width * 3 // 4, video_rect.y + video_rect.height // 2))

        def jumped():
            # Playing on accounts for the seconds since the tap; only a seek explains more than that.
            position = FilmPageView.of(run.tree()).position_seconds()
            return position - before - (time.monotonic() - tapped) >= 7

        wait_until("the clock to jump ten seconds forward", jumped, 10)

    with run.step("film-focus"):
        # The keyboard's way through the page's controls: the focused one shows it.
        d.key("Tab", "Tab")

    with run.step("back"):
        d.key("alt+Left")
        grid_showing(run, front, "the merged front list after going back")

    with run.step("site-down"):
        run.stop_app()
        run.stop_site()
        run.start_app()

        def dialog():
            tree = run.tree()
            if tree is None:
                return None
            texts = tree.texts()
            failed = [text for text in texts if text.startswith("Failed to load movies: ")]
            if "Error" in texts and failed and tree.find_all(role="push button", name="OK"):
                return failed[0]
            return None

        message = wait_until("the error dialog", dialog, 30)
        if not message[len("Failed to load movies: "):].strip():
            raise StepFailed(f"the dialog gives no reason: {message!r}")
        print(f"   the dialog says: {message}")

    with run.step("error-dismissed"):
        ok = run.tree().find_all(role="push button", name="OK")[0]
        d.click(ok.rect.centre)
        wait_until("the dialog to close",
                   lambda: dialog() is None and not run.tree().find_all(role="push button", name="OK")
                   and run.tree().find_all(role="push button", name="Search"), 10)


if __name__ == "__main__":
    sys.exit(main())
