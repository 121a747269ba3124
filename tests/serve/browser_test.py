#!/usr/bin/python3
"""tavrin-serve in a real browser: headless Chromium (Debian's chromium,
chromium-driver and python3-selenium) logs in and sees the board; another
process saves a change; the open page shows it within 2 seconds without being
reloaded. Draws / and /week at 390x844 and 1280x800 into SHOTS.

usage: browser_test.py SERVE OFFICE [SHOTS]
  SERVE   tavrin-serve (its test build)
  OFFICE  tavrin_serve_office, which writes and changes the data folder
  SHOTS   the folder for the pictures (default: none drawn)
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

SIZES = [(390, 844), (1280, 800)]


def fail(message):
    print("browser test failed: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 64
    serve, office = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    scratch = tempfile.mkdtemp(prefix="tavrin-browser-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("TAVRIN_")}
    env["TAVRIN_TEST_FAST_HASH"] = "1"
    data = os.path.join(scratch, "data") + "/"
    os.mkdir(data)
    server = driver = None
    try:
        subprocess.run([office, data], env=env, check=True)
        err = open(os.path.join(scratch, "serve.err"), "w+")
        server = subprocess.Popen([serve, "--data-folder", data, "--state-dir", os.path.join(scratch, "state"),
                                   "--listen", "127.0.0.1:0"], env=env, stderr=err, stdout=subprocess.DEVNULL)
        port = None
        for _ in range(200):
            err.seek(0)
            found = re.search(r"serving .* on http://127\.0\.0\.1:(\d+)/", err.read())
            if found:
                port = int(found.group(1))
                break
            if server.poll() is not None:
                break
            time.sleep(0.05)
        if not port:
            err.seek(0)
            fail("tavrin-serve did not start: " + err.read())
        base = "http://127.0.0.1:%d" % port

        options = webdriver.ChromeOptions()
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--hide-scrollbars", "--window-size=1280,800", "--lang=en-GB"):
            options.add_argument(arg)
        options.binary_location = "/usr/bin/chromium"
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        waiter = WebDriverWait(driver, 30)  # a busy machine starts Chromium slowly

        def wait(what, condition):
            try:
                waiter.until(condition)
            except TimeoutException:
                fail("waited 30 s in vain for " + what)

        # Log in; the board shows the names as text, escaped on the way.
        driver.get(base + "/")
        driver.find_element(By.NAME, "name").send_keys("Zo\u00e9")
        driver.find_element(By.NAME, "password").send_keys("pass-4")
        driver.find_element(By.CSS_SELECTOR, "form.login button").click()
        wait("the board after logging in", lambda d: d.find_elements(By.CSS_SELECTOR, "table.board"))
        board = driver.find_element(By.CSS_SELECTOR, "table.board").text
        for name in ("<b>Bold</b>", "Fish & Chips", "Caf\u00e9 <Main>", "Not recorded"):
            if name not in board:
                fail("the board lacks %r: %s" % (name, board))
        if driver.find_elements(By.TAG_NAME, "b"):
            fail("a name became markup")

        # Another desk saves; the page changes by itself, without a reload
        # (the mark set in this page's script context survives).
        wait("the page's live stream",
             lambda d: d.execute_script("return document.documentElement.getAttribute('data-live')") == "open")
        driver.execute_script("window.tavrinMark = 'not reloaded';")
        subprocess.run([office, data, "--office", "Head Office <live>"], env=env, check=True)
        saved = time.monotonic()
        seen = None
        while time.monotonic() - saved < 5:
            # Read in one script call: the live script may swap the element
            # between a lookup and a read.
            if "Head Office <live>" in driver.execute_script(
                    "var m = document.getElementById('live'); return m ? m.innerText : '';"):
                seen = time.monotonic() - saved
                break
            time.sleep(0.05)
        if seen is None:
            fail("the open page did not show the save within 5 s")
        if seen > 2:
            fail("the open page showed the save after %.2f s" % seen)
        if driver.execute_script("return window.tavrinMark") != "not reloaded":
            fail("the page was reloaded")
        print("the open page showed the save after %.2f s" % seen)

        # The week, filtered.
        driver.get(base + "/week?q=ann")
        week = driver.find_element(By.CSS_SELECTOR, "table.week").text
        if "Ann" not in week or "Zo\u00e9" in week:
            fail("the week's name filter: " + week)

        if shots:
            os.makedirs(shots, exist_ok=True)
            for width, height in SIZES:
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
                for page, path in (("board", "/"), ("week", "/week")):
                    driver.get(base + path)
                    wait("the page " + path, lambda d: d.find_elements(By.ID, "live"))
                    time.sleep(0.2)
                    driver.save_screenshot(os.path.join(shots, "serve-%s-%d.png" % (page, width)))

        # Logging out ends the session.
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        driver.get(base + "/")
        driver.find_element(By.CSS_SELECTOR, "header form button").click()
        wait("the log-in form after logging out", lambda d: d.find_elements(By.CSS_SELECTOR, "form.login"))
        driver.get(base + "/week")
        if not driver.find_elements(By.CSS_SELECTOR, "form.login"):
            fail("the week was shown after logging out")
        return 0
    finally:
        if driver:
            driver.quit()
        if server and server.poll() is None:
            server.send_signal(signal.SIGTERM)
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
