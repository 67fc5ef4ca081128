#!/usr/bin/env python3
"""Turns the message data in app/l10n/messages (manifest.json and one file per
language variant) into C++: the abstract AppLocalizations with one member per
message, one translation unit per language with its texts as escaped UTF-8
literals, and the table of the 27 variants.

Templates are split into literal parts and placeholders here, so that a
message only concatenates at run time; plural messages pick their form with
choosePluralForm.

Usage: gen_l10n.py <messages folder> <output folder>
Writes <output>/l10n/app_localizations.h, language_messages.h, messages_zh.h,
<output>/messages_<code>.cpp and <output>/directed_messages.cpp (the set that
views read, which lays every text out in its language's direction); a file
whose text is unchanged is left alone so that nothing rebuilds needlessly."""

import json
import re
import sys
from pathlib import Path

from generated_files import write_if_changed

CODES = ("ar bn de en es fa fil fr hi id it ja jv km ko ms my "
         "pt ru ta te th tr ur vi zh zh_SG").split()
KINDS = ("plain", "template", "plural")
ARG_TYPES = {"int": "qint64", "text": "const QString&"}
EXACT_FORMS = {"=0": "exact0", "=1": "exact1", "=2": "exact2"}
CATEGORY_FORMS = ("zero", "one", "two", "few", "many", "other")
LOWER_CAMEL = re.compile(r"[a-z][a-zA-Z0-9]*")
PLACEHOLDER = re.compile(r"\{([A-Za-z][A-Za-z0-9]*)\}")

# Names a member cannot take: C++ keywords, and QObject's own members and
# properties, which a message of that name would hide or clash with.
RESERVED = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr
constinit const_cast continue co_await co_return co_yield decltype default
delete do double dynamic_cast else enum explicit export extern false float
for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union
unsigned using virtual void volatile wchar_t while xor xor_eq
blockSignals children childEvent connect connectNotify customEvent deleteLater
destroyed disconnect disconnectNotify dumpObjectInfo dumpObjectTree
dynamicPropertyNames event eventFilter findChild findChildren inherits
installEventFilter isQuickItemType isSignalConnected isWidgetType isWindowType
killTimer metaObject moveToThread objectName objectNameChanged parent property
receivers removeEventFilter sender senderSignalIndex setObjectName setParent
setProperty signalsBlocked startTimer staticMetaObject thread timerEvent tr
localeCode forContext forLocale delegate undirected
""".split())


class DataError(Exception):
    pass


def read_json(path):
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as err:
        raise DataError(f"{path}: {err}")


def check_text(mid, code, text, args):
    if not isinstance(text, str):
        raise DataError(f"{code}: {mid}: text is not a string")
    if not text.strip():
        raise DataError(f"{code}: {mid}: text is empty")
    for name in PLACEHOLDER.findall(text):
        if name not in args:
            raise DataError(f"{code}: {mid}: placeholder {{{name}}} is not an argument")


def load(folder):
    manifest = read_json(folder / "manifest.json")
    if manifest.get("languages") != CODES:
        raise DataError("manifest.json: languages are not the 27 codes in their order")
    messages = manifest.get("messages")
    if not isinstance(messages, list) or not messages:
        raise DataError("manifest.json: no messages")
    seen = set()
    for entry in messages:
        mid = entry.get("id")
        if not isinstance(mid, str) or not LOWER_CAMEL.fullmatch(mid):
            raise DataError(f"manifest.json: id {mid!r} is not lowerCamelCase")
        if mid in RESERVED:
            raise DataError(f"manifest.json: id {mid} is a reserved name")
        if mid in seen:
            raise DataError(f"manifest.json: id {mid} appears twice")
        seen.add(mid)
        if entry.get("kind") not in KINDS:
            raise DataError(f"manifest.json: {mid}: kind {entry.get('kind')!r}")
        args = entry.get("args", [])
        if entry["kind"] == "plain" and args:
            raise DataError(f"manifest.json: {mid}: a plain message takes no arguments")
        if entry["kind"] != "plain" and not args:
            raise DataError(f"manifest.json: {mid}: no arguments")
        names = []
        for arg in args:
            if arg.get("type") not in ARG_TYPES or not LOWER_CAMEL.fullmatch(str(arg.get("name"))):
                raise DataError(f"manifest.json: {mid}: argument {arg!r}")
            if arg["name"] in names or arg["name"] in RESERVED:
                raise DataError(f"manifest.json: {mid}: argument name {arg['name']}")
            names.append(arg["name"])
        if entry["kind"] == "plural":
            plural = entry.get("plural")
            if not any(a["name"] == plural and a["type"] == "int" for a in args):
                raise DataError(f"manifest.json: {mid}: plural {plural!r} is not an int argument")

    tables = {}
    for code in CODES:
        data = read_json(folder / f"{code}.json")
        if data.get("code") != code or not isinstance(data.get("messages"), dict):
            raise DataError(f"{code}.json: not the table of {code}")
        tables[code] = data["messages"]
        for mid in tables[code]:
            if mid not in seen:
                raise DataError(f"{code}.json: unknown id {mid}")

    for entry in messages:
        mid, args = entry["id"], {a["name"] for a in entry.get("args", [])}
        for code in CODES:
            value = tables[code].get(mid)
            if value is None:
                if code == "zh_SG":
                    continue
                raise DataError(f"{code}.json: {mid} is missing")
            if entry["kind"] != "plural":
                check_text(mid, code, value, args)
                continue
            if not isinstance(value, dict) or "other" not in value:
                raise DataError(f"{code}: {mid}: plural forms without 'other'")
            for key, form in value.items():
                if key not in EXACT_FORMS and key not in CATEGORY_FORMS:
                    raise DataError(f"{code}: {mid}: unknown form {key!r}")
                check_text(mid, code, form, args)
    return messages, tables


def cpp_literal(text):
    """A C++ string literal of the text's UTF-8 bytes: printable ASCII as it is,
    every other byte as a hex escape, split where a hex digit follows one."""
    out = []
    after_escape = False
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if 0x20 <= byte < 0x7F and ch not in '"\\?':
            if after_escape and ch in "0123456789abcdefABCDEF":
                out.append('" "')
            out.append(ch)
            after_escape = False
        elif ch in '"\\?':
            out.append("\\" + ch)
            after_escape = False
        else:
            out.append("\\x%02x" % byte)
            after_escape = True
    return '"' + "".join(out) + '"'


def concatenation(text, arg_types):
    """The C++ expression that builds the text from its literal parts and
    placeholders, and the set of argument names it uses."""
    parts, used, pos = [], set(), 0
    for match in PLACEHOLDER.finditer(text):
        if match.start() > pos:
            parts.append(f"QString::fromUtf8({cpp_literal(text[pos:match.start()])})")
        name = match.group(1)
        used.add(name)
        parts.append(f"QString::number({name})" if arg_types[name] == "int" else name)
        pos = match.end()
    if pos < len(text):
        parts.append(f"QString::fromUtf8({cpp_literal(text[pos:])})")
    if len(parts) == 1 and parts[0] in arg_types:
        return f"QString({parts[0]})", used
    return " + ".join(parts), used


def parameter_list(entry, used):
    params = []
    for arg in entry.get("args", []):
        ctype = ARG_TYPES[arg["type"]]
        params.append(f"{ctype} {arg['name']}" if arg["name"] in used else ctype)
    return ", ".join(params)


def member_body(entry, value):
    """Parameter list and body statements of one member for one language."""
    arg_types = {a["name"]: a["type"] for a in entry.get("args", [])}
    if entry["kind"] != "plural":
        expr, used = concatenation(value, arg_types)
        return parameter_list(entry, used), [f"return {expr};"]
    forms = [(key, value[key]) for key in list(EXACT_FORMS) + list(CATEGORY_FORMS) if key in value]
    if len(forms) == 1:
        expr, used = concatenation(value["other"], arg_types)
        return parameter_list(entry, used), [f"return {expr};"]
    plural = entry["plural"]
    used = {plural}
    names = [EXACT_FORMS.get(key, key) for key, _ in forms]
    available = ", ".join(f"PluralForm::{n}" for n in names)
    lines = [f"const PluralForm form = choosePluralForm(localeCode(), {plural}, {{{available}}});"]
    for (key, text), name in zip(forms, names):
        expr, form_used = concatenation(text, arg_types)
        used |= form_used
        if key == "other":
            continue
        lines.append(f"if (form == PluralForm::{name})")
        lines.append(f"    return {expr};")
    expr, _ = concatenation(value["other"], arg_types)
    lines.append(f"return {expr};")
    return parameter_list(entry, used), lines


def declaration_params(entry):
    return ", ".join(f"{ARG_TYPES[a['type']]} {a['name']}" for a in entry.get("args", []))


def class_name(code):
    return "Messages" + "".join(part.capitalize() for part in code.split("_"))


def file_stem(code):
    return "messages_" + code.lower()


GENERATED = "// Generated by tools/generators/gen_l10n.py from app/l10n/messages: edit the data, not this file.\n"


def short_english(entry):
    """The member's comment: its English text and, when short, its note; on
    one line, and without a backslash that could splice the next one."""
    text = entry["en"]
    if len(text) > 90:
        text = text[:87] + "..."
    note = f" ({entry['note']})" if entry.get("note") and len(entry["note"]) <= 100 else ""
    return " ".join(f'"{text}"{note}'.replace("\\", "/").split())


def interface_header(messages):
    out = [GENERATED, "#pragma once\n",
           "#include <QObject>", "#include <QString>", "#include <QtQml/qqmlregistration.h>\n",
           "#include <memory>\n", "namespace quorval {\n",
           "class AppLocale;", "class AppLocalizationsDelegate;\n",
           "// The interface texts of one language, one member per message. Every",
           "// member is implemented by every variant, so no text can be missing in",
           "// a language. QML reads the plain messages as properties and calls the",
           "// others; a variant never changes, a change of language brings a new one.",
           "class AppLocalizations : public QObject {",
           "    Q_OBJECT",
           "    QML_ELEMENT",
           '    QML_UNCREATABLE("message sets come from the localisation scope")',
           "    Q_PROPERTY(QString localeCode READ localeCode CONSTANT)"]
    for entry in messages:
        if entry["kind"] == "plain":
            out.append(f"    Q_PROPERTY(QString {entry['id']} READ {entry['id']} CONSTANT)")
    out += ["",
            "public:",
            "    ~AppLocalizations() override;",
            "",
            "    // The variant's locale: its language code, \"zh_SG\" for Simplified",
            "    // Chinese; also the locale whose plural rules pick the forms.",
            "    const QString& localeCode() const { return localeCode_; }",
            "",
            "    // The message set of the nearest localisation scope above the view,",
            "    // or null outside any scope. Never creates one.",
            "    static AppLocalizations* forContext(const QObject* view);",
            "    // A new variant for the locale; throws UnsupportedLocaleError when no",
            "    // variant fits.",
            "    static std::unique_ptr<AppLocalizations> forLocale(const AppLocale& locale);",
            "    static const AppLocalizationsDelegate& delegate();",
            "",
            "    // The texts as the tables hold them: the views' set answers the set",
            "    // it lays out, without its direction marks, for texts that no view",
            "    // lays out (the window caption).",
            "    virtual const AppLocalizations& undirected() const { return *this; }",
            ""]
    for entry in messages:
        out.append(f"    // {short_english(entry)}")
        invokable = "" if entry["kind"] == "plain" else "Q_INVOKABLE "
        out.append(f"    {invokable}virtual QString {entry['id']}({declaration_params(entry)}) const = 0;")
    out += ["",
            "protected:",
            "    explicit AppLocalizations(QString localeCode);",
            "",
            "private:",
            "    QString localeCode_;",
            "};",
            "",
            "} // namespace quorval",
            ""]
    return "\n".join(out)


def variants_header():
    out = [GENERATED, "#pragma once\n", '#include "l10n/app_localizations.h"\n',
           "#include <array>", "#include <memory>\n", "namespace quorval {\n"]
    for code in CODES:
        out.append(f"std::unique_ptr<AppLocalizations> create{class_name(code)}();")
    out += ["",
            "struct LanguageVariant {",
            "    const char* code;",
            "    std::unique_ptr<AppLocalizations> (*create)();",
            "};",
            "",
            "// The 27 variants, in the order in which the lookup tests them.",
            f"inline constexpr std::array<LanguageVariant, {len(CODES)}> languageMessages{{{{"]
    for code in CODES:
        out.append(f'    {{"{code}", &create{class_name(code)}}},')
    out += ["}};", "", "} // namespace quorval", ""]
    return "\n".join(out)


def zh_header(messages):
    name = class_name("zh")
    out = [GENERATED, "#pragma once\n", '#include "l10n/app_localizations.h"\n', "namespace quorval {\n",
           "// Traditional Chinese; the Simplified variant derives from it and",
           "// overrides only the texts that differ between the scripts.",
           f"class {name} : public AppLocalizations {{",
           "public:",
           f"    {name}();",
           ""]
    for entry in messages:
        out.append(f"    QString {entry['id']}({declaration_params(entry)}) const override;")
    out += ["", "protected:", f"    explicit {name}(QString localeCode);", "};", "",
            "} // namespace quorval", ""]
    return "\n".join(out)


def variant_source(code, messages, table):
    name = class_name(code)
    includes = ['#include "l10n/language_messages.h"', '#include "l10n/plural_rules.h"']
    if code in ("zh", "zh_SG"):
        includes.insert(1, '#include "l10n/messages_zh.h"')
    out = [GENERATED] + includes + ["", "namespace quorval {", ""]
    members = [(entry, table[entry["id"]]) for entry in messages if entry["id"] in table]
    if code == "zh":
        out += [f"{name}::{name}() : AppLocalizations(QStringLiteral(\"zh\")) {{}}", "",
                f"{name}::{name}(QString localeCode) : AppLocalizations(std::move(localeCode)) {{}}", ""]
        for entry, value in members:
            params, body = member_body(entry, value)
            out.append(f"QString {name}::{entry['id']}({params}) const")
            out.append("{")
            out += ["    " + line for line in body]
            out.append("}")
            out.append("")
    else:
        base = class_name("zh") if code == "zh_SG" else "AppLocalizations"
        out += ["namespace {", "",
                f"class {name} final : public {base} {{",
                "public:",
                f"    {name}() : {base}(QStringLiteral(\"{code}\")) {{}}",
                ""]
        for entry, value in members:
            params, body = member_body(entry, value)
            if len(body) == 1:
                out.append(f"    QString {entry['id']}({params}) const override {{ {body[0]} }}")
            else:
                out.append(f"    QString {entry['id']}({params}) const override")
                out.append("    {")
                out += ["        " + line for line in body]
                out.append("    }")
        out += ["};", "", "} // namespace", ""]
    out += [f"std::unique_ptr<AppLocalizations> create{name}()", "{",
            f"    return std::make_unique<{name}>();", "}", "", "} // namespace quorval", ""]
    return "\n".join(out)


def directed_source(messages):
    """The decorator behind directedMessages: each member asks the set it
    wraps and sets the text in the paragraph direction of the language."""
    out = [GENERATED, '#include "l10n/text_direction.h"\n', '#include "l10n/app_localizations.h"\n',
           "namespace quorval {", "", "namespace {", "",
           "class DirectedMessages final : public AppLocalizations {",
           "public:",
           "    DirectedMessages(std::unique_ptr<AppLocalizations> texts, Qt::LayoutDirection direction)",
           "        : AppLocalizations(texts->localeCode())",
           "        , texts_(std::move(texts))",
           "        , direction_(direction)",
           "    {",
           "    }",
           "",
           "    const AppLocalizations& undirected() const override { return *texts_; }",
           ""]
    for entry in messages:
        names = ", ".join(a["name"] for a in entry.get("args", []))
        out.append(f"    QString {entry['id']}({declaration_params(entry)}) const override "
                   f"{{ return inParagraphDirection(texts_->{entry['id']}({names}), direction_); }}")
    out += ["",
            "private:",
            "    std::unique_ptr<AppLocalizations> texts_;",
            "    Qt::LayoutDirection direction_;",
            "};",
            "",
            "} // namespace",
            "",
            "std::unique_ptr<AppLocalizations> directedMessages(",
            "    std::unique_ptr<AppLocalizations> texts, Qt::LayoutDirection direction)",
            "{",
            "    if (!texts)",
            "        return nullptr;",
            "    return std::make_unique<DirectedMessages>(std::move(texts), direction);",
            "}",
            "",
            "} // namespace quorval",
            ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, out = Path(argv[1]), Path(argv[2])
    try:
        messages, tables = load(folder)
    except DataError as err:
        print(f"gen_l10n: {err}", file=sys.stderr)
        return 1
    write_if_changed(out / "l10n" / "app_localizations.h", interface_header(messages))
    write_if_changed(out / "l10n" / "language_messages.h", variants_header())
    write_if_changed(out / "l10n" / "messages_zh.h", zh_header(messages))
    for code in CODES:
        write_if_changed(out / f"{file_stem(code)}.cpp", variant_source(code, messages, tables[code]))
    write_if_changed(out / "directed_messages.cpp", directed_source(messages))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
