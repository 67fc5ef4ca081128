#!/usr/bin/env python3
"""Checks the message tables in app/l10n/messages/*.json against the rules of
their README. Prints one line per problem ("file: id: language: problem") and
a summary; exits 1 when any file has a problem.

Usage: check_l10n_messages.py [messages-folder]"""

import json
import re
import sys
from pathlib import Path

CODES = ("ar bn de en es fa fil fr hi id it ja jv km ko ms my "
         "pt ru ta te th tr ur vi zh zh_SG").split()

# CLDR 42 cardinal categories of each language.
CATEGORIES = {code: {"other"} for code in CODES}
for codes, cats in (("ar", "zero one two few many other"),
                    ("ru", "one few many other"),
                    ("es fr it pt", "one many other"),
                    ("bn de en fa fil hi ta te tr ur", "one other")):
    for code in codes.split():
        CATEGORIES[code] = set(cats.split())
EXACT = {"=0", "=1", "=2"}

MESSAGE_KEYS = {"id", "en", "note", "params", "plural", "text"}
LOWER_CAMEL = re.compile(r"[a-z][a-zA-Z0-9]*")
PLACEHOLDER = re.compile(r"\{([A-Za-z][A-Za-z0-9]*)\}")


def placeholders(text):
    return set(PLACEHOLDER.findall(text))


def check_params(msg, report):
    """Returns the declared parameter names, or None when they are unusable."""
    params = msg.get("params", [])
    if not isinstance(params, list):
        report("-", "params is not a list")
        return None
    names = []
    for p in params:
        if not isinstance(p, dict) or set(p) != {"name", "type"}:
            report("-", f"param {p!r} is not {{name, type}}")
            return None
        if p["type"] not in ("int", "text"):
            report("-", f"param {p['name']}: type {p['type']!r} is not int or text")
        if not isinstance(p["name"], str) or not LOWER_CAMEL.fullmatch(p["name"]):
            report("-", f"param name {p['name']!r} is not lowerCamelCase")
        elif p["name"] in names:
            report("-", f"param {p['name']} declared twice")
        else:
            names.append(p["name"])
    if "params" in msg and not names:
        report("-", "params is empty")
    plural = msg.get("plural")
    if plural is not None and not any(
            p.get("name") == plural and p.get("type") == "int" for p in params):
        report("-", f"plural {plural!r} is not an int param")
    return names


def forms_of(msg, code, value, report):
    """The texts of one language as a list, reporting shape problems."""
    if "plural" not in msg:
        if not isinstance(value, str):
            report(code, "text is not a string")
            return []
        return [value]
    if not isinstance(value, dict):
        report(code, "plural text is not an object of forms")
        return []
    allowed = EXACT | CATEGORIES[code]
    for key in value:
        if key not in allowed:
            report(code, f"form {key!r} is not allowed for this language")
    if "other" not in value:
        report(code, "form 'other' is missing")
    texts = []
    for key, form in value.items():
        if not isinstance(form, str):
            report(code, f"form {key!r} is not a string")
        else:
            texts.append(form)
    return texts


def check_message(msg, report):
    if not isinstance(msg, dict):
        report("-", "message is not an object")
        return
    for key in msg:
        if key not in MESSAGE_KEYS:
            report("-", f"unknown key {key!r}")
    for key in ("id", "en", "text"):
        if key not in msg:
            report("-", f"missing {key!r}")
    if "id" in msg and not (isinstance(msg["id"], str) and msg["id"]):
        report("-", "id is empty or not a string")
    en = msg.get("en")
    if not isinstance(en, str) or not en:
        report("en", "'en' is missing, empty or not a string")
        en = None
    if "note" in msg and not isinstance(msg["note"], str):
        report("-", "note is not a string")
    names = check_params(msg, report)
    text = msg.get("text")
    if not isinstance(text, dict):
        report("-", "text is not an object")
        return
    for code in CODES:
        if code not in text:
            report(code, "language missing")
    for code in text:
        if code not in CATEGORIES:
            report(code, "unknown language code")

    used_anywhere = set()
    for code in CODES:
        if code not in text:
            continue
        for form in forms_of(msg, code, text[code], report):
            if not form.strip():
                report(code, "empty text")
            found = placeholders(form)
            used_anywhere |= found
            if names is not None:
                for name in sorted(found - set(names)):
                    report(code, f"placeholder {{{name}}} is not a param")

    en_value = text.get("en")
    en_text = en_value.get("other") if isinstance(en_value, dict) else en_value
    if en is not None and isinstance(en_text, str) and en_text != en:
        report("en", "text differs from the 'en' field")
    if names is not None and en is not None:
        in_english = placeholders(en)
        for name in names:
            # The plural param picks the form (unit words show no number), and a
            # param that no text uses is an argument the texts already state.
            if name == msg.get("plural") or name not in used_anywhere:
                continue
            if name not in in_english:
                report("en", f"param {name} is not in the English text")


def check_file(path, seen_ids, out):
    problems = 0

    def emit(mid, code, problem):
        nonlocal problems
        problems += 1
        out(f"{path.name}: {mid}: {code}: {problem}")

    try:
        data = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as err:
        emit("-", "-", f"not valid JSON: {err}")
        return False
    messages = data.get("messages") if isinstance(data, dict) else None
    if not isinstance(messages, list):
        emit("-", "-", "top level is not an object with a 'messages' list")
        return False
    for index, msg in enumerate(messages):
        mid = msg.get("id") if isinstance(msg, dict) else None
        label = mid if isinstance(mid, str) and mid else f"#{index}"
        report = lambda code, problem, label=label: emit(label, code, problem)
        if isinstance(mid, str) and mid:
            if not LOWER_CAMEL.fullmatch(mid):
                report("-", "id is not lowerCamelCase")
            if mid in seen_ids:
                report("-", f"duplicate id (also in {seen_ids[mid]})")
            else:
                seen_ids[mid] = path.name
        check_message(msg, report)
    return problems == 0


def main(argv):
    folder = Path(argv[1]) if len(argv) > 1 else (
        Path(__file__).resolve().parents[2] / "app" / "l10n" / "messages")
    files = sorted(folder.glob("*.json"))
    seen_ids = {}
    passed = failed = 0
    for path in files:
        if check_file(path, seen_ids, print):
            passed += 1
        else:
            failed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
