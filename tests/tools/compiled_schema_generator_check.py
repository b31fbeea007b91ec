#!/usr/bin/env python3
"""The schema compiler refuses, by name, every construct it does not support, and compiles a
small schema that uses only supported ones.

    compiled_schema_generator_check.py <tools/generate_compiled_schema.py>
"""

import os
import subprocess
import sys
import tempfile

HEAD = ('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:t="urn:t" targetNamespace="urn:t" '
        'elementFormDefault="qualified">')
SUPPORTED = '''<xsd:element name="R"><xsd:complexType><xsd:sequence>
  <xsd:element name="A" type="t:TA" maxOccurs="unbounded"/>
  <xsd:choice minOccurs="0"><xsd:element name="B"><xsd:simpleType><xsd:restriction base="xsd:string"><xsd:maxLength value="3"/></xsd:restriction></xsd:simpleType></xsd:element><xsd:element name="C" type="t:TA"/></xsd:choice>
</xsd:sequence></xsd:complexType></xsd:element>
<xsd:simpleType name="TA"><xsd:restriction base="xsd:token"><xsd:pattern value="[A-Z]\\d{2}"/></xsd:restriction></xsd:simpleType>'''
# Each a schema body and the words the refusal must name.
REFUSED = [
    ('<xsd:element name="R"><xsd:complexType><xsd:sequence><xsd:element name="A" type="t:TA" maxOccurs="2"/>'
     '</xsd:sequence></xsd:complexType></xsd:element>', "occurrences 1..2"),
    ('<xsd:element name="R"><xsd:complexType><xsd:sequence><xsd:any/></xsd:sequence></xsd:complexType></xsd:element>',
     "particle"),
    ('<xsd:element name="R"><xsd:complexType><xsd:sequence><xsd:element name="A" type="t:TA" nillable="true"/>'
     '</xsd:sequence></xsd:complexType></xsd:element>', "nillable"),
    ('<xsd:element name="R"><xsd:complexType mixed="true"><xsd:sequence/></xsd:complexType></xsd:element>', "mixed"),
    ('<xsd:element name="R" type="t:TB"/><xsd:simpleType name="TB"><xsd:restriction base="xsd:string">'
     '<xsd:pattern value="a.b"/></xsd:restriction></xsd:simpleType>', "construct '.'"),
    ('<xsd:element name="R" type="t:TB"/><xsd:simpleType name="TB"><xsd:restriction base="xsd:decimal">'
     '<xsd:minInclusive value="1"/></xsd:restriction></xsd:simpleType>', "minInclusive on a decimal"),
    ('<xsd:element name="R" type="t:TB"/><xsd:simpleType name="TB"><xsd:restriction base="xsd:gYear"/>'
     '</xsd:simpleType>', "xsd:gYear"),
    ('<xsd:element name="R" type="xsd:string"/>', "built-in type xsd:string"),
]


def run(generator, folder, body):
    schema = os.path.join(folder, "s.xsd")
    with open(schema, "w", encoding="utf-8") as out:
        out.write(HEAD + body + "</xsd:schema>")
    output = os.path.join(folder, "out.cpp")
    if os.path.exists(output):
        os.remove(output)
    done = subprocess.run([sys.executable, generator, schema, output], capture_output=True, text=True)
    return done, output


def main():
    generator = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        done, output = run(generator, folder, SUPPORTED)
        if done.returncode != 0 or not os.path.exists(output):
            failures.append("supported schema refused: %s" % done.stderr.strip())
        else:
            text = open(output, encoding="utf-8").read()
            for expected in ('"R"', '"A"', '"B"', '"C"', "// [A-Z]\\d{2}"):
                if expected not in text:
                    failures.append("supported schema: %s missing from the tables" % expected)
        for body, words in REFUSED:
            done, output = run(generator, folder, body)
            message = done.stderr.strip()
            if done.returncode != 1 or words not in message or "does not support" not in message \
                    or os.path.exists(output):
                failures.append("expected a refusal naming %r, got status %d: %s" % (words, done.returncode, message))
    for failure in failures:
        print(failure)
    print("%d checks, %d failed" % (1 + len(REFUSED), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
