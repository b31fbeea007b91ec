#!/usr/bin/env python3
"""Compiles the official JPK_KR_PD schema set into C++ tables for core/compiled_validator.

    generate_compiled_schema.py <main schema file> <output .cpp>

Imports and includes are found beside the main file by their file name (the official files name
each other with absolute addresses). Only what the root elements reach is compiled, plus every
named type derived from a declared type (xsi:type may name those). The generator knows exactly the
constructs the official set uses; anything else stops it with a message naming the construct, so a
changed schema cannot silently compile into a validator that judges differently from libxml2.
"""

import os
import sys
import xml.etree.ElementTree as ET

XSD = "http://www.w3.org/2001/XMLSchema"
Q = "{%s}" % XSD

# Character atoms of the pattern automata: code points below 128 stand for themselves; every
# other code point is either a Unicode decimal digit (what libxml2's \d matches) or not.
ATOM_UNICODE_DIGIT = 128
ATOM_OTHER = 129
ATOM_COUNT = 130


class Unsupported(Exception):
    pass


def fail(message):
    raise Unsupported(message)


# ---------------------------------------------------------------- schema documents

class SchemaDocument:
    def __init__(self, path):
        self.path = path
        self.prefixes = {}
        for event, item in ET.iterparse(path, events=("start-ns",)):
            prefix, uri = item
            if self.prefixes.get(prefix, uri) != uri:
                fail("%s: prefix %r bound to two namespaces" % (path, prefix))
            self.prefixes[prefix] = uri
        self.root = ET.parse(path).getroot()
        self.target = self.root.get("targetNamespace", "")
        self.qualified_elements = self.root.get("elementFormDefault", "unqualified") == "qualified"
        if self.root.get("attributeFormDefault", "unqualified") != "unqualified":
            fail("%s: attributeFormDefault other than unqualified" % path)
        for name in ("blockDefault", "finalDefault"):
            if self.root.get(name):
                fail("%s: %s" % (path, name))

    def qname(self, text):
        prefix, _, local = text.rpartition(":")
        if prefix not in self.prefixes:
            fail("%s: unknown prefix in %r" % (self.path, text))
        return (self.prefixes[prefix], local)


def load_documents(main_path):
    folder = os.path.dirname(main_path)
    documents, queue, seen = [], [os.path.basename(main_path)], set()
    while queue:
        name = queue.pop()
        if name in seen:
            continue
        seen.add(name)
        document = SchemaDocument(os.path.join(folder, name))
        documents.append(document)
        for child in document.root:
            if child.tag in (Q + "import", Q + "include"):
                queue.append(child.get("schemaLocation").rsplit("/", 1)[-1])
            elif child.tag not in (Q + "element", Q + "complexType", Q + "simpleType", Q + "annotation"):
                fail("%s: top-level %s" % (document.path, child.tag))
    return documents


# ---------------------------------------------------------------- patterns

class Nfa:
    def __init__(self):
        self.edges = []  # per state: list of (atom set or None for epsilon, target)

    def state(self):
        self.edges.append([])
        return len(self.edges) - 1


def _class_atoms(ranges, unicode_digits):
    atoms = set()
    for low, high in ranges:
        if high >= 128:
            fail("pattern character range beyond ASCII")
        atoms.update(range(low, high + 1))
    if unicode_digits:
        atoms.add(ATOM_UNICODE_DIGIT)
    return frozenset(atoms)


DIGITS = _class_atoms([(ord("0"), ord("9"))], True)


class PatternParser:
    """The regular expressions of XML Schema, as far as the official set uses them."""

    def __init__(self, text):
        self.text, self.at = text, 0

    def peek(self):
        return self.text[self.at] if self.at < len(self.text) else None

    def take(self):
        c = self.peek()
        self.at += 1
        return c

    def parse(self):
        tree = self.alternation()
        if self.at != len(self.text):
            fail("pattern %r: unexpected %r" % (self.text, self.peek()))
        return tree

    def alternation(self):
        branches = [self.sequence()]
        while self.peek() == "|":
            self.take()
            branches.append(self.sequence())
        return ("alt", branches)

    def sequence(self):
        items = []
        while self.peek() not in (None, "|", ")"):
            items.append(self.quantified())
        return ("seq", items)

    def quantified(self):
        atom = self.atom()
        c = self.peek()
        if c == "?":
            self.take()
            return ("rep", atom, 0, 1)
        if c == "*":
            self.take()
            return ("rep", atom, 0, None)
        if c == "+":
            self.take()
            return ("rep", atom, 1, None)
        if c == "{":
            self.take()
            low = self.number()
            high = low
            if self.peek() == ",":
                self.take()
                high = None if self.peek() == "}" else self.number()
            if self.take() != "}":
                fail("pattern %r: bad quantifier" % self.text)
            return ("rep", atom, low, high)
        return atom

    def number(self):
        start = self.at
        while self.peek() is not None and self.peek().isdigit():
            self.take()
        if start == self.at:
            fail("pattern %r: quantifier without a number" % self.text)
        return int(self.text[start:self.at])

    def atom(self):
        c = self.take()
        if c == "(":
            inner = self.alternation()
            if self.take() != ")":
                fail("pattern %r: unclosed group" % self.text)
            return inner
        if c == "[":
            return ("set", self.char_class())
        if c == "\\":
            return ("set", self.escape())
        if c in ".^$*+?{}()|]" or c is None:
            fail("pattern %r: construct %r" % (self.text, c))
        if ord(c) >= 128:
            fail("pattern %r: character beyond ASCII" % self.text)
        return ("set", frozenset([ord(c)]))

    def escape(self):
        c = self.take()
        if c == "d":
            return DIGITS
        if c in "-.\\[]{}()|^$*+?/":
            return frozenset([ord(c)])
        fail("pattern %r: escape \\%s" % (self.text, c))

    def char_class(self):
        if self.peek() == "^":
            fail("pattern %r: negated class" % self.text)
        atoms = set()
        while True:
            c = self.take()
            if c is None:
                fail("pattern %r: unclosed class" % self.text)
            if c == "]":
                return frozenset(atoms)
            if c == "\\":
                atoms |= self.escape()
                continue
            if c == "[":
                fail("pattern %r: class subtraction" % self.text)
            if self.peek() == "-" and self.at + 1 < len(self.text) and self.text[self.at + 1] != "]":
                self.take()
                high = self.take()
                atoms |= _class_atoms([(ord(c), ord(high))], False)
            else:
                atoms |= _class_atoms([(ord(c), ord(c))], False)


def _build_nfa(nfa, tree, start):
    """Adds `tree` after state `start`; returns its end state."""
    kind = tree[0]
    if kind == "set":
        end = nfa.state()
        nfa.edges[start].append((tree[1], end))
        return end
    if kind == "seq":
        for item in tree[1]:
            start = _build_nfa(nfa, item, start)
        return start
    if kind == "alt":
        end = nfa.state()
        for branch in tree[1]:
            nfa.edges[_build_nfa(nfa, branch, start)].append((None, end))
        return end
    if kind == "rep":
        _, inner, low, high = tree
        current = start
        for _ in range(low):
            current = _build_nfa(nfa, inner, current)
        if high is None:
            loop = nfa.state()
            nfa.edges[current].append((None, loop))
            nfa.edges[_build_nfa(nfa, inner, loop)].append((None, loop))
            return loop
        end = nfa.state()
        nfa.edges[current].append((None, end))
        for _ in range(high - low):
            current = _build_nfa(nfa, inner, current)
            nfa.edges[current].append((None, end))
        return end
    raise AssertionError(kind)


def _closure(nfa, states):
    stack, seen = list(states), set(states)
    while stack:
        s = stack.pop()
        for label, target in nfa.edges[s]:
            if label is None and target not in seen:
                seen.add(target)
                stack.append(target)
    return frozenset(seen)


def compile_patterns(patterns):
    """One automaton accepting a value matched by any of `patterns` (whole value)."""
    nfa = Nfa()
    start = nfa.state()
    final = nfa.state()
    for text in patterns:
        end = _build_nfa(nfa, PatternParser(text).parse(), start)
        nfa.edges[end].append((None, final))
    first = _closure(nfa, [start])
    index, order, table = {first: 0}, [first], []
    while len(table) < len(order):
        current = order[len(table)]
        row = []
        for atom in range(ATOM_COUNT):
            targets = [t for s in current for label, t in nfa.edges[s] if label is not None and atom in label]
            if not targets:
                row.append(255)
                continue
            closed = _closure(nfa, targets)
            if closed not in index:
                index[closed] = len(order)
                order.append(closed)
            row.append(index[closed])
        table.append(row)
    if len(order) > 254:
        fail("pattern automaton too large")
    return {"table": table, "accepting": [final in s for s in order], "source": " | ".join(patterns)}


# ---------------------------------------------------------------- simple types

BUILTINS = {
    # name: (primitive, white space, integer bounds)
    "string": ("string", "preserve", None),
    "normalizedString": ("string", "replace", None),
    "token": ("string", "collapse", None),
    "decimal": ("decimal", "collapse", None),
    "integer": ("integer", "collapse", None),
    "nonNegativeInteger": ("integer", "collapse", (0, None)),
    "int": ("integer", "collapse", (-2147483648, 2147483647)),
    "byte": ("integer", "collapse", (-128, 127)),
    "date": ("date", "collapse", None),
    "dateTime": ("dateTime", "collapse", None),
}


class Compiler:
    def __init__(self, documents):
        self.documents = documents
        self.named = {}   # (ns, name) -> (document, node)
        self.globals = {}
        for document in documents:
            for child in document.root:
                name = child.get("name")
                if child.tag in (Q + "complexType", Q + "simpleType"):
                    self.named[(document.target, name)] = (document, child)
                elif child.tag == Q + "element":
                    self.globals[(document.target, name)] = (document, child)
        self.simple_types = []      # compiled simple types
        self.simple_index = {}      # key -> index
        self.types = []             # element types: dict
        self.type_index = {}        # key -> index
        self.elements = []          # element declarations
        self.names = {}             # (ns, local) -> symbol
        self.namespaces = []
        self.states = []            # content automaton states
        self.attributes = []

    # ---- simple types

    def simple(self, document, node, key):
        if key in self.simple_index:
            return self.simple_index[key]
        compiled = self.simple_facets(document, node)
        self.simple_index[key] = len(self.simple_types)
        self.simple_types.append(compiled)
        return self.simple_index[key]

    def simple_by_name(self, qname):
        ns, local = qname
        if ns == XSD:
            if local not in BUILTINS:
                fail("built-in type xsd:%s" % local)
            return self._builtin(local)
        if qname not in self.named:
            fail("unknown type %r" % (qname,))
        document, node = self.named[qname]
        if node.tag != Q + "simpleType":
            fail("complex type %r where a simple type is needed" % (qname,))
        return self.simple(document, node, qname)

    def _builtin(self, local):
        key = ("builtin", local)
        if key not in self.simple_index:
            self.simple_index[key] = len(self.simple_types)
            self.simple_types.append(self._facets_of_builtin(local))
        return self.simple_index[key]

    def _facets_of_builtin(self, local):
        primitive, whitespace, bounds = BUILTINS[local]
        return {"primitive": primitive, "whitespace": whitespace, "min_length": None, "max_length": None,
                "enumeration": None, "patterns": [], "total_digits": None, "fraction_digits": None,
                "min_value": bounds[0] if bounds else None, "max_value": bounds[1] if bounds else None,
                "min_date": None, "max_date": None, "members": None, "name": "xsd:" + local,
                "negative_allowed": local != "nonNegativeInteger"}

    def facets_of(self, document, qname):
        ns, local = qname
        if ns == XSD:
            if local not in BUILTINS:
                fail("built-in type xsd:%s" % local)
            return dict(self._facets_of_builtin(local), patterns=[])
        document, node = self.named[qname]
        return self.simple_facets(document, node)

    def simple_facets(self, document, node):
        children = [c for c in node if c.tag != Q + "annotation"]
        if node.get("final"):
            fail("final on a simple type")
        if len(children) != 1:
            fail("simple type with %d definitions" % len(children))
        body = children[0]
        if body.tag == Q + "union":
            if body.get("memberTypes"):
                fail("union with memberTypes")
            members = []
            for member in body:
                if member.tag == Q + "annotation":
                    continue
                if member.tag != Q + "simpleType":
                    fail("union member %s" % member.tag)
                members.append(self.simple(document, member, ("anonymous", id(member))))
            return {"primitive": "union", "whitespace": "collapse", "min_length": None, "max_length": None,
                    "enumeration": None, "patterns": [], "total_digits": None, "fraction_digits": None,
                    "min_value": None, "max_value": None, "min_date": None, "max_date": None,
                    "members": members, "name": node.get("name", "(anonymous)"), "negative_allowed": True}
        if body.tag != Q + "restriction":
            fail("simple type by %s" % body.tag)
        base = body.get("base")
        if base is None:
            fail("restriction without base")
        facets = dict(self.facets_of(document, document.qname(base)))
        if facets["primitive"] == "union":
            fail("restriction of a union")
        facets["patterns"] = list(facets["patterns"])
        facets["name"] = node.get("name", "(anonymous)")
        patterns, enumeration = [], []
        for facet in body:
            kind = facet.tag[len(Q):]
            value = facet.get("value")
            if kind == "annotation":
                continue
            if kind == "enumeration":
                enumeration.append(value)
            elif kind == "pattern":
                patterns.append(value)
            elif kind == "whiteSpace":
                if facets["primitive"] != "string" and value != "collapse":
                    fail("whiteSpace %s on a %s" % (value, facets["primitive"]))
                facets["whitespace"] = value
            elif kind in ("minLength", "maxLength", "length"):
                if facets["primitive"] != "string":
                    fail("%s on a %s" % (kind, facets["primitive"]))
                n = int(value)
                if kind in ("minLength", "length"):
                    facets["min_length"] = max(n, facets["min_length"] or 0)
                if kind in ("maxLength", "length"):
                    facets["max_length"] = n if facets["max_length"] is None else min(n, facets["max_length"])
            elif kind in ("totalDigits", "fractionDigits"):
                if facets["primitive"] not in ("decimal", "integer"):
                    fail("%s on a %s" % (kind, facets["primitive"]))
                key = "total_digits" if kind == "totalDigits" else "fraction_digits"
                n = int(value)
                facets[key] = n if facets[key] is None else min(n, facets[key])
            elif kind in ("minInclusive", "maxInclusive", "minExclusive", "maxExclusive"):
                self.range_facet(facets, kind, value)
            else:
                fail("facet %s" % kind)
        if patterns:
            if facets["primitive"] not in ("string", "date"):
                fail("pattern on a %s" % facets["primitive"])
            facets["patterns"].append(compile_patterns(patterns))
        if enumeration:
            if facets["primitive"] == "integer":
                enumeration = [str(int(v)) for v in enumeration]
            elif facets["primitive"] != "string":
                fail("enumeration on a %s" % facets["primitive"])
            if facets["enumeration"] is not None and not set(enumeration) <= set(facets["enumeration"]):
                fail("enumeration wider than its base's")
            facets["enumeration"] = sorted(set(enumeration), key=lambda v: v.encode("utf-8"))
        if facets["primitive"] == "date" and (facets["min_date"] or facets["max_date"]):
            # Bounds compare as text only when the pattern rules out time zones and other forms.
            if not any(p["source"] == r"((\d{4})-(\d{2})-(\d{2}))" for p in facets["patterns"]):
                fail("date bounds without the plain YYYY-MM-DD pattern")
        return facets

    def range_facet(self, facets, kind, value):
        primitive = facets["primitive"]
        if primitive == "integer":
            n = int(value)
            if kind == "minExclusive":
                kind, n = "minInclusive", n + 1
            if kind == "maxExclusive":
                kind, n = "maxInclusive", n - 1
            if kind == "minInclusive":
                facets["min_value"] = n if facets["min_value"] is None else max(n, facets["min_value"])
            else:
                facets["max_value"] = n if facets["max_value"] is None else min(n, facets["max_value"])
        elif primitive == "date" and kind in ("minInclusive", "maxInclusive"):
            if len(value) != 10:
                fail("date bound %r" % value)
            facets["min_date" if kind == "minInclusive" else "max_date"] = value
        else:
            fail("%s on a %s" % (kind, primitive))

    # ---- names

    def namespace(self, uri):
        if uri not in self.namespaces:
            self.namespaces.append(uri)
        return self.namespaces.index(uri)

    def symbol(self, ns, local):
        key = (self.namespace(ns), local)
        if key not in self.names:
            self.names[key] = len(self.names)
        return self.names[key]

    # ---- element types

    def element_type(self, document, node):
        """Type of an element declaration: (type index)."""
        type_name = node.get("type")
        inline = [c for c in node if c.tag in (Q + "complexType", Q + "simpleType")]
        if type_name and inline:
            fail("element with both a type and an inline type")
        if type_name:
            qname = document.qname(type_name)
            if qname[0] == XSD:
                fail("element of built-in type xsd:%s" % qname[1])
            return self.named_type(qname)
        if not inline:
            fail("element %s without a type" % node.get("name"))
        return self.type_of(document, inline[0], ("anonymous", id(inline[0])), None)

    def named_type(self, qname):
        if qname not in self.named:
            fail("unknown type %r" % (qname,))
        document, node = self.named[qname]
        return self.type_of(document, node, qname, qname)

    def type_of(self, document, node, key, qname):
        if key in self.type_index:
            return self.type_index[key]
        index = len(self.types)
        self.type_index[key] = index
        record = {"name": qname, "simple": None, "start": None, "attributes": [], "base": None}
        self.types.append(record)
        for attribute in ("abstract", "block", "final", "mixed"):
            if node.get(attribute):
                fail("%s on a complex type" % attribute)
        if node.tag == Q + "simpleType":
            record["simple"] = self.simple(document, node, key)
            if qname:
                base = node.find(Q + "restriction")
                if base is not None:
                    base_name = document.qname(base.get("base"))
                    if base_name[0] != XSD:
                        record["base"] = self.named_type(base_name)
            return index
        children = [c for c in node if c.tag != Q + "annotation"]
        if len(children) != 1:
            fail("complex type with %d parts" % len(children))
        body = children[0]
        if body.tag == Q + "simpleContent":
            extension = body.find(Q + "extension")
            if extension is None or len(body) != 1:
                fail("simple content other than an extension")
            base_name = document.qname(extension.get("base"))
            if base_name[0] != XSD and self.named[base_name][1].tag != Q + "simpleType":
                fail("simple content extending a complex type")
            record["simple"] = self.simple_by_name(base_name)
            record["attributes"] = self.attribute_list(document, extension, allow_particle=False)
            record["particle"] = None
            return index
        if body.tag == Q + "complexContent":
            extension = body.find(Q + "extension")
            if extension is None or len([c for c in body if c.tag != Q + "annotation"]) != 1:
                fail("complex content other than an extension")
            base_name = document.qname(extension.get("base"))
            base = self.named_type(base_name)
            base_record = self.types[base]
            if base_record["simple"] is not None:
                fail("complex content extending a simple type")
            record["base"] = base
            own = [c for c in extension if c.tag in (Q + "sequence", Q + "choice")]
            particle = base_record["particle"]
            if own:
                own_particle = self.particle(document, own[0])
                particle = own_particle if particle is None else ("seq", [particle, own_particle], 1, 1)
            record["particle"] = particle
            record["attributes"] = base_record["attributes"] + self.attribute_list(document, extension, True)
        else:
            record["particle"] = self.particle(document, body) if body.tag in (Q + "sequence", Q + "choice") \
                else fail("complex type by %s" % body.tag)
        record["start"] = self.content_automaton(record["particle"])
        return index

    def attribute_list(self, document, node, allow_particle):
        found = []
        for child in node:
            if child.tag == Q + "attribute":
                if child.get("ref") or child.get("form") or child.get("default"):
                    fail("attribute with ref, form or default")
                simple = self.simple_by_name(document.qname(child.get("type")))
                use = child.get("use", "optional")
                if use not in ("required", "optional"):
                    fail("attribute use %s" % use)
                found.append({"name": child.get("name"), "simple": simple, "required": use == "required",
                              "fixed": child.get("fixed")})
            elif child.tag in (Q + "sequence", Q + "choice") and allow_particle:
                continue
            elif child.tag != Q + "annotation":
                fail("%s among attributes" % child.tag)
        return found

    def particle(self, document, node):
        low = int(node.get("minOccurs", "1"))
        high_text = node.get("maxOccurs", "1")
        high = None if high_text == "unbounded" else int(high_text)
        if low not in (0, 1) or high not in (1, None):
            fail("occurrences %s..%s" % (low, high_text))
        if node.tag == Q + "element":
            for attribute in ("ref", "form", "nillable", "abstract", "substitutionGroup", "block"):
                if node.get(attribute):
                    fail("local element with %s" % attribute)
            ns = document.target if document.qualified_elements else ""
            return ("element", self.declaration(document, node, ns), low, high)
        kind = {"sequence": "seq", "choice": "choice"}.get(node.tag[len(Q):])
        if kind is None:
            fail("particle %s" % node.tag)
        items = [self.particle(document, c) for c in node if c.tag != Q + "annotation"]
        return (kind, items, low, high)

    def declaration(self, document, node, ns):
        if node.get("default") is not None and node.get("fixed") is not None:
            fail("element with default and fixed")
        index = len(self.elements)
        record = {"symbol": self.symbol(ns, node.get("name")), "type": None,
                  "default": node.get("default"), "fixed": node.get("fixed")}
        self.elements.append(record)
        record["type"] = self.element_type(document, node)
        simple = self.types[record["type"]]["simple"]
        if (record["default"] is not None or record["fixed"] is not None) and simple is None:
            fail("value constraint on an element of complex content")
        return index

    # ---- content automata (subset construction over element names)

    def content_automaton(self, particle):
        nfa = Nfa()  # labels: element declaration index
        start = nfa.state()

        def build(p, s):
            kind, body, low, high = p
            def once(s):
                if kind == "element":
                    end = nfa.state()
                    nfa.edges[s].append((body, end))
                    return end
                if kind == "seq":
                    for item in body:
                        s = build(item, s)
                    return s
                end = nfa.state()
                for item in body:
                    nfa.edges[build(item, s)].append((None, end))
                return end
            if high is None:
                first = once(s) if low == 1 else s
                loop = nfa.state()
                nfa.edges[first].append((None, loop))
                nfa.edges[once(loop)].append((None, loop))
                return loop
            end = once(s)
            if low == 0:
                nfa.edges[s].append((None, end))
            return end

        final = build(particle, start) if particle else start
        first = _closure(nfa, [start])
        index = {first: len(self.states)}
        order = [first]
        base = len(self.states)
        self.states.append(None)
        done = 0
        while done < len(order):
            current = order[done]
            moves = {}
            for s in current:
                for label, target in nfa.edges[s]:
                    if label is not None:
                        moves.setdefault(label, []).append(target)
            by_symbol = {}
            for declaration, targets in moves.items():
                symbol = self.elements[declaration]["symbol"]
                if symbol in by_symbol and by_symbol[symbol][0] != declaration:
                    fail("two declarations of one name compete in a content model")
                by_symbol.setdefault(symbol, (declaration, []))[1].extend(targets)
            transitions = []
            for symbol, (declaration, targets) in sorted(by_symbol.items()):
                closed = _closure(nfa, targets)
                if closed not in index:
                    index[closed] = len(self.states)
                    order.append(closed)
                    self.states.append(None)
                transitions.append((symbol, index[closed], declaration))
            self.states[index[current]] = {"accepting": final in current, "transitions": transitions}
            done += 1
        return base

    # ---- the whole schema

    @staticmethod
    def direct_base(document, node):
        if node.tag == Q + "simpleType":
            derivation = node.find(Q + "restriction")
        else:
            content = node.find(Q + "complexContent")
            if content is None:
                content = node.find(Q + "simpleContent")
            if content is None:
                return None
            if content.find(Q + "restriction") is not None:
                fail("complex type derived by restriction")
            derivation = content.find(Q + "extension")
        return None if derivation is None else document.qname(derivation.get("base"))

    def compile(self):
        roots = []
        for (ns, name), (document, node) in sorted(self.globals.items()):
            for attribute in ("nillable", "abstract", "substitutionGroup", "block", "final", "default", "fixed"):
                if node.get(attribute):
                    fail("global element with %s" % attribute)
            roots.append(self.declaration(document, node, ns))
        # Named types derived from a compiled named type may replace it through xsi:type.
        added = True
        while added:
            added = False
            compiled = {r["name"] for r in self.types if r["name"]}
            for qname, (document, node) in sorted(self.named.items()):
                base = self.direct_base(document, node)
                if qname not in compiled and base in compiled:
                    self.named_type(qname)
                    added = True
        return roots


# ---------------------------------------------------------------- C++ output

def cpp_string(text):
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\':
            out.append("\\" + c)
        elif 32 <= byte < 127:
            out.append(c)
        else:
            out.append("\\x%02x\"\"" % byte)
    return '"' + "".join(out) + '"'


def sv(text):
    return "std::string_view{%s, %d}" % (cpp_string(text), len(text.encode("utf-8")))


def optional_int(value):
    return "std::nullopt" if value is None else "std::int64_t{%d}" % value


def emit(compiler, roots, source_name):
    lines = ["// Generated by tools/generate_compiled_schema.py from %s; do not edit." % source_name,
             '#include "core/compiled_schema_tables.h"', "", "#include <cstdint>", "#include <string_view>", "", "namespace veltrona::core::compiled_schema {",
             "namespace {", "using std::string_view_literals::operator\"\"sv;"]
    # Pattern automata.
    dfas = []
    for i, simple in enumerate(compiler.simple_types):
        for dfa in simple["patterns"]:
            dfas.append(dfa)
            n = len(dfas) - 1
            flat = [v for row in dfa["table"] for v in row]
            lines.append("// %s" % dfa["source"].encode("ascii", "backslashreplace").decode())
            lines.append("constexpr std::uint8_t _pattern%d_next[] = {%s};" % (n, ",".join(map(str, flat))))
            lines.append("constexpr bool _pattern%d_accepting[] = {%s};" %
                         (n, ",".join("true" if a else "false" for a in dfa["accepting"])))
    lines.append("constexpr PatternAutomaton _patterns[] = {")
    for n, dfa in enumerate(dfas):
        lines.append("  {_pattern%d_next, _pattern%d_accepting}," % (n, n))
    if not dfas:
        lines.append("  {}")
    lines.append("};")
    # Enumerations, union members.
    enum_ranges, member_ranges, all_values, all_members = [], [], [], []
    for simple in compiler.simple_types:
        values = simple["enumeration"] or []
        enum_ranges.append((len(all_values), len(values)))
        all_values.extend(values)
        members = simple["members"] or []
        member_ranges.append((len(all_members), len(members)))
        all_members.extend(members)
    lines.append("constexpr std::string_view _enumeration_values[] = {")
    for value in all_values:
        lines.append("  %s," % sv(value))
    if not all_values:
        lines.append('  ""sv,')
    lines.append("};")
    lines.append("constexpr std::uint16_t _union_members[] = {%s};" % (",".join(map(str, all_members)) or "0"))
    lines.append("constexpr SimpleType _simple_types[] = {")
    pattern_at = 0
    for i, s in enumerate(compiler.simple_types):
        primitive = {"string": "string", "decimal": "decimal", "integer": "integer", "date": "date",
                     "dateTime": "date_time", "union": "union_of"}[s["primitive"]]
        lines.append("  // %d: %s" % (i, s["name"]))
        lines.append("  {Primitive::%s, Whitespace::%s, %s, %s, %d, %d, %d, %d, %s, %s, %s, %s, %s, %s, %d, %d, %s}," % (
            primitive, s["whitespace"], optional_int(s["min_length"]), optional_int(s["max_length"]),
            enum_ranges[i][0], enum_ranges[i][1], pattern_at, len(s["patterns"]),
            optional_int(s["total_digits"]), optional_int(s["fraction_digits"]),
            optional_int(s["min_value"]), optional_int(s["max_value"]),
            sv(s["min_date"] or ""), sv(s["max_date"] or ""),
            member_ranges[i][0], member_ranges[i][1], "true" if s["negative_allowed"] else "false"))
        pattern_at += len(s["patterns"])
    lines.append("};")
    # Attributes, types.
    attributes = []
    lines.append("constexpr Type _types[] = {")
    for i, t in enumerate(compiler.types):
        first = len(attributes)
        attributes.extend(t["attributes"])
        name = "{%s}%s" % t["name"] if t["name"] else "(anonymous)"
        lines.append("  // %d: %s" % (i, name))
        lines.append("  {%s, %d, %d, %d, %d, %d}," % (
            "true" if t["simple"] is not None else "false", t["simple"] if t["simple"] is not None else 0,
            t["start"] if t["start"] is not None else 0, first, len(t["attributes"]),
            t["base"] if t["base"] is not None else 0xFFFF))
    lines.append("};")
    lines.append("constexpr Attribute _attributes[] = {")
    for a in attributes:
        lines.append("  {%s, %d, %s, %s, %s}," % (sv(a["name"]), a["simple"], "true" if a["required"] else "false",
                                                  "true" if a["fixed"] is not None else "false", sv(a["fixed"] or "")))
    if not attributes:
        lines.append("  {}")
    lines.append("};")
    # Content automata.
    transitions = []
    lines.append("constexpr State _states[] = {")
    for s in compiler.states:
        lines.append("  {%d, %d, %s}," % (len(transitions), len(s["transitions"]), "true" if s["accepting"] else "false"))
        transitions.extend(s["transitions"])
    lines.append("};")
    lines.append("constexpr Transition _transitions[] = {")
    for symbol, target, declaration in transitions:
        lines.append("  {%d, %d, %d}," % (symbol, target, declaration))
    lines.append("};")
    lines.append("constexpr Element _elements[] = {")
    for e in compiler.elements:
        constraint = "none" if e["default"] is None and e["fixed"] is None else ("fixed" if e["fixed"] is not None else "default_value")
        value = e["fixed"] if e["fixed"] is not None else (e["default"] or "")
        lines.append("  {%d, %d, ValueConstraint::%s, %s}," % (e["symbol"], e["type"], constraint, sv(value)))
    lines.append("};")
    lines.append("constexpr std::uint16_t _roots[] = {%s};" % ",".join(map(str, roots)))
    lines.append("constexpr std::string_view _namespaces[] = {%s};" % ", ".join(sv(n) for n in compiler.namespaces))
    lines.append("constexpr Name _symbols[] = {")
    for (ns, local), symbol in sorted(compiler.names.items(), key=lambda item: item[1]):
        lines.append("  {%d, %s, %d}," % (ns, sv(local), symbol))
    lines.append("};")
    named = sorted(((compiler.namespace(t["name"][0]), t["name"][1], i) for i, t in enumerate(compiler.types) if t["name"]),
                   key=lambda item: (item[0], item[1].encode("utf-8")))
    lines.append("constexpr NamedType _named_types[] = {")
    for ns, local, index in named:
        lines.append("  {%d, %s, %d}," % (ns, sv(local), index))
    lines.append("};")
    lines.append("}  // namespace")
    lines.append("")
    lines.append("const Tables official_tables{_namespaces, _symbols, _roots, _elements, _types, _named_types, _states,")
    lines.append("                             _transitions, _attributes, _simple_types, _enumeration_values,")
    lines.append("                             _union_members, _patterns};")
    lines.append("")
    lines.append("}  // namespace veltrona::core::compiled_schema")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        print("usage: generate_compiled_schema.py <main schema> <output.cpp>", file=sys.stderr)
        return 2
    try:
        compiler = Compiler(load_documents(argv[1]))
        roots = compiler.compile()
        text = emit(compiler, roots, os.path.basename(argv[1]))
    except Unsupported as error:
        print("generate_compiled_schema.py: the schema uses a construct the compiled validator does not "
              "support: %s" % error, file=sys.stderr)
        return 1
    temporary = argv[2] + ".new"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
