"""What the two pages show, found in the accessibility tree by shape and read from it.

Each text on the pages is published as a label named by its whole text, and each film card is named by
its title, so what the pages say is read from the tree as a screen reader would read it.
"""

import dataclasses

from desktop import Rect


def _inside(inner, outer):
    return (inner.x >= outer.x and inner.y >= outer.y and inner.x + inner.width <= outer.x + outer.width
            and inner.y + inner.height <= outer.y + outer.height)


@dataclasses.dataclass
class Card:
    rect: Rect
    image: Rect
    title: Rect
    name: str


class MainPageView:
    """The catalogue page as the tree shows it, or None from `of` when another page is up."""

    def __init__(self, tree, search_box, search_button, grid):
        self.tree = tree
        self.search_box = search_box
        self.search_button = search_button
        self.grid = grid

    @staticmethod
    def of(tree):
        if tree is None or tree.find_all(role="combo box"):
            return None
        boxes = tree.find_all(role="text")
        buttons = tree.find_all(role="push button", name="Search")
        # The grid: every card it shows (it keeps spare ones hidden) is a picture over a title and a year.
        grids = [node for node in tree.find_all(role="filler") if node.rect.height > 300
                 and _shown(node.children) and all(_is_card(child) for child in _shown(node.children))]
        if not boxes or not buttons or not grids:
            return None
        return MainPageView(tree, boxes[0], buttons[0], grids[0])

    def cards(self):
        """The cards wholly in view, in reading order."""
        cards = [Card(node.rect, node.children[0].rect, node.children[1].rect, node.name)
                 for node in _shown(self.grid.children) if _inside(node.children[1].rect, self.grid.rect)]
        return sorted(cards, key=lambda card: (card.rect.y, card.rect.x))

    def scroll_bar(self):
        """The grid's own scroll bar, beside it on the right, or None while everything fits."""
        grid = self.grid.rect
        bars = [node for node in self.tree.find_all(role="scroll bar") if node.maximum is not None
                and grid.x + grid.width - 4 <= node.rect.x <= grid.x + grid.width + 40
                and node.rect.y < grid.y + grid.height and node.rect.y + node.rect.height > grid.y]
        return bars[0] if bars else None

    def logo_showing(self):
        # The logo is the picture beside the search box, above the grid.
        above = [node for node in self.tree.find_all(role="filler")
                 if not node.children and node.rect.y + node.rect.height <= self.grid.rect.y
                 and node.rect.x + node.rect.width <= self.search_box.rect.x and node.rect.height >= 20]
        return bool(above)


def _shown(nodes):
    return [node for node in nodes if node.showing and node.rect]


def _is_card(node):
    # A card: its picture (on the card's surface) on top, then the title and the year beneath it.
    if len(node.children) != 3:
        return False
    image, title, year = (child.rect for child in node.children)
    return image.height > 100 and title.height < 60 and year.height < 60 and title.y >= image.y + image.height


class FilmPageView:
    """The film page as the tree shows it, or None from `of` when another page is up."""

    def __init__(self, tree, chooser, timeline, clock, poster, title, video):
        self.tree = tree
        self.chooser = chooser
        self.timeline = timeline
        self.clock = clock
        self.poster = poster
        self.title = title
        self.video = video

    @staticmethod
    def of(tree):
        if tree is None:
            return None
        choosers = tree.find_all(role="combo box")
        timelines = tree.find_all(role="slider", name="Timeline")
        if not choosers or not timelines:
            return None
        timeline = timelines[0]
        # The clock is the label beside the timeline, "m:ss / m:ss".
        clocks = [node for node in tree.find_all(role="label") if "/" in node.name
                  and abs(node.rect.y + node.rect.height / 2 - (timeline.rect.y + timeline.rect.height / 2)) < 20]
        # The poster is the picture left of the details; the title is the first text beside it.
        posters = [node for node in tree.find_all(role="filler") if not node.children
                   and node.rect.width >= 100 and node.rect.height >= 1.3 * node.rect.width
                   and node.rect.y > timeline.rect.y]
        if not posters:
            return None
        poster = posters[0]
        texts = sorted((node for node in tree.find_all(role="label")
                        if node.rect.x > poster.rect.x + poster.rect.width and node.rect.y >= poster.rect.y),
                       key=lambda node: (node.rect.y, node.rect.x))
        # The video is the area above the transport bar, as wide as it, up to the chooser's row.
        bar = timeline.rect
        chooser = choosers[0]
        videos = [node for node in tree.find_all(role="filler") if node.rect.width >= bar.width
                  and node.rect.y >= chooser.rect.y + chooser.rect.height
                  and node.rect.y + node.rect.height <= bar.y + 4 and node.rect.height > 100]
        video = max(videos, key=lambda node: node.rect.width * node.rect.height).rect if videos else None
        return FilmPageView(tree, chooser, timeline, clocks[0] if clocks else None, poster.rect,
                            texts[0] if texts else None, video)

    def position_seconds(self):
        """Where the player is, from the clock beside the timeline."""
        if self.clock is None:
            raise StepFailed("the transport bar shows no time")
        shown = self.clock.name.split("/")[0].strip()
        minutes, _, seconds = shown.partition(":")
        if not minutes.isdigit() or not seconds.isdigit():
            raise StepFailed(f"the transport bar's time reads {self.clock.name!r}")
        return int(minutes) * 60 + int(seconds)
