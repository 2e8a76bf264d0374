# Reads the locale table exactly as the game's table reader does, checks it and installs it.
import json
import os
import shutil


def parse_table(data: bytes):
    """Returns (column names, rows) following the game's semicolon-table rules byte for byte."""
    text = data
    start, end = 0, len(text)
    while start < end and (text[start] if text[start] < 128 else text[start] - 256) <= 32:
        start += 1
    while end > start and (text[end - 1] if text[end - 1] < 128 else text[end - 1] - 256) <= 32:
        end -= 1
    text = text[start:end] + b";"
    in_quotes = after_closing_quote = False
    header = True
    columns, rows = [], []
    cell = bytearray()
    index = 0
    for byte in text:
        if byte == 0x22:
            # A doubled quote inside quotes is one quote character; the cell stays quoted.
            if in_quotes:
                in_quotes = False
                after_closing_quote = True
            else:
                if after_closing_quote:
                    cell.append(byte)
                in_quotes = True
                after_closing_quote = False
            continue
        after_closing_quote = False
        if in_quotes:
            if byte > 31 or byte == 10:
                cell.append(byte)
        elif byte == 0x3B or byte == 10:
            value = cell.decode("utf-8")
            if header:
                columns.append(value)
            elif index < len(columns):
                rows[-1][columns[index]] = value
            cell = bytearray()
            index += 1
            if byte == 10:
                rows.append({})
                index = 0
                header = False
        elif byte > 31:
            cell.append(byte)
    return columns, rows


def read_rows(path):
    """(key, {language: text}) for every row, in file order."""
    with open(path, "rb") as f:
        columns, rows = parse_table(f.read())
    languages = [c for c in columns if c != "#"]
    return [(row.get("#", ""), {lang: row.get(lang, "") for lang in languages}) for row in rows]


def check_table(path):
    """Returns (languages, keys, problems)."""
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if b"\r" in data:
        problems.append("carriage returns in the table")
    columns, rows = parse_table(data)
    if not columns or columns[0] != "#":
        problems.append("the first column must be '#'")
    languages = [c for c in columns if c != "#"]
    if "en" not in languages:
        problems.append("no 'en' column")
    keys = []
    for number, row in enumerate(rows, start=2):
        key = row.get("#", "")
        if not key:
            problems.append("row %d has no key" % number)
            continue
        if key in keys:
            problems.append("key %s appears twice" % key)
        keys.append(key)
        for lang in languages:
            if not row.get(lang, "").strip():
                problems.append("key %s has no %s text" % (key, lang))
        if set(row) - set(columns):
            problems.append("row %d has cells without a column" % number)
    return languages, keys, problems


def build_locale(source, out_root, stamp_path):
    languages, keys, problems = check_table(source)
    if problems:
        raise SystemExit("locale table: " + "; ".join(problems))
    target = os.path.join(out_root, "data", "locale.csv")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)
    with open(stamp_path, "w") as out:
        json.dump({"locale": {"file": "data/locale.csv", "languages": languages, "keys": sorted(keys)}}, out,
                  indent=1, sort_keys=True)
