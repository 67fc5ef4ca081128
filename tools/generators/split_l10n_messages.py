#!/usr/bin/env python3
"""Turns the per-area message files (one file per area, every language in each
message) into the layout the build reads: manifest.json with the messages'
ids, kinds, arguments, English text, area and note, and one file per language
variant (<code>.json), zh_SG holding only what differs from zh.

Invisible and format characters (Unicode Cf, the spaces other than U+0020,
line and paragraph separators) are written as \\u escapes so that a reader of
the files sees them.

Before it writes anything it reads its own output back and checks that every
message survived in every language; it exits 1 and writes nothing otherwise.

Usage: split_l10n_messages.py <per-area folder> <output folder>"""

import json
import re
import sys
import unicodedata
from pathlib import Path

CODES = ("ar bn de en es fa fil fr hi id it ja jv km ko ms my "
         "pt ru ta te th tr ur vi zh zh_SG").split()
AREAS = ("shell", "counts", "params", "connection", "account", "shop",
         "referral", "support")
# A note clause that marks a message whose text is one for all languages.
SAME_IN_ALL = re.compile(r"(the )?same (text )?in (every language|all 27 languages)\.?", re.I)


def needs_escape(ch):
    category = unicodedata.category(ch)
    if category in ("Cf", "Zl", "Zp", "Co", "Cn", "Cs"):
        return True
    if category == "Zs" and ch != " ":
        return True
    # Variation selectors are invisible marks too.
    code = ord(ch)
    return 0xFE00 <= code <= 0xFE0F or 0xE0100 <= code <= 0xE01EF


def escape_char(ch):
    code = ord(ch)
    if code <= 0xFFFF:
        return "\\u%04X" % code
    code -= 0x10000
    return "\\u%04X\\u%04X" % (0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF))


def dump(value):
    """JSON text with raw UTF-8, except invisible characters as escapes. The
    escapes only ever land inside strings: the layout itself is ASCII."""
    text = json.dumps(value, ensure_ascii=False, indent=2)
    return "".join(escape_char(c) if needs_escape(c) else c for c in text) + "\n"


def kind_of(message):
    if "plural" in message:
        return "plural"
    return "template" if "params" in message else "plain"


def manifest_entry(message, area):
    entry = {"id": message["id"], "kind": kind_of(message)}
    if "params" in message:
        entry["args"] = [{"name": p["name"], "type": p["type"]} for p in message["params"]]
    if "plural" in message:
        entry["plural"] = message["plural"]
    entry["en"] = message["en"]
    entry["area"] = area
    note = message.get("note")
    if note:
        entry["note"] = note
    values = [json.dumps(message["text"][code], sort_keys=True) for code in CODES]
    if note and any(SAME_IN_ALL.fullmatch(clause.strip()) for clause in note.split(";")):
        if len(set(values)) != 1:
            raise ValueError(f"{message['id']}: the note says the same in every language, the texts differ")
        entry["sameInAll"] = True
    return entry


def split(folder):
    messages = []
    areas = []
    for area in AREAS:
        path = folder / f"{area}.json"
        if not path.exists():
            continue
        areas.append(area)
        for message in json.loads(path.read_text(encoding="utf-8"))["messages"]:
            messages.append((area, message))
    extra = sorted(p.stem for p in folder.glob("*.json") if p.stem not in AREAS)
    if extra:
        raise ValueError(f"unknown area files: {', '.join(extra)}")

    seen = set()
    for _, message in messages:
        if message["id"] in seen:
            raise ValueError(f"duplicate id {message['id']}")
        seen.add(message["id"])

    manifest = {
        "languages": CODES,
        "messages": [manifest_entry(m, area) for area, m in messages],
    }
    languages = {}
    for code in CODES:
        table = {}
        for _, message in messages:
            value = message["text"][code]
            if code == "zh_SG" and value == message["text"]["zh"]:
                continue
            table[message["id"]] = value
        languages[code] = {"code": code, "messages": table}
    return manifest, languages, messages, areas


def main_text(value):
    return value["other"] if isinstance(value, dict) else value


def same_as_english(manifest, messages):
    """The allowlist to start from: per language, the messages whose text is
    the English one (names, codes, cognates); to be reviewed by hand."""
    same_in_all = {e["id"] for e in manifest["messages"] if e.get("sameInAll")}
    listing = {}
    for code in CODES:
        if code == "en":
            continue
        listing[code] = [m["id"] for _, m in messages if m["id"] not in same_in_all
                         and main_text(m["text"][code]) == main_text(m["text"]["en"])]
    return {
        "about": "Per language, the messages whose text may equal the English one: names, codes and true "
                 "cognates. Every other text of a language other than English differs from the English text; "
                 "messages marked sameInAll in the manifest are the same everywhere.",
        "languages": listing,
    }


def verify(out_texts, messages):
    """Reads the written texts back as the build will and compares them with
    the originals, message by message and language by language."""
    manifest = json.loads(out_texts["manifest.json"])
    tables = {code: json.loads(out_texts[f"{code}.json"])["messages"] for code in CODES}
    problems = []
    ids = [entry["id"] for entry in manifest["messages"]]
    if ids != [m["id"] for _, m in messages]:
        problems.append("the manifest's ids differ from the input's")
    for area, message in messages:
        mid = message["id"]
        entry = next((e for e in manifest["messages"] if e["id"] == mid), None)
        if entry is None:
            continue
        if entry["en"] != message["en"] or entry["area"] != area:
            problems.append(f"{mid}: manifest entry differs")
        for code in CODES:
            value = tables[code].get(mid)
            if value is None and code == "zh_SG":
                value = tables["zh"].get(mid)
            if value != message["text"][code]:
                problems.append(f"{mid}: {code}: text differs after the split")
    for code in CODES:
        for mid in tables[code]:
            if mid not in ids:
                problems.append(f"{code}: unknown id {mid}")
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = Path(argv[1]), Path(argv[2])
    try:
        manifest, languages, messages, areas = split(source)
    except (OSError, KeyError, ValueError, json.JSONDecodeError) as err:
        print(f"split_l10n_messages: {err}", file=sys.stderr)
        return 1
    out_texts = {"manifest.json": dump(manifest)}
    for code, table in languages.items():
        out_texts[f"{code}.json"] = dump(table)
    out_texts["same_as_english.json"] = dump(same_as_english(manifest, messages))
    problems = verify(out_texts, messages)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"split_l10n_messages: {len(problems)} problems, nothing written", file=sys.stderr)
        return 1
    target.mkdir(parents=True, exist_ok=True)
    for name, text in out_texts.items():
        (target / name).write_text(text, encoding="utf-8")
    inherited = sum(1 for _, m in messages if m["id"] not in languages["zh_SG"]["messages"])
    print(f"{len(messages)} messages from {len(areas)} areas ({', '.join(areas)}) in {len(CODES)} "
          f"languages; zh_SG inherits {inherited} from zh; verified")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
