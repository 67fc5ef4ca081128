#!/usr/bin/env python3
"""Extracts the territory display names of the app's 27 interface languages
from the Unicode CLDR release 46 (the npm package cldr-localenames-full
46.1.0, main/<locale>/territories.json) into app/l10n/territories/data: one
JSON file per language and the package's Unicode licence. The build turns
those files into C++ (gen_territories.py); this script is run by hand only
when the CLDR release changes.

Usage: extract_territories.py [--package <cldr-localenames-full-46.1.0.tgz>]
                              [--out <folder>]

Without --package the tarball is fetched with `npm pack` into a temporary
folder; either way it must match the pinned sha512. The tarball is read in place;
nothing from it is unpacked onto the disk."""

import argparse
import base64
import hashlib
import json
import re
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

PACKAGE = "cldr-localenames-full"
VERSION = "46.1.0"
INTEGRITY = "sha512-Er0ymSdvfy3hHzEYdDM/VZSh8ob73JiTXWT1x86l8pfrYPTiKymxmZZ/5zDIrorzBuljRvdF97TZ43L6F/a8Tw=="

# The app's language code -> CLDR's locale folder. CLDR's "zh" is the
# Simplified script and "zh-Hant" the Traditional one, while the app's "zh"
# is Traditional Chinese and "zh_SG" Simplified. (CLDR's zh-Hans-SG adds
# nothing to zh for territory names.)
LOCALES = {code: code for code in "ar bn de en es fa fil fr hi id it ja jv km ko ms my "
           "pt ru ta te th tr ur vi".split()}
LOCALES["zh"] = "zh-Hant"
LOCALES["zh_SG"] = "zh"

# The forms the tables carry: CLDR's plain name, its "short" alternative and
# its "variant" alternative. Other alternatives (IO's "biot" and "chagos")
# have no place in a table and are left out.
FORMS = {"": "name", "-alt-short": "short", "-alt-variant": "variant"}
KEY = re.compile(r"^([0-9]{3}|[A-Z]{2})(-alt-[a-z]+)?$")

# Rows where the app's tables depart from CLDR 46 on purpose:
# (language, code, form, text, why). Texts that differ from what one would
# type only by invisible characters keep CLDR's bytes: the Persian short
# form of HK, "هنگ‌کنگ", holds a zero-width non-joiner (U+200C) between its
# two words, and the Khmer names hold zero-width spaces as line-break hints.
# CLDR 46 needs no correction for the app, so the list is empty; an entry
# here that no longer changes anything stops the extraction.
OVERRIDES = []


class ExtractError(Exception):
    pass


def fetch(folder):
    """Runs npm pack into the folder and returns the tarball."""
    wanted = f"{PACKAGE}@{VERSION}"
    result = subprocess.run(["npm", "pack", wanted, "--silent", "--pack-destination", str(folder)],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise ExtractError(f"npm pack {wanted} failed: {result.stderr.strip()}")
    tarball = folder / f"{PACKAGE}-{VERSION}.tgz"
    if not tarball.is_file():
        raise ExtractError(f"npm pack wrote no {tarball.name}")
    return tarball


def check_integrity(tarball):
    digest = "sha512-" + base64.b64encode(hashlib.sha512(tarball.read_bytes()).digest()).decode()
    if digest != INTEGRITY:
        raise ExtractError(f"{tarball}: integrity {digest} is not the pinned {INTEGRITY}")


def read_member(archive, name):
    try:
        member = archive.getmember(f"package/{name}")
    except KeyError:
        raise ExtractError(f"the package has no {name}")
    if not member.isfile():
        raise ExtractError(f"{name} in the package is not a file")
    return archive.extractfile(member).read()


def read_locale(archive, cldr):
    raw = read_member(archive, f"main/{cldr}/territories.json")
    try:
        document = json.loads(raw.decode("utf-8"))
        return document["main"][cldr]["localeDisplayNames"]["territories"]
    except (UnicodeDecodeError, json.JSONDecodeError, KeyError, TypeError) as err:
        raise ExtractError(f"main/{cldr}/territories.json: {err}")


def table(names):
    """CLDR's territories of one locale as {code: {form: text}} with the
    forms the tables carry."""
    rows = {}
    for key, text in names.items():
        match = KEY.match(key)
        if not match:
            raise ExtractError(f"unexpected territory key {key!r}")
        form = FORMS.get(match.group(2) or "")
        if form is None:
            continue
        if not isinstance(text, str) or not text or text != text.strip():
            raise ExtractError(f"territory {key}: unusable text {text!r}")
        rows.setdefault(match.group(1), {})[form] = text
    for code, forms in rows.items():
        if "name" not in forms:
            raise ExtractError(f"territory {code} has an alternative but no name")
    return rows


def apply_overrides(tables):
    for language, code, form, text, why in OVERRIDES:
        forms = tables[language].setdefault(code, {})
        if forms.get(form) == text:
            raise ExtractError(f"override {language} {code} {form} ({why}) changes nothing: drop it")
        if text is None:
            forms.pop(form, None)
            if not forms:
                del tables[language][code]
        else:
            forms[form] = text


def data_file(language, cldr, rows):
    """One entry a line, codes in byte order (the numeric codes first)."""
    lines = ["{",
             f'  "language": {json.dumps(language)},',
             f'  "cldrLocale": {json.dumps(cldr)},',
             f'  "source": {json.dumps(f"{PACKAGE} {VERSION}")},',
             '  "territories": {']
    codes = sorted(rows)
    for index, code in enumerate(codes):
        forms = {form: rows[code][form] for form in ("name", "short", "variant") if form in rows[code]}
        comma = "," if index + 1 < len(codes) else ""
        lines.append(f"    {json.dumps(code)}: {json.dumps(forms, ensure_ascii=False)}{comma}")
    lines += ["  }", "}", ""]
    return "\n".join(lines)


def extract(tarball, out):
    check_integrity(tarball)
    with tarfile.open(tarball, "r:gz") as archive:
        licence = read_member(archive, "LICENSE")
        tables = {language: table(read_locale(archive, cldr)) for language, cldr in LOCALES.items()}
    apply_overrides(tables)
    out.mkdir(parents=True, exist_ok=True)
    for language, cldr in LOCALES.items():
        (out / f"{language}.json").write_text(data_file(language, cldr, tables[language]), encoding="utf-8")
    (out / "LICENSE").write_bytes(licence)
    for language in LOCALES:
        print(f"{language}: {len(tables[language])} territories")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--package", type=Path, help=f"the {PACKAGE}-{VERSION}.tgz tarball")
    parser.add_argument("--out", type=Path,
                        default=Path(__file__).resolve().parents[2] / "app/l10n/territories/data")
    args = parser.parse_args(argv[1:])
    try:
        if args.package:
            extract(args.package, args.out)
        else:
            with tempfile.TemporaryDirectory() as folder:
                extract(fetch(Path(folder)), args.out)
    except (ExtractError, OSError, tarfile.TarError) as err:
        print(f"extract_territories: {err}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
