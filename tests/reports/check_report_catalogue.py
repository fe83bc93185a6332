#!/usr/bin/env python3
"""Opens every report of the catalogue, as written for the fixture project in HTML, RTF and
Excel, in LibreOffice (HTML and RTF converted to text, workbooks to CSV) and checks that the
expected texts come out in order and that no indent marker is left.
Usage: check_report_catalogue.py <report_catalogue program> <work folder>
Exit code 77 (skipped) when LibreOffice is not installed."""

import os
import shutil
import subprocess
import sys

CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"
TEXT_FILTER = "txt:Text (encoded):UTF8"

# By report id: the texts each file must show, in this order.
EXPECTED = {
    1: ["Resource report", "Column parameters", "Apollo", "Beacon", "Alice", "Concrete"],
    2: ["All tasks", "Apollo", "Design", "Sketch", "Review", "Build", "Beacon", "Survey"],
    3: ["Tasks for period", "Apollo", "Name", "Deadline"],
    4: ["Unstarted tasks", "Apollo", "Name"],
    5: ["Unstarted tasks for period", "Apollo", "Name"],
    6: ["Completed tasks", "Apollo", "Name"],
    7: ["Completed tasks for period", "Apollo", "Name"],
    8: ["Tasks In Progress", "Apollo", "Name"],
    9: ["Tasks In Progress for period", "Apollo", "Name"],
    10: ["Top Level Tasks", "Apollo", "Design", "Build", "Launch", "Admin"],
    11: ["Who Does What", "Apollo", "Alice", "Task Name", "Sketch", "Bob", "Frame", "Beacon"],
    12: ["Cash flow on tasks", "All period", "Base Cost", "Apollo", "Sketch", "Beacon", "Total"],
    13: ["Project overview", "Apollo", "Author", "Ada Quill", "Inserted projects", "Costs",
         "Tasks Status", "Resources (workers)", "Alice", "Concrete", "Bob", "Beacon"],
    14: ["Who Does What When", "Apollo", "Alice", "Total", "Bob", "Total", "Beacon"],
    15: ["Cash flow on resources", "Apollo", "Alice", "Concrete", "Total", "Beacon", "Bob"],
    16: ["Overallocated resources", "Name", "Start", "Finish", "Units", "Project Name"],
}

failures = []


def convert(office, folder, files, target, outdir):
    profile = os.path.join(folder, "lo-profile")
    env = dict(os.environ, HOME=folder)
    command = [office, f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
               "--nolockcheck", "--convert-to", target, "--outdir", outdir] + files
    subprocess.run(command, env=env, timeout=280, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def check_texts(path, expected):
    if not os.path.exists(path):
        failures.append(f"{path}: LibreOffice wrote nothing")
        return
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    rest = text
    for want in expected:
        at = rest.find(want)
        if at < 0:
            failures.append(f"{path}: missing or out of order: {want!r}")
            return
        rest = rest[at + len(want):]
    if "##SPACE##" in text:
        failures.append(f"{path}: an indent marker was left")


def main():
    program, folder = sys.argv[1], sys.argv[2]
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if office is None:
        print("soffice not found: install LibreOffice (scripts/setup)", file=sys.stderr)
        return 77
    shutil.rmtree(folder, ignore_errors=True)
    reports = os.path.join(folder, "reports")
    os.makedirs(reports)
    listing = subprocess.run([program, reports], check=True, capture_output=True, text=True)
    stems = {}
    for line in listing.stdout.splitlines():
        number, stem = line.split(" ", 1)
        stems[int(number)] = stem
    if sorted(stems) != list(range(1, 17)):
        failures.append(f"the program wrote reports {sorted(stems)}")
    for extension, target, outdir, suffix in (("html", TEXT_FILTER, "html", "txt"),
                                              ("rtf", TEXT_FILTER, "rtf", "txt"),
                                              ("xls", CSV_FILTER, "xls", "csv")):
        files = [os.path.join(reports, f"{stem}.{extension}") for stem in stems.values()]
        out = os.path.join(folder, outdir)
        try:
            convert(office, folder, files, target, out)
        except (subprocess.SubprocessError, OSError) as error:
            failures.append(f"LibreOffice could not convert the {extension} files: {error}")
            continue
        for number, stem in stems.items():
            check_texts(os.path.join(out, f"{stem}.{suffix}"), EXPECTED[number])
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"ok: {len(stems) * 3} report files opened in LibreOffice")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
