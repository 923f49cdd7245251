#!/usr/bin/env python3
"""Rewrites QTest's QTRY_* waits in test sources into the GoogleTest-aware waits of
tests/support/Eventually.h, and adds that include where it is missing.

    QTRY_VERIFY(c)                     -> ASSERT_EVENTUALLY(c)
    QTRY_COMPARE(a, b)                 -> ASSERT_EVENTUALLY_EQ(a, b)
    QTRY_VERIFY_WITH_TIMEOUT(c, t)     -> ASSERT_EVENTUALLY_WITHIN(t, c)
    QTRY_COMPARE_WITH_TIMEOUT(a, b, t) -> ASSERT_EVENTUALLY_EQ_WITHIN(t, a, b)

Usage: scripts/replace-qtry.py [files...]   (default: every file under tests/ that uses QTRY_)
Run clang-format -i on the changed files afterwards. Other QTRY_ forms stop it with a message.
"""
import re
import subprocess
import sys

RENAMES = {
    "QTRY_VERIFY": ("ASSERT_EVENTUALLY", False),
    "QTRY_COMPARE": ("ASSERT_EVENTUALLY_EQ", False),
    "QTRY_VERIFY_WITH_TIMEOUT": ("ASSERT_EVENTUALLY_WITHIN", True),
    "QTRY_COMPARE_WITH_TIMEOUT": ("ASSERT_EVENTUALLY_EQ_WITHIN", True),
}
CALL = re.compile(r"\bQTRY_[A-Z0-9_]+\s*\(")
INCLUDE = '#include "Eventually.h"\n'


def closing_paren(text, open_at):
    """Index of the parenthesis closing the one at open_at, and the top-level comma positions."""
    depth, i, commas = 0, open_at, []
    while i < len(text):
        ch = text[i]
        if ch in "\"'":
            # A raw string would need more; the test sources use none inside these waits.
            end = i + 1
            while text[end] != ch:
                end += 2 if text[end] == "\\" else 1
            i = end
        elif text.startswith("//", i):
            i = text.index("\n", i)
        elif ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                return i, commas
        elif ch == "," and depth == 1:
            commas.append(i)
        i += 1
    raise ValueError("unbalanced parentheses")


def rewrite(text, path):
    out, pos = [], 0
    for m in CALL.finditer(text):
        if m.start() < pos:
            continue
        name = m.group(0)[:-1].strip()
        if name not in RENAMES:
            lineno = text.count("\n", 0, m.start()) + 1
            sys.exit(f"{path}:{lineno}: {name} has no replacement; rewrite it by hand")
        new_name, timeout_last = RENAMES[name]
        open_at = m.end() - 1
        close_at, commas = closing_paren(text, open_at)
        args = text[open_at + 1 : close_at]
        if timeout_last:
            if not commas:
                sys.exit(f"{path}: {name} without a timeout")
            cut = commas[-1] - open_at - 1
            args = args[cut + 1 :].strip() + ", " + args[:cut].strip()
        out.append(text[pos : m.start()] + new_name + "(" + args + ")")
        pos = close_at + 1
    out.append(text[pos:])
    text = "".join(out)
    if INCLUDE not in text:
        lines = text.splitlines(keepends=True)
        at = next((i for i, l in enumerate(lines) if l.startswith('#include "')), None)
        if at is None:
            at = next(i for i, l in enumerate(lines) if l.startswith("#include"))
        lines.insert(at, INCLUDE)
        text = "".join(lines)
    return text


def main():
    files = sys.argv[1:]
    if not files:
        found = subprocess.run(["git", "grep", "-lE", r"QTRY_[A-Z_]+\s*\(", "--", "tests"],
                               capture_output=True, text=True)
        files = found.stdout.split()
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if not CALL.search(text):
            continue
        new = rewrite(text, path)
        if new != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
            print(path)


if __name__ == "__main__":
    main()
