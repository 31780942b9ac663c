#!/usr/bin/env python3
"""Every SVG under the given folder is well-formed XML with an <svg> root.

The desktop's SVG reader forgives mistakes (a repeated attribute, say) that a browser refuses outright,
which would leave a blank picture in the browser build only.
Usage: check_svg.py FOLDER
"""
import os
import sys
import xml.etree.ElementTree as ET

bad = []
count = 0
for folder, _, files in os.walk(sys.argv[1]):
    for name in sorted(files):
        if not name.endswith(".svg"):
            continue
        path = os.path.join(folder, name)
        count += 1
        try:
            root = ET.parse(path).getroot()
            if root.tag not in ("svg", "{http://www.w3.org/2000/svg}svg"):
                bad.append(f"{path}: the root element is <{root.tag}>, not <svg>")
            elif "}" not in root.tag:
                bad.append(f"{path}: no xmlns=\"http://www.w3.org/2000/svg\" on <svg> (a browser shows nothing)")
        except ET.ParseError as e:
            bad.append(f"{path}: {e}")
for b in bad:
    print(b)
if bad:
    sys.exit(f"{len(bad)} of {count} SVG files are not well-formed")
print(f"{count} SVG files are well-formed")
