#!/usr/bin/python3
"""tavrin-serve in a real browser: headless Chromium (Debian's chromium,
chromium-driver and python3-selenium) logs in and sees the board; another
process saves a change; the open page shows it within 2 seconds without being
reloaded. A name half typed into the week's filter survives a save, and the
filter finds names whatever their case and accents. On a phone's screen
(390x844) the week shows a person's five days without sideways scrolling,
today's frame clear of the names. Draws / and /week at 390x844 and 1280x800
into SHOTS.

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
        subprocess.run([office, data, "--users", "9", "--name", "7=M\u00dcLLER", "--name", "8=Chlo\u00e9",
                        "--name", "9=Ann Carter"], env=env, check=True)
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

        # Log in as typed on a phone: letter case and accents aside, a space
        # after the name. A refused attempt keeps the name in its field.
        driver.get(base + "/")
        driver.find_element(By.NAME, "name").send_keys("zoe ")
        driver.find_element(By.NAME, "password").send_keys("wrong")
        driver.find_element(By.CSS_SELECTOR, "form.login button").click()
        wait("the refusal", lambda d: d.find_elements(By.CSS_SELECTOR, "form.login .msg"))
        kept = driver.find_element(By.NAME, "name").get_attribute("value")
        if kept != "zoe ":
            fail("the name typed was not kept after a refusal: %r" % kept)
        driver.find_element(By.NAME, "password").send_keys("pass-4")
        driver.find_element(By.CSS_SELECTOR, "form.login button").click()
        wait("the board after logging in", lambda d: d.find_elements(By.CSS_SELECTOR, "table.board"))
        board = driver.find_element(By.CSS_SELECTOR, "table.board").text
        for name in ("<b>Bold</b>", "Fish & Chips", "Caf\u00e9 <Main>", "Not recorded"):
            if name not in board:
                fail("the board lacks %r: %s" % (name, board))
        if driver.find_elements(By.TAG_NAME, "b"):
            fail("a name became markup")
        who = driver.find_element(By.CSS_SELECTOR, "header .who").text
        if who != "Zo\u00e9":
            fail("logged in as %r, not as Zo\u00e9" % who)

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
        # Read in one script call: a live refresh may lay in a fresh table.
        week = driver.execute_script("var t = document.querySelector('table.week'); return t ? t.innerText : '';")
        if "Ann" not in week or "Zo\u00e9" in week:
            fail("the week's name filter: " + week)

        # A name half typed into the filter stays, with the focus, through
        # a save elsewhere; only the data is laid anew.
        def live_text():
            return driver.execute_script("var m = document.getElementById('live'); return m ? m.innerText : '';")

        def names_shown():
            return driver.execute_script(
                "return Array.prototype.map.call(document.querySelectorAll('table.week th.name'),"
                " function (e) { return e.innerText; });")

        driver.get(base + "/week")
        wait("the week's live stream",
             lambda d: d.execute_script("return document.documentElement.getAttribute('data-live')") == "open")
        box = driver.find_element(By.CSS_SELECTOR, "input[name=q]")
        box.clear()
        box.click()
        box.send_keys("chl")
        subprocess.run([office, data, "--office", "Main Office <live>"], env=env, check=True)
        wait("the week to show the save", lambda d: "Main Office <live>" in live_text())
        state = driver.execute_script(
            "var b = document.querySelector('input[name=q]');"
            "return [b ? b.value : null, document.activeElement === b];")
        if state != ["chl", True]:
            fail("the filter after a save (its text, whether it has the focus): %r" % state)
        box = driver.find_element(By.CSS_SELECTOR, "input[name=q]")
        box.send_keys("o")
        wait("the filter typed to narrow the names", lambda d: names_shown() == ["Chlo\u00e9"])

        # The filter finds names whatever their case and accents, as typed.
        for typed, wanted in (("M\u00dcLLER", ["M\u00dcLLER"]), ("mu", ["M\u00dcLLER"]),
                              ("chloe", ["Chlo\u00e9"]), ("ZOE", ["Zo\u00e9"]),
                              ("ANN C", ["Ann Carter"])):
            box = driver.find_element(By.CSS_SELECTOR, "input[name=q]")
            box.clear()
            box.send_keys(typed)
            wait("the filter %r to show %r (shown: %r)" % (typed, wanted, names_shown()),
                 lambda d: names_shown() == wanted)

        # On a phone: a person's five days across the screen, no sideways
        # scrolling, and no day (today's frame included) over a name.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        driver.get(base + "/week")
        wait("the week on a phone", lambda d: d.find_elements(By.CSS_SELECTOR, "table.week"))
        geometry = driver.execute_script("""
            function box(e) { var r = e.getBoundingClientRect();
              return {l: r.left, r: r.right, t: r.top, b: r.bottom}; }
            function overlap(a, b) {
              return Math.min(a.r, b.r) - Math.max(a.l, b.l) > 0.5 &&
                     Math.min(a.b, b.b) - Math.max(a.t, b.t) > 0.5; }
            var scroll = document.querySelector('.scroll');
            if (scroll) scroll.scrollLeft = scroll.scrollWidth;  // as far as it goes
            var width = document.documentElement.clientWidth, problems = [];
            var names = Array.prototype.map.call(document.querySelectorAll('table.week th.name'), box);
            var rows = document.querySelectorAll('table.week tbody tr');
            Array.prototype.forEach.call(rows, function (row, i) {
              var days = row.querySelectorAll('td');
              if (days.length !== 5) problems.push('row ' + i + ' has ' + days.length + ' days');
              Array.prototype.forEach.call(days, function (d, k) {
                var b = box(d);
                if (b.l < -0.5 || b.r > width + 0.5)
                  problems.push('row ' + i + ' day ' + k + ' runs from ' + b.l + ' to ' + b.r);
              });
            });
            var days = document.querySelectorAll('table.week td, table.week thead th:not(:first-child)');
            Array.prototype.forEach.call(days, function (d) {
              names.forEach(function (n) {
                if (overlap(box(d), n)) problems.push((d.className || d.tagName) + ' lies over a name');
              });
            });
            if (document.documentElement.scrollWidth > width + 0.5)
              problems.push('the page is ' + document.documentElement.scrollWidth + ' px wide');
            if (scroll && scroll.scrollWidth > scroll.clientWidth + 0.5)
              problems.push('the week scrolls sideways: ' + scroll.scrollWidth + ' in ' + scroll.clientWidth);
            return {rows: rows.length, today: document.querySelectorAll('table.week .today').length,
                    problems: problems};
        """)
        if geometry["rows"] < 9 or geometry["problems"]:
            fail("the week on a phone: %r" % geometry)
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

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
