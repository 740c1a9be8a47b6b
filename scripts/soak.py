#!/usr/bin/env python3
"""Film visits in a row against the sample site: open a film, let it play a moment, go back; after each
visit print the program's resident memory and how long the catalogue took to show after the back key.

  soak.py --app PROGRAM --site PROGRAM --tls DIR [--visits 20] [--shots DIR]

Drives the real window as the end-to-end run does, with its own helpers. The back time is measured from
the key press to the first picture of the screen whose search button looks as it did on the catalogue
before; one picture (printed as "picture") bounds how finely that can be seen. Run it through scripts/soak.sh, which gives it a
virtual display and a network of its own.
"""

import argparse
import contextlib
import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import pellumar_e2e  # noqa: E402
from desktop import wait_until  # noqa: E402
from pages import FilmPageView, MainPageView  # noqa: E402


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError("no VmRSS")


def catalogue(run):
    view = MainPageView.of(run.tree())
    return view if view is not None and view.cards() else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--tls", required=True)
    parser.add_argument("--visits", type=int, default=20)
    parser.add_argument("--shots", default=os.path.join(tempfile.gettempdir(), "pellumar-soak"))
    # The end-to-end run's screen and scale, at its defaults.
    parser.add_argument("--screen")
    parser.add_argument("--scale", type=int, default=1)
    arguments = parser.parse_args()

    with contextlib.ExitStack() as stack:
        run = pellumar_e2e.Run(arguments, stack)
        run.start_site()
        run.start_app()
        d = run.desktop
        cards = wait_until("the catalogue", lambda: catalogue(run), 60).cards()
        search = MainPageView.of(run.tree()).search_button.rect
        shown = d.picture().region(search)
        reads = []
        backs = []
        print(f"start: RSS {resident_mib(run.app.pid):.0f} MiB", flush=True)
        for visit in range(1, arguments.visits + 1):
            card = cards[(visit - 1) % min(len(cards), 6)]
            d.click(card.rect.centre)

            def playing():
                page = FilmPageView.of(run.tree())
                return page if page is not None and page.clock is not None and page.position_seconds() >= 2 else None

            wait_until(f"visit {visit}: the film to play", playing, 60)
            pressed = time.monotonic()
            d.key("alt+Left")
            while d.picture().region(search) != shown:
                if time.monotonic() - pressed > 30:
                    raise RuntimeError(f"visit {visit}: the catalogue did not come back")
            back = (time.monotonic() - pressed) * 1000
            began = time.monotonic()
            d.picture()
            reads.append((time.monotonic() - began) * 1000)
            backs.append(back)
            view = wait_until(f"visit {visit}: the catalogue's cards", lambda: catalogue(run), 30)
            cards = view.cards()
            print(f"visit {visit:2d}: RSS {resident_mib(run.app.pid):6.0f} MiB  back {back:5.0f} ms", flush=True)
        print(f"back to catalogue: median {statistics.median(backs):.0f} ms; "
              f"picture: median {statistics.median(reads):.0f} ms", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
