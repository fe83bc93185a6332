#!/usr/bin/env python3
"""Generates every report of the catalogue in the three formats through the report dialogs
(the dialog suite's ReportListGenerateAll test), then opens the files in LibreOffice and checks
each report's expected texts, as tests/reports/check_report_catalogue.py does for the files the
reports write directly.
Usage: check_report_dialog_files.py <dialogs_tests program> <work folder>
Exit code 77 (skipped) when LibreOffice is not installed."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reports"))
import check_report_catalogue as catalogue  # noqa: E402


def main():
    program, folder = sys.argv[1], sys.argv[2]
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if office is None:
        print("soffice not found: install LibreOffice (scripts/setup)", file=sys.stderr)
        return 77
    shutil.rmtree(folder, ignore_errors=True)
    reports = os.path.join(folder, "reports")
    os.makedirs(reports)
    env = dict(os.environ, HMP_REPORT_DIALOG_FILES=reports, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([program, "--gtest_filter=ReportListGenerateAll.*"], env=env,
                         cwd=folder, capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        print(run.stdout[-4000:], run.stderr[-4000:], file=sys.stderr)
        print("generating the reports through the dialogs failed", file=sys.stderr)
        return 1
    stems = {}
    with open(os.path.join(reports, "ids.txt"), encoding="utf-8") as listing:
        for line in listing.read().splitlines():
            number, stem = line.split(" ", 1)
            stems[int(number)] = stem
    failures = catalogue.failures
    if sorted(stems) != list(range(2, 17)):
        failures.append(f"the dialogs wrote reports {sorted(stems)}")
    for extension, target, outdir, suffix in (("html", catalogue.TEXT_FILTER, "html", "txt"),
                                              ("rtf", catalogue.TEXT_FILTER, "rtf", "txt"),
                                              ("xls", catalogue.CSV_FILTER, "xls", "csv")):
        files = [os.path.join(reports, f"{stem}.{extension}") for stem in stems.values()]
        out = os.path.join(folder, outdir)
        try:
            catalogue.convert(office, folder, files, target, out)
        except (subprocess.SubprocessError, OSError) as error:
            failures.append(f"LibreOffice could not convert the {extension} files: {error}")
            continue
        for number, stem in stems.items():
            catalogue.check_texts(os.path.join(out, f"{stem}.{suffix}"),
                                  catalogue.EXPECTED[number])
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"ok: {len(stems) * 3} report files from the dialogs opened in LibreOffice")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
