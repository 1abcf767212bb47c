#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The HTML catalogue's speed in headless Chromium, for dovra_bench (CatalogueBench.cpp).

Usage: catalogue_browser_bench.py <page without pictures> <page with pictures> <runs>

Prints one JSON object of figures in milliseconds, each a list over the runs:
  bereitText, bereitBilder: from the start of the load until the page's script is ready to
    search (performance.now() at that moment: the time origin is the navigation's start);
  tastendruck, langsamster: per run the median and the slowest keystroke among the typed names
    on the page without pictures, each from the changed text to the cards laid out.
Exits 1 with a line saying why when Chromium, its driver or Selenium is missing.
"""
import json
import os
import shutil
import statistics
import sys


def without(why):
    print(why)
    sys.exit(1)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    system = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system) and os.path.exists(system):
        os.execv(system, [system] + sys.argv)
    without("python3-selenium not installed")

# Names a collector types, keystroke by keystroke, misspellings included.
TYPED = ["Bitburger Pils", "wurzburger hofbrau", "Paulaner", "krombacher", "guinness",
         "Pils Brauerei", "st. gallen", "Erdinger Weisbier"]

KEYSTROKES = """
const typed = arguments[0];
const box = document.getElementById('suche');
const times = [];
for (const name of typed) {
  for (let n = 1; n <= name.length; ++n) {
    box.value = name.slice(0, n);
    const start = performance.now();
    katalog.zeigen();
    document.body.offsetHeight;
    times.push(performance.now() - start);
  }
}
box.value = '';
katalog.zeigen();
return times;
"""


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    text_page, picture_page, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    chromium, driver_path = shutil.which("chromium"), shutil.which("chromedriver")
    if not chromium or not driver_path:
        without("chromium or chromium-driver not installed")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--proxy-server=127.0.0.1:9", "--proxy-bypass-list=<-loopback>",
                     "--window-size=1280,900"]:
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions",
                               {"offline": True, "latency": 0, "downloadThroughput": -1,
                                "uploadThroughput": -1})
        figures = {"bereitText": [], "bereitBilder": [], "tastendruck": [], "langsamster": []}
        for _ in range(runs):
            for page, name in [(text_page, "bereitText"), (picture_page, "bereitBilder")]:
                driver.get("about:blank")
                driver.get("file://" + page)
                ready = driver.execute_script(
                    "return window.katalog && katalog.bereit ? katalog.bereitNach : -1;")
                figures[name].append(ready)
            driver.get("file://" + text_page)
            times = driver.execute_script(KEYSTROKES, TYPED)
            figures["tastendruck"].append(statistics.median(times))
            figures["langsamster"].append(max(times))
        print(json.dumps(figures))
    finally:
        driver.quit()


main()
