#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The HTML catalogue in a real browser: Debian's Chromium, headless, driven by Selenium.

Pages are written by catalogue_export_tool with the program's own writer and opened from a
file:// path with the network off. Checked: every row is there, searches (folded, misspelt,
reordered, a country chosen) show the expected cards and rank exactly as the program's window of
similar caps does, doubles show "×N", a picture opens larger, the page fits 360 px without a
horizontal scroll bar, and a hostile name is text that runs nothing.

Usage: catalogue_browser_test.py <catalogue_export_tool>
With DOVRA_CATALOGUE_SHOTS set to a folder, screenshots of phone and desktop widths go there.
Exits 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SKIP = 77


def reexec_with_system_python():
    # Debian's python3-selenium lives in the system's Python, which another python3 on the
    # PATH may hide.
    system = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system) and os.path.exists(system):
        os.execv(system, [system] + sys.argv)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
except ImportError:
    reexec_with_system_python()
    print("SKIP: python3-selenium is not installed")
    sys.exit(SKIP)

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
TOOL = None

HOSTILE = "<img src=x onerror=alert(1)></script><script>alert(2)</script>"

# SNR;KNR;total;name;found;country;damage;picture ("vorn", "kurz" and "fehlt" are files below).
RECORDS = [
    (1, 1, "Bitburger Pils", "01.02.2003", "Deutschland", "", "vorn"),
    (1, 2, "Würzburger Hofbräu", "", "Deutschland", "Kratzer", ""),
    (1, 3, "Warsteiner Pils", "", "Deutschland", "", "kurz"),
    (1, 4, "Saint-Rémy Blonde", "", "Belgien", "", "fehlt"),
    (1, 5, "Jupiler Pils", "", "Belgien", "", ""),
    (2, 1, "Guinness", "", "Irland", "", ""),
    (2, 2, "Guinness", "", " irland", "", ""),
    (2, 3, "Guinness", "", "IRLAND", "Delle", ""),
    (2, 4, HOSTILE, "", "Niederlande", "", ""),
    (2, 5, "Heineken", "", "Niederlande", "", ""),
    (2, 6, "Œuvre Brasserie", "", "Frankreich", "", ""),
    (3, 1, "Hofbräu München Export", "", "Deutschland", "", ""),
    (3, 2, "Pilsner Urquell", "", "Tschechien", "", ""),
    (3, 3, "", "", "", "", ""),
]

# What is typed, the country chosen, and the names of the cards shown first (all of them when
# `whole`), in their order.
SEARCHES = [
    ("würzburger hofbräu", "", ["Würzburger Hofbräu"], False),
    ("WUERZBURGER HOFBRAEU", "", ["Würzburger Hofbräu"], False),
    ("hofbrau wurzburger", "", ["Würzburger Hofbräu"], False),
    ("bitbruger pils", "", ["Bitburger Pils"], False),
    ("Pils Bitburger", "", ["Bitburger Pils"], False),
    ("saint remy", "", ["Saint-Rémy Blonde"], False),
    ("SAINT-REMY", "", ["Saint-Rémy Blonde"], False),
    ("oeuvre", "", ["Œuvre Brasserie"], False),
    ("hofbr", "", ["Würzburger Hofbräu", "Hofbräu München Export"], False),
    ("guinnes", "Irland", ["Guinness", "Guinness", "Guinness"], True),
    ("pils", "Belgien", ["Jupiler Pils"], True),
    ("", "Niederlande", [HOSTILE, "Heineken"], True),
    ("img onerror", "", [HOSTILE], False),
    ("xyzzy", "", [], True),
]

# Typed texts whose ranking must be the program's own, card for card and percent for percent.
RANKED = ["bitbu", "bitburger pils", "pils", "pils ", "hofbrau munchen", "guiness", "p",
          "warsteiner", "rémy saint", "würzburger", "OEUVRE", "Jupiler Pilsener"]


def png(path, width, height, colour):
    raw = b"".join(b"\x00" + bytes(colour) * width for _ in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                                  0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_collection(path, records, folder):
    with open(path, "w", encoding="cp1252", newline="") as f:
        for number, (snr, knr, name, found, country, damage, picture) in enumerate(records, 1):
            picture = os.path.join(folder, picture + ".png") if picture else ""
            f.write(f"{snr};{knr};{number};{name};{found};{country};{damage};{picture}\r\n")


def tool(*arguments):
    return subprocess.run([TOOL, *arguments], check=True, capture_output=True, text=True).stdout


class Browser:
    def __init__(self):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ["--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--proxy-server=127.0.0.1:9",
                         "--proxy-bypass-list=<-loopback>", "--disable-background-networking",
                         "--no-first-run", "--window-size=1280,900"]:
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service(DRIVER), options=options)
        self.cdp("Network.enable", {})
        self.cdp("Network.emulateNetworkConditions",
                 {"offline": True, "latency": 0, "downloadThroughput": -1,
                  "uploadThroughput": -1})
        # Anything of a record's text that ran as script would call alert().
        self.cdp("Page.addScriptToEvaluateOnNewDocument",
                 {"source": "window.__alarme = []; window.alert = (x) => "
                            "window.__alarme.push(String(x));"})

    def cdp(self, command, parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def width(self, pixels, phone):
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": pixels, "height": 740 if phone else 900,
                  "deviceScaleFactor": 2 if phone else 1, "mobile": phone})

    def open(self, page):
        self.driver.get("file://" + page)
        return self.js("return window.katalog && window.katalog.bereit === true;")

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    # Every request the page made that was not its own file or a data: URI.
    def foreign_requests(self):
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                if not (url.startswith("file://") or url.startswith("data:")):
                    urls.append(url)
        return urls

    # After typing or choosing, once the page has drawn: the cards' names and the count line.
    def shown(self):
        return self.driver.execute_async_script("""
            const done = arguments[0];
            requestAnimationFrame(() => requestAnimationFrame(() => done({
              names: Array.from(document.querySelectorAll('#karten .name'), (e) => e.textContent),
              line: document.getElementById('treffer').textContent})));""")

    def quit(self):
        self.driver.quit()


class CatalogueInBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="katalog-")
        png(os.path.join(cls.folder, "vorn.png"), 600, 600, (200, 30, 30))
        png(os.path.join(cls.folder, "vorn-2.png"), 600, 300, (30, 30, 200))
        png(os.path.join(cls.folder, "kurz.png"), 600, 600, (30, 200, 30))
        with open(os.path.join(cls.folder, "kurz.png"), "r+b") as f:
            f.truncate(30)
        cls.collection = os.path.join(cls.folder, "sammlung.csv")
        write_collection(cls.collection, RECORDS, cls.folder)
        cls.page = os.path.join(cls.folder, "katalog.html")
        cls.text_page = os.path.join(cls.folder, "katalog-ohne-bilder.html")
        tool("export", cls.collection, cls.page)
        tool("export", cls.collection, cls.text_page, "ohne-bilder")
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.browser.width(360, True)
        self.assertTrue(self.browser.open(self.page), "the page's script got ready")

    def search(self, typed, country=""):
        box = self.browser.driver.find_element(By.ID, "suche")
        box.clear()
        box.send_keys(typed)
        Select(self.browser.driver.find_element(By.ID, "land")).select_by_visible_text(
            country or "Alle Länder")
        return self.browser.shown()

    def test_every_row_is_a_card_in_order_and_nothing_else_is_fetched(self):
        shown = self.browser.shown()
        self.assertEqual(shown["names"], [r[2] for r in RECORDS])
        self.assertEqual(shown["line"], f"{len(RECORDS)} Kronkorken")
        self.assertIn(f"14.12.2026 · {len(RECORDS)} Kronkorken",
                      self.browser.js("return document.getElementById('stand').textContent;"))
        captions = self.browser.js(
            "return Array.from(document.querySelectorAll('.nummern'), (e) => e.textContent);")
        self.assertEqual(captions, [f"{r[0]}/{r[1]}" for r in RECORDS])
        countries = self.browser.js(
            "return Array.from(document.querySelectorAll('#land option'), (e) => e.textContent);")
        self.assertEqual(countries, ["Alle Länder", "Belgien", "Deutschland", "Frankreich",
                                     "Irland", "Niederlande", "Tschechien"],
                         "each country once, as the first record spells it, no empty one")
        self.assertEqual(self.browser.foreign_requests(), [])

    def test_searches_show_the_expected_cards(self):
        for typed, country, expected, whole in SEARCHES:
            with self.subTest(typed=typed, country=country):
                shown = self.search(typed, country)
                names = shown["names"] if whole else shown["names"][:len(expected)]
                self.assertEqual(names, expected, shown["line"])
                if typed or country:
                    self.assertTrue(shown["line"].startswith(f"{len(shown['names'])} von "),
                                    shown["line"])

    def test_the_page_ranks_as_the_programs_similar_caps(self):
        texts = os.path.join(self.folder, "gesucht.txt")
        with open(texts, "w", encoding="utf-8") as f:
            f.write("\n".join(RANKED) + "\n")
        program = json.loads(tool("similar", self.collection, texts))
        for typed, wanted in zip(RANKED, program):
            with self.subTest(typed=typed):
                page = self.browser.js("return katalog.suchen(arguments[0], '');", typed)
                self.assertEqual([[f["kappe"], f["prozent"]] for f in page], wanted)
                self.assertTrue(wanted, "each text finds something")

    def test_the_folding_is_the_programs_for_every_character(self):
        characters = [bytes([b]).decode("cp1252", errors="ignore") or chr(b) for b in range(256)]
        texts = [f"Xa{c}e{c}Ue" for c in characters if c not in "\x00\n\r"]
        texts += ["Würzburger Hofbräu", "Saint-Rémy", "ŒUVRE ß Þorn", "Bräu\xadhaus", "A.B-C"]
        path = os.path.join(self.folder, "falten.txt")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("\n".join(texts) + "\n")
        program = json.loads(tool("fold", path))
        page = self.browser.js("return arguments[0].map((t) => katalog.woerter(t));", texts)
        self.assertEqual(len(program), len(texts))
        for text, mine, theirs in zip(texts, page, program):
            self.assertEqual(mine, theirs, repr(text))

    def test_doubles_show_their_count(self):
        self.search("guinness", "Irland")
        marks = self.browser.js(
            "return Array.from(document.querySelectorAll('.karte'), (k) => "
            "(k.querySelector('.doppelt') || {}).textContent || '');")
        self.assertEqual(marks, ["×3", "×3", "×3"])
        self.search("heineken")
        self.assertEqual(self.browser.js("return document.querySelectorAll('.doppelt').length;"),
                         0, "a single cap has no mark")

    def test_a_picture_opens_larger_with_its_back(self):
        cards = self.browser.driver.find_elements(By.CSS_SELECTOR, ".karte")
        thumbnail = cards[0].find_element(By.CSS_SELECTOR, "img.daumen")
        self.assertEqual(thumbnail.rect["width"], 96)
        self.assertEqual(self.browser.js(
            "return Array.from(document.querySelectorAll('.karte'), "
            "(k) => k.querySelector('img') !== null);"),
            [i == 0 for i in range(len(RECORDS))],
            "a cut-short or missing picture leaves its card bare")
        cards[0].click()
        self.assertFalse(self.browser.js("return document.getElementById('gross').hidden;"))
        large = self.browser.js(
            "return Array.from(document.querySelectorAll('#gross img'), (i) => "
            "[i.getBoundingClientRect().width, i.naturalWidth, i.complete]);")
        self.assertEqual(len(large), 2, "front and back")
        for width, natural, complete in large:
            self.assertTrue(complete)
            self.assertGreater(natural, 0, "the picture decodes")
            self.assertGreater(width, 2.5 * 96)
        self.shot("telefon-bild")
        self.browser.driver.find_element(By.CSS_SELECTOR, "#gross button").click()
        self.assertTrue(self.browser.js("return document.getElementById('gross').hidden;"))

    def test_it_fits_a_phone_and_a_desktop(self):
        for width, phone in [(360, True), (1280, False)]:
            with self.subTest(width=width):
                self.browser.width(width, phone)
                self.assertTrue(self.browser.open(self.page))
                sizes = self.browser.js("return [document.documentElement.scrollWidth, "
                                        "document.documentElement.clientWidth, innerWidth];")
                self.assertEqual(sizes[2], width)
                self.assertLessEqual(sizes[0], sizes[1], "no horizontal scroll bar")
                self.shot("telefon" if phone else "desktop")
        self.browser.width(360, True)
        self.assertTrue(self.browser.open(self.text_page))
        self.assertEqual(self.browser.js("return document.querySelectorAll('img').length;"), 0)
        self.assertLessEqual(self.browser.js("return document.documentElement.scrollWidth;"), 360)
        self.shot("telefon-ohne-bilder")

    def test_a_hostile_name_is_text_and_runs_nothing(self):
        self.search("", "Niederlande")
        self.assertEqual(self.browser.js("return window.__alarme;"), [])
        self.assertEqual(self.browser.js(
            "return document.querySelectorAll('img:not([src^=\"data:\"])').length;"), 0)
        self.assertEqual(self.browser.js("return document.scripts.length;"), 2)
        self.browser.driver.find_elements(By.CSS_SELECTOR, ".karte")[0].click()
        self.assertEqual(self.browser.js("return document.querySelector('#gross .name')"
                                         ".textContent;"), HOSTILE)
        self.assertEqual(self.browser.js("return window.__alarme;"), [])

    def shot(self, name):
        folder = os.environ.get("DOVRA_CATALOGUE_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.browser.driver.save_screenshot(os.path.join(folder, name + ".png"))


class LargeCatalogueTest(unittest.TestCase):
    """More caps than the page draws: the first few hundred, and a line saying how many match."""

    def test_only_the_first_matches_are_drawn(self):
        folder = tempfile.mkdtemp(prefix="katalog-")
        browser = Browser()
        try:
            records = [(1, i, f"Pils Nummer {i}", "", "Deutschland" if i % 2 else "Irland",
                        "", "") for i in range(1, 451)]
            collection = os.path.join(folder, "gross.csv")
            write_collection(collection, records, folder)
            page = os.path.join(folder, "gross.html")
            tool("export", collection, page, "ohne-bilder")
            browser.width(360, True)
            self.assertTrue(browser.open(page))
            shown = browser.shown()
            self.assertEqual(len(shown["names"]), 200)
            self.assertEqual(shown["line"], "450 Kronkorken Gezeigt werden die ersten 200.")
            Select(browser.driver.find_element(By.ID, "land")).select_by_visible_text("Irland")
            shown = browser.shown()
            self.assertEqual(shown["names"][:2], ["Pils Nummer 2", "Pils Nummer 4"])
            self.assertEqual(shown["line"],
                             "225 von 450 Kronkorken passen. Gezeigt werden die ersten 200.")
        finally:
            browser.quit()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    TOOL = sys.argv.pop(1)
    if not CHROMIUM or not DRIVER:
        print("SKIP: chromium and chromium-driver are not installed")
        sys.exit(SKIP)
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
