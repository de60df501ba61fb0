#!/usr/bin/env python3
"""Opens the app's CSV exports in a real spreadsheet and checks what it made of them.

The data test program writes sample exports (formulas, Arabic and emoji from people and
peers among plain numbers) into a folder; LibreOffice converts each to an ODS sheet
headless; the sheet's content.xml then tells, cell by cell, that no cell became a formula,
that the numbers are numbers and that the Arabic and emoji texts arrived whole.

Exits 77 (skipped) when LibreOffice is not installed.

    tools/checks/spreadsheet_exports.py --exporter build/tests/test_data_exports
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

SKIPPED = 77
NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}
FORMULA = "{%s}formula" % NS["table"]
VALUE_TYPE = "{%s}value-type" % NS["office"]
VALUE = "{%s}value" % NS["office"]
REPEAT = "{%s}number-columns-repeated" % NS["table"]

# What each file must hold once the spreadsheet has read it: texts that arrive whole, and
# numbers that are numbers.
EXPECTED = {
    "sales.csv": {"texts": ["شاي بالنعناع"], "numbers": [1234.5, 12.5]},
    "transactions.csv": {"texts": ["Cake \U0001F382"], "numbers": [99.99]},
    "tax.csv": {"texts": [], "numbers": [1234.5]},
    "products.csv": {"texts": ["شاي بالنعناع", "Cake \U0001F382"], "numbers": [2.5, -4, 12]},
}


def soffice():
    for name in ("soffice", "libreoffice"):
        found = shutil.which(name)
        if found:
            return found
    return None


def cells(ods_path):
    """(value type, number or None, text, formula or None) of every cell."""
    with zipfile.ZipFile(ods_path) as ods:
        root = ET.fromstring(ods.read("content.xml"))
    out = []
    for cell in root.iter("{%s}table-cell" % NS["table"]):
        text = "\n".join("".join(p.itertext()) for p in cell.findall("text:p", NS))
        value = cell.get(VALUE)
        out.append((cell.get(VALUE_TYPE), float(value) if value is not None else None, text,
                    cell.get(FORMULA)))
    return out


def check(name, ods_path):
    faults = []
    found = cells(ods_path)
    for kind, number, text, formula in found:
        if formula is not None:
            faults.append("%s: a cell became the formula %r" % (name, formula))
    texts = [text for _, _, text, _ in found]
    numbers = [number for kind, number, _, _ in found if kind == "float"]
    for wanted in EXPECTED[name]["texts"]:
        if wanted not in texts:
            faults.append("%s: the text %r did not arrive whole" % (name, wanted))
    for wanted in EXPECTED[name]["numbers"]:
        if not any(abs(n - wanted) < 1e-9 for n in numbers):
            faults.append("%s: %r is not a number in the sheet" % (name, wanted))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exporter", required=True, help="the data test program of exports")
    args = parser.parse_args()
    office = soffice()
    if office is None:
        print("LibreOffice (soffice) is not installed: skipped")
        return SKIPPED
    with tempfile.TemporaryDirectory() as work:
        samples = os.path.join(work, "csv")
        sheets = os.path.join(work, "ods")
        os.makedirs(samples)
        os.makedirs(sheets)
        env = dict(os.environ, TALLYMAR_EXPORT_SAMPLES_DIR=samples)
        subprocess.run([args.exporter, "--gtest_filter=ExportSamples.*"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        names = sorted(EXPECTED)
        missing = [n for n in names if not os.path.exists(os.path.join(samples, n))]
        if missing:
            print("the exporter wrote no %s" % ", ".join(missing))
            return 1
        profile = "file://" + os.path.join(work, "profile")
        # Comma, double quote, UTF-8, from the first line.
        subprocess.run([office, "-env:UserInstallation=" + profile, "--headless",
                        "--infilter=CSV:44,34,76,1", "--convert-to", "ods", "--outdir", sheets]
                       + [os.path.join(samples, n) for n in names],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=600)
        faults = []
        for name in names:
            sheet = os.path.join(sheets, name[:-len(".csv")] + ".ods")
            if not os.path.exists(sheet):
                faults.append("%s: the spreadsheet made no sheet of it" % name)
                continue
            faults.extend(check(name, sheet))
    for fault in faults:
        print(fault)
    if not faults:
        print("%d exports opened in LibreOffice: no formula, numbers are numbers, "
              "Arabic and emoji whole" % len(EXPECTED))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
