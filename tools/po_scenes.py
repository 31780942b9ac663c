#!/usr/bin/env python3
"""Writes the grown-ups' texts of the scenes (text objects with "translate": true) as a gettext template.

xgettext has no reader for the scenes' JSON; this one gives it the same input as any source file: a .pot
with a reference to the file and line of every text, which msgcat joins with xgettext's own output.

Usage: tools/po_scenes.py ASSETS_DIR OUT.pot
"""
import json
import os
import sys


def po_quote(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n') + '"'


def texts(path):
    """(text, line) of every translated text in one scene file, in file order."""
    with open(path, encoding='utf-8') as f:
        source = f.read()
    lines = source.split('\n')
    found = []

    def walk(node):
        if isinstance(node, dict):
            t = node.get('text')
            if isinstance(t, dict) and t.get('translate') is True and t.get('text'):
                found.append(t['text'])
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    walk(json.loads(source))
    out, start = [], 0
    for t in found:
        needle = '"text": ' + json.dumps(t, ensure_ascii=False)
        line = next((i for i in range(start, len(lines)) if needle in lines[i]), None)
        if line is None:
            line = next((i for i, l in enumerate(lines) if needle in l), 0)
        else:
            start = line + 1
        out.append((t, line + 1))
    return out


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    assets, out = sys.argv[1], sys.argv[2]
    entries = {}
    order = []
    for d, _, files in sorted(os.walk(os.path.join(assets, 'scenes'))):
        for name in sorted(files):
            if not name.endswith('.json'):
                continue
            path = os.path.join(d, name)
            ref = os.path.relpath(path, os.path.dirname(os.path.abspath(assets)) if os.path.isabs(assets) else '.')
            for text, line in texts(path):
                if text not in entries:
                    entries[text] = []
                    order.append(text)
                entries[text].append('%s:%d' % (ref, line))
    with open(out, 'w', encoding='utf-8') as f:
        f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for text in order:
            f.write('#: %s\n' % ' '.join(entries[text]))
            f.write('msgid %s\nmsgstr ""\n\n' % po_quote(text))
    return 0


if __name__ == '__main__':
    sys.exit(main())
