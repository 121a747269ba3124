#!/usr/bin/env python3
"""Wrong passwords against tavrin-serve: CLIENTS threads, each from its own
loopback address (127.0.1.N) so that the per-address back-off does not
silence them at once, post made-up names and passwords to /login one after
another for SECONDS. Prints how many answers of each status came back.

usage: serve_flood.py PORT [CLIENTS] [SECONDS]
"""
import collections
import http.client
import sys
import threading
import time
import urllib.parse


def main():
    port = int(sys.argv[1])
    clients = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    counts = collections.Counter()
    lock = threading.Lock()
    end = time.monotonic() + seconds

    def flood(n):
        source = "127.0.1.%d" % (n % 250 + 1)
        conn = None
        i = 0
        while time.monotonic() < end:
            i += 1
            body = urllib.parse.urlencode({"name": "Guess %d-%d" % (n, i), "password": "wrong %d" % i})
            try:
                if conn is None:
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30, source_address=(source, 0))
                conn.request("POST", "/login", body, {"Content-Type": "application/x-www-form-urlencoded"})
                r = conn.getresponse()
                r.read()
                status = r.status
                if r.getheader("Connection", "").lower() == "close":
                    conn.close()
                    conn = None
            except (OSError, http.client.HTTPException) as e:
                status = type(e).__name__
                conn = None
            with lock:
                counts[status] += 1

    threads = [threading.Thread(target=flood, args=(n,)) for n in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("wrong-password posts: " + ", ".join("%s: %d" % (k, v) for k, v in sorted(counts.items(), key=str)))


if __name__ == "__main__":
    main()
