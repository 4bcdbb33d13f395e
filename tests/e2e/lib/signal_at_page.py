#!/usr/bin/env python3
"""Runs the binary with its debug log on a named pipe that this script reads, and sends a
signal once the log says that page N of the report is under way. Reading the log paces the
run, so the signal lands at that page however fast the machine is. Prints the process's
exit status the shell way (128 + signal for a signal) and the last page the log named.

    signal_at_page.py SIGNAL PAGE BINARY ARGS...
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


def main():
    signame, page, argv = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    number = getattr(signal, signame)
    folder = tempfile.mkdtemp()
    log = os.path.join(folder, "log")
    os.mkfifo(log)
    # Opened for reading before the run starts: the program never waits for a reader.
    fd = os.open(log, os.O_RDONLY | os.O_NONBLOCK)
    os.set_blocking(fd, True)
    env = dict(os.environ, PELLMARK_DEBUG=log)
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open("stderr.txt", "wb"),
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    sent, last, pending = False, 0, b""
    with os.fdopen(fd, "rb", buffering=0) as stream:
        while True:
            chunk = stream.read(65536)
            if not chunk:
                # No writer: not opened yet, or the run is over.
                if proc.poll() is not None:
                    break
                time.sleep(0.01)
                continue
            pending += chunk
            lines = pending.split(b"\n")
            pending = lines.pop()
            for line in lines:
                m = re.search(rb"\(page (\d+)\)$", line)
                if m:
                    last = int(m.group(1))
                    if not sent and last >= page:
                        proc.send_signal(number)
                        sent = True
    code = proc.wait()
    os.unlink(log)
    os.rmdir(folder)
    print(128 - code if code < 0 else code, last)


main()
