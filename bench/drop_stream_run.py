#!/usr/bin/env python3
"""Prints one dropped file with the built agent (AGENT FILE) to a loopback
sink that only reads, in a fresh data folder, and reports the time from the
agent's start to the first byte at the sink, the total time, the agent's peak
resident memory and the bytes received. With --rate the sink takes at most
that many bytes a second (a slow printer).

usage: drop_stream_run.py [--lang tspl|zpl] [--rate BYTES] [--runs N] AGENT FILE
"""
import argparse
import json
import os
import resource
import socket
import statistics
import subprocess
import tempfile
import threading
import time


def sink(server, rate, seen):
    conn, _ = server.accept()
    got = 0
    start = time.monotonic()
    while True:
        want = 65536
        if rate:
            # Never ahead of the rate: wait until the next chunk is due.
            due = start + got / rate
            now = time.monotonic()
            if due > now:
                time.sleep(due - now)
            want = min(want, max(1, rate // 20))
        data = conn.recv(want)
        if not data:
            break
        if got == 0:
            seen["first"] = time.monotonic()
        got += len(data)
    seen["bytes"] = got
    conn.close()


def run_once(agent, path, lang, rate):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    port = server.getsockname()[1]
    printer = "tcp:127.0.0.1:%d" % port
    with tempfile.TemporaryDirectory() as home:
        data = os.path.join(home, ".config", "Tolvane")
        os.makedirs(data)
        with open(os.path.join(data, "drop.json"), "w") as f:
            json.dump({"printer": printer, "local": {printer: {"w": 58, "h": 40, "gap": 2, "dpi": 203,
                                                               "protocol": lang}}}, f)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   ZENTREL_USB_DIRECT="0")
        seen = {}
        reader = threading.Thread(target=sink, args=(server, rate, seen), daemon=True)
        reader.start()
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        start = time.monotonic()
        proc = subprocess.run([agent, path], env=env, capture_output=True, text=True)
        end = time.monotonic()
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        if proc.returncode != 0:
            raise SystemExit("agent failed: " + (proc.stderr.strip().splitlines() or ["?"])[-1])
        # The agent is done once the sink's buffers hold the job; the sink reads on to the end.
        reader.join()
        server.close()
        return {"first": seen.get("first", end) - start, "total": end - start,
                "peak_mb": (peak if peak > before else before) / 1024, "bytes": seen.get("bytes", 0),
                "out": proc.stderr.strip().splitlines()[-1] if proc.stderr.strip() else ""}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lang", default="zpl")
    ap.add_argument("--rate", type=int, default=0)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("agent")
    ap.add_argument("file")
    a = ap.parse_args()
    runs = [run_once(a.agent, a.file, a.lang, a.rate) for _ in range(a.runs)]
    med = lambda k: statistics.median(r[k] for r in runs)
    print("first_byte_s=%.3f total_s=%.3f peak_rss_mb=%.1f bytes=%d" % (med("first"), med("total"),
                                                                       max(r["peak_mb"] for r in runs),
                                                                       runs[0]["bytes"]))
    print("last line: " + runs[-1]["out"])


if __name__ == "__main__":
    main()
