#!/usr/bin/env python3
"""Runs a command at a terminal of its own, as a person at a terminal runs it, and answers a
prompt the way that person would.

    pty_answer.py [--timeout S] [--answer TEXT] PROMPT -- COMMAND...

The command gets a new pseudo-terminal as its controlling terminal and as its standard
input, output and error. Each time PROMPT appears in what it writes, TEXT and a line end are
typed (no answer at all without --answer). Everything the command wrote goes to our standard
output, followed by a last line "prompts=N" (how often PROMPT appeared) and "status=S" (its
exit status, or "timeout" when it was still running after S seconds, 60 by default: then
it is killed)."""
import argparse
import os
import pty
import select
import signal
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--answer")
    parser.add_argument("prompt")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    prompt = args.prompt.encode()
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    seen = b""
    prompts = 0
    end = time.monotonic() + args.timeout
    status = "timeout"
    while True:
        left = end - time.monotonic()
        if left <= 0:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            break
        ready, _, _ = select.select([fd], [], [], min(left, 0.2))
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                chunk = b""
            if chunk:
                seen += chunk
                while seen.count(prompt) > prompts:
                    prompts += 1
                    if args.answer is not None:
                        os.write(fd, args.answer.encode() + b"\n")
                continue
        done, code = os.waitpid(pid, os.WNOHANG)
        if done:
            status = str(os.waitstatus_to_exitcode(code))
            break
    sys.stdout.write(seen.decode("latin-1"))
    sys.stdout.write("\nprompts=%d\nstatus=%s\n" % (prompts, status))


if __name__ == "__main__":
    main()
