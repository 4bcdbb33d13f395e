#!/usr/bin/env python3
"""Fuzzes the whole program from outside: random reports, options, configuration files and
profiles, each run of the (sanitizer-built) binary in a fresh folder with no CUPS scheduler.

A run fails when the binary does not end within the limit, ends other than with status 0,
prints a sanitizer report, or leaves a temporary document behind. A failing case is written
as JSON to the artifacts folder; copied into fuzz/corpus/binary/ it is replayed by every
later run.

    fuzz_binary.py --binary build-asan/pellmark [--seconds 60] [--seed N]
                   [--corpus fuzz/corpus/binary] [--artifacts build-fuzz/artifacts/binary]
"""
import argparse
import base64
import json
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

FORMS = ["Letter", "A4", "Legal", "a3", "Executive", "Envelope #10", "B5 (JIS)", "nonsense", ""]
SOURCES = ["Upper", "lower", "Manual Envelope", "Tractor", "7", "-1", "65536", "tray"]
FONTS = ["Courier", "Courier New", "Arial", "Times New Roman", "Lucida Console", "DejaVu Sans",
         "Nonexistent Face", "x" * 40, ""]
SANITIZER = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehavior")
# A temporary document: a name with mkstemp's six-character tail (".pellmark-PID-XXXXXX",
# and the older ".pellmark-XXXXXX").
TEMPORARY = re.compile(r"(^\.pellmark-([0-9]+-)?|\.)[A-Za-z0-9]{6}$")
# Documents that say where they end, known by their first bytes (a raw printer's text may
# have any name): a kill at any moment leaves none without its end.
ENDED = {b"%PDF": b"%%EOF", b"%!PS": b"%%EOF"}


def number(rng):
    return rng.choice([
        str(rng.randint(-5, 40)), str(rng.randint(-2**31, 2**31)), "1e400", "-1e400", "1e-400",
        "0", "8.5", "210m", "11i", ".5", "-0.01i", "9" * rng.randint(1, 60), "inf", "nan",
        "0x10", "%d.%de%d" % (rng.randint(0, 99), rng.randint(0, 99), rng.randint(-400, 400)),
    ])


def report(rng):
    pieces = []
    for _ in range(rng.randint(0, 60)):
        kind = rng.randint(0, 9)
        if kind == 0:
            pieces.append(b"x" * rng.randint(500, 3000) + b"\n")
        elif kind == 1:
            c = bytes([rng.randint(33, 126)])
            pieces.append(c + b"\b" + rng.choice([c, b"_", b"\b", b"y"]))
        elif kind == 2:
            pieces.append(rng.choice([b"\f", b"\r\n", b"\r", b"\n", b"\x00", b"\x1a", b"\x1b[2J"]))
        elif kind == 3:
            pieces.append(bytes(rng.randint(0, 255) for _ in range(rng.randint(1, 64))))
        elif kind == 4:
            pieces.append(b"\b" * rng.randint(1, 600))
        elif kind == 5:
            pieces.append(b"\n" * rng.randint(1, 200))
        else:
            words = rng.randint(1, 20)
            pieces.append(b" ".join(rng.choice([b"Total", b"\xe9t\xe9", b"\x80", b"M\xc3\xa4rz",
                                                b"1234.56", b"____", b"\t"]) for _ in range(words))
                          + b"\n")
    return b"".join(pieces)


def profile(rng):
    lines = ["[devices]"]
    names = []
    for i in range(rng.randint(0, 5)):
        name = rng.choice(["P%d" % i, "Lp%d" % i, "PDF", "PostScript", "x" * 120])
        driver = rng.choice(["pdf", "ps", "raw", "pdf.drv", "bogus", ""])
        port = rng.choice(["out/", "out/fixed.pdf", "", "FILE:", "|cat >out/cmd%d" % i,
                           "|exit 3", "out/missing/dir/", "out", "fifo"])
        extras = rng.sample(["dpi=" + rng.choice(["72", "600", "4800", "0", "99999", "abc"]),
                             "margins=" + rng.choice(["0", "1in", "5mm:1:2:3pt", "-1", "99in",
                                                      "1e400"]),
                             "version=0x30A", "engine=cairo"], rng.randint(0, 3))
        lines.append("%s=%s" % (name, ",".join([driver, port] + extras)))
        names.append(name)
    if rng.random() < 0.5 and names:
        lines.insert(0, "[windows]\ndevice=%s,pdf,out/" % rng.choice(names))
    return "\n".join(lines) + "\n", names


# A copy count. File printers print every copy asked for (a large count is clamped to 32767,
# not refused), so a huge count is a long run, not a fault: the fuzzer asks for a few copies
# at most, in odd spellings. Digits beyond 32 bits are held at the largest count, a long run
# too, so they are left out. The clamping itself is covered by the device-mode tests.
def copies(rng):
    return rng.choice([
        str(rng.randint(-5, 3)), str(rng.randint(-2**31 + 1, 0)), "0", "1e400", "-1e400", ".5",
        "x", "",
    ])


def option(rng, printers, configs):
    name = rng.choice(["copies", "orientation", "form_id", "form_name", "width", "length",
                       "pitch", "font", "ruler", "oem", "ansi", "raw", "source", "collate",
                       "printer_id", "printer_ctl", "form_ctl", "config", "disposition", "log",
                       "date", "user", "priority", "banner", "c", "r"])
    prefix = rng.choice(["-", "/"])
    if name == "copies":
        return "%scopies=%s" % (prefix, copies(rng))
    if name in ("pitch", "width", "length", "priority"):
        return "%s%s=%s" % (prefix, name, number(rng))
    if name == "orientation":
        return prefix + "orientation=" + rng.choice(["landscape", "PORTRAIT", "sideways"])
    if name in ("form_id", "form_name"):
        return "%s%s=%s" % (prefix, name, rng.choice(FORMS))
    if name == "source":
        return prefix + "source=" + rng.choice(SOURCES)
    if name == "font":
        return prefix + 'font="%s"' % rng.choice(FONTS)
    if name == "printer_id":
        return prefix + "printer_id=" + rng.choice(printers + ["PDF", "PostScript", "Nope"])
    if name in ("printer_ctl", "form_ctl"):
        return '%s%s=-copies=%s -form_id="%s"' % (prefix, name, copies(rng), rng.choice(FORMS))
    if name == "config":
        # Only names inside the run's folder: with SCRATCH the configuration file is deleted.
        return prefix + "config=" + rng.choice(configs + ["missing.cfg", "fifo"])
    if name == "disposition":
        return prefix + "disposition=" + rng.choice(["scratch", "keep"])
    if name == "log":
        return prefix + "log=" + rng.choice(["log.txt", "out/"])
    return prefix + name


def make_case(rng):
    text, printers = profile(rng)
    configs = {}
    for i in range(rng.randint(0, 3)):
        configs["c%d.cfg" % i] = ""
    case = {"profile": text, "files": {}, "args": ["-interactive=none"], "env": {}}
    for name in configs:
        case["files"][name] = "\n".join(option(rng, printers, list(configs))
                                        for _ in range(rng.randint(0, 6))) + "\n"
    for i in range(rng.randint(1, 3)):
        for _ in range(rng.randint(0, 5)):
            case["args"].append(option(rng, printers, list(configs)))
        case["args"].append("report%d.txt" % i)
        case["files"]["report%d.txt" % i] = base64.b64encode(report(rng)).decode()
    if rng.random() < 0.2:
        case["env"]["PELLMARK_PDF_ENGINE"] = "cairo"
    if rng.random() < 0.3:
        # A termination signal at a random moment; a larger report gives it time to land.
        case["signal"] = rng.choice(["SIGTERM", "SIGHUP", "SIGINT", "SIGKILL"])
        case["after"] = rng.uniform(0, 0.5)
        case["files"]["report0.txt"] = base64.b64encode(
            b"".join(report(rng) for _ in range(20)) * 20).decode()
    if rng.random() < 0.1:
        case["env"]["PELLMARK_PLATFORM_ID"] = rng.choice(["0", "1", "2"])
    return case


def documents(work):
    """The regular files the run left in its folder, the reports and their settings excluded
    (the named pipe the cases may name is never opened)."""
    found = [os.path.join(d, n) for d, _, names in os.walk(work) for n in names
             if not n.startswith("report") and not n.endswith((".cfg", ".ini"))]
    return [p for p in found if stat.S_ISREG(os.lstat(p).st_mode)]


def ended(path):
    """False for a PDF or PostScript document whose last bytes lack its end marker."""
    with open(path, "rb") as f:
        marker = ENDED.get(f.read(4))
        if marker is None:
            return True
        f.seek(0, os.SEEK_END)
        f.seek(max(0, f.tell() - 64))
        return marker in f.read()


def run_case(binary, case, limit):
    """Returns None when the run was sound, else the reason."""
    work = tempfile.mkdtemp(prefix="pmfuzz.")
    try:
        os.mkdir(os.path.join(work, "out"))
        with open(os.path.join(work, "profile.ini"), "w") as f:
            f.write(case["profile"])
        for name, data in case["files"].items():
            raw = base64.b64decode(data) if name.startswith("report") else data.encode()
            with open(os.path.join(work, name), "wb") as f:
                f.write(raw)
        env = dict(os.environ, PELLMARK_PROFILE=os.path.join(work, "profile.ini"),
                   CUPS_SERVER=os.path.join(work, "no-scheduler"), HOME=work,
                   XDG_CONFIG_HOME=work, TMPDIR=work, **case["env"])
        for key in ("PELLMARK_DEBUG", "PELLMARK_TRACE", "PELLMARK_FAULTS"):
            env.pop(key, None)
        os.mkfifo(os.path.join(work, "fifo"))
        with open(os.path.join(work, "stderr"), "w+b") as err_file:
            proc = subprocess.Popen([binary] + case["args"], cwd=work, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=err_file,
                                    preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
            sig = getattr(signal, case["signal"]) if "signal" in case else 0
            try:
                if sig:
                    try:
                        proc.wait(timeout=case["after"])
                    except subprocess.TimeoutExpired:
                        proc.send_signal(sig)
                code = proc.wait(timeout=limit)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                return "no end within %d s" % limit
            err_file.seek(0)
            err = err_file.read().decode(errors="replace")
        if SANITIZER.search(err):
            return "sanitizer report:\n" + err[-3000:]
        if code != 0 and not (sig and code == -sig):
            return "exit status %d:\n%s" % (code, err[-2000:])
        left = [os.path.relpath(os.path.join(d, n), work) for d, _, names in os.walk(work)
                for n in names if TEMPORARY.search(n)]
        if left:
            return "temporary files left: %s" % left
        half = [name for name in documents(work) if not ended(name)]
        if half:
            return "documents without their end: %s" % half
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__), "corpus",
                                                         "binary"))
    parser.add_argument("--artifacts", default="fuzz-binary-artifacts")
    parser.add_argument("--limit", type=int, default=60, help="seconds one run may take")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    failures = 0
    replayed = 0
    if os.path.isdir(args.corpus):
        for name in sorted(os.listdir(args.corpus)):
            with open(os.path.join(args.corpus, name)) as f:
                case = json.load(f)
            replayed += 1
            reason = run_case(args.binary, case, args.limit)
            if reason:
                failures += 1
                print("FAIL %s: %s" % (name, reason))
    seed = args.seed if args.seed is not None else random.randrange(2**32)
    rng = random.Random(seed)
    end = time.time() + args.seconds
    runs = 0
    while time.time() < end:
        case = make_case(rng)
        runs += 1
        reason = run_case(args.binary, case, args.limit)
        if reason:
            failures += 1
            os.makedirs(args.artifacts, exist_ok=True)
            path = os.path.join(args.artifacts, "case-%d-%d.json" % (seed, runs))
            with open(path, "w") as f:
                json.dump(case, f, indent=1)
            print("FAIL %s: %s" % (path, reason))
    print("fuzz_binary: %d replayed, %d generated (seed %d), %d failed" %
          (replayed, runs, seed, failures))
    return 1 if failures else 0


sys.exit(main())
