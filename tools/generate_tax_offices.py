#!/usr/bin/env python3
"""The tax offices of the official code list made into a table the report looks names up in.

    generate_tax_offices.py <KodyUrzedowSkarbowych .xsd> <output .cpp>

Reads the enumeration of the list's simple type TKodUS: every value is an office's code, its
documentation the office's name as the Ministry writes it. Writes the definition of
veltrona::model::tax_office_name (model/tax_offices.h) over the rows sorted by code. Stops,
saying why, when the list has no rows, a row has no name, or a code comes twice.
"""

import sys
import xml.etree.ElementTree as ET

XS = "{http://www.w3.org/2001/XMLSchema}"


def offices(path):
    rows = {}
    for simple_type in ET.parse(path).getroot().iter(XS + "simpleType"):
        if simple_type.get("name") != "TKodUS":
            continue
        for value in simple_type.iter(XS + "enumeration"):
            code = value.get("value")
            names = [d.text.strip() for d in value.iter(XS + "documentation") if d.text and d.text.strip()]
            if not names:
                sys.exit(f"{path}: the office {code} has no name")
            if code in rows:
                sys.exit(f"{path}: the office {code} comes twice")
            rows[code] = " ".join(names[0].split())
    if not rows:
        sys.exit(f"{path}: no simple type TKodUS with offices")
    return rows


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = offices(sys.argv[1])
    lines = [
        "// Made by tools/generate_tax_offices.py from the official list of tax offices; not edited by hand.",
        '#include "model/tax_offices.h"',
        "",
        "#include <algorithm>",
        "#include <array>",
        "#include <utility>",
        "",
        "namespace veltrona::model {",
        "namespace {",
        "",
        f"constexpr std::array<std::pair<std::string_view, std::string_view>, {len(rows)}> OFFICES = {{{{",
    ]
    for code in sorted(rows):
        lines.append(f"    {{{cpp_string(code)}, {cpp_string(rows[code])}}},")
    lines += [
        "}};",
        "",
        "}  // namespace",
        "",
        "std::string_view tax_office_name(std::string_view code) {",
        "    const auto at = std::lower_bound(OFFICES.begin(), OFFICES.end(), code,",
        "                                     [](const auto& row, std::string_view wanted) { return row.first < wanted; });",
        "    return at != OFFICES.end() && at->first == code ? at->second : std::string_view{};",
        "}",
        "",
        "}  // namespace veltrona::model",
        "",
    ]
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
