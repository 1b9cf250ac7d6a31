#!/usr/bin/env python3
"""Proves the run-time units against the player: every declared Flash name must exist there.

For each units/NAME.pas a program is generated that obtains an object of every external class
(the unit-level variable that holds it, a recipe below, or the constructor when it takes no
arguments), and for each declared method and property reads the member of that Flash name
from the object; a member that reads undefined is traced as missing. External routines are
looked up on the object their path names (Math.floor: floor of Math) or on _global, and a
constant whose comment names a Player value (`VK_LEFT = 37;  { Key.LEFT }`) must equal it.

Event properties (of a procedure type) are not looked up: the player calls them, and they
read undefined until a program sets them; the played unit programs in tests/programs use them.

What reads undefined although it is declared rightly is listed, with the reason, in
tests/units/EXPECTED_UNDEFINED; a name missing that is not listed fails, and so does a listed
name that is present (take it out of the list). The programs are played in one batch.

usage: unit_proof.py VELKARO [--keep DIR] [--only UNIT]...
"""

import argparse
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import movies  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.realpath(os.path.join(HERE, "..", ".."))
UNITS = os.path.join(SOURCE, "units")
EXPECTED = os.path.join(SOURCE, "tests", "units", "EXPECTED_UNDEFINED")

# How to obtain an object of a class, where the unit-level variable that holds one or the
# constructor without arguments does not do (or does not show every member): Pascal statements
# that assign `o` (variables of RECIPE_VARS may be used), and the units they need.
RECIPES = {
    "TBounds": ("o := _root.getBounds(_root);", []),
    # a plain object whose x and y the program sets; the player moves them
    "TFlashPoint": ("fp := TFlashPoint.Create; fp.x := 1; fp.y := 2; _root.localToGlobal(fp); "
                    "o := fp;", []),
    "TTextSnapshot": ("o := _root.getTextSnapshot;", []),
    "TMovieClip": ("o := TMovieClip.Create(nil, 'probeClip', 100);", []),
    "TColor": ("o := TColor.Create(_root);", []),
    "TColorInfo": ("col := TColor.Create(_root); o := col.getTransform;", []),
    "TTransform": ("o := TTransform.Create(_root);", ["Flash"]),
    "TBitmapData": ("o := TBitmapData.Create(8, 8);", []),
    "TGradientGlowFilter": ("o := TGradientGlowFilter.Create(4, 45, [0, $FFFFFF], [1, 1], "
                            "[0, 255]);", []),
    "TGradientBevelFilter": ("o := TGradientBevelFilter.Create(4, 45, [0, $FFFFFF], [1, 1], "
                             "[0, 255]);", []),
    "TColorMatrixFilter": ("o := TColorMatrixFilter.Create([1, 0, 0, 0, 0, 0, 1, 0, 0, 0, "
                           "0, 0, 1, 0, 0, 0, 0, 0, 1, 0]);", []),
    "TConvolutionFilter": ("o := TConvolutionFilter.Create(3, 3, [0, 0, 0, 0, 1, 0, 0, 0, 0]);",
                           []),
    "TDisplacementMapFilter": ("o := TDisplacementMapFilter.Create(TBitmapData.Create(4, 4), "
                               "TPoint.Create(0, 0), 1, 1, 2, 2);", []),
    "TFlashString": ("o := TFlashString.Create('probe');", []),
    "TTextField": ("o := TTextField.Create(nil, 'probeText', 101, 0, 0, 100, 20);", []),
    "TSoundTransform": ("snd := TSound.Create(nil); o := snd.getTransform;", []),
    "TID3": ("snd := TSound.Create(nil); o := snd.id3;", []),
    "TXML": ("o := TXML.Create('<?xml version=\"1.0\"?><!DOCTYPE probe><probe/>');", []),
    "TXMLNode": ("o := TXMLNode.Create(XML_ELEMENT_NODE, 'probe');", []),
    "TLoadProgress": ("mcl := TMovieClipLoader.Create; o := mcl.getProgress(_root);", []),
    "TSharedObject": ("o := SharedObjectGetLocal('probe');", []),
    "TCapabilities": ("o := System.capabilities;", []),
    "TSecurity": ("o := System.security;", []),
    "TIME": ("o := System.IME;", []),
    "TFlashExternalPackage": ("o := flash.external;", []),
    "TFlashTextPackage": ("o := flash.text;", []),
    "TExternalInterface": ("o := flash.external.ExternalInterface;", []),
    "TTextRenderer": ("o := flash.text.TextRenderer;", []),
    "TContextMenuBuiltIns": ("o := TContextMenu.Create.builtInItems;", []),
    "TContextMenuItem": ("o := TContextMenuItem.Create('probe');", []),
    "TTextRun": ("o := _root.getTextSnapshot.getTextRunInfo(0, 1)[0];", []),
    "TNetStream": ("o := TNetStream.Create(TNetConnection.Create);", []),
    # the machine has no camera nor microphone, so get answers null: their prototypes show the
    # members
    "TCamera": ("o := TProbe(Camera)['prototype'];", []),
    "TMicrophone": ("o := TProbe(Microphone)['prototype'];", []),
}
RECIPE_VARS = {"fp": "TFlashPoint", "col": "TColor", "snd": "TSound",
               "mcl": "TMovieClipLoader"}
RECIPE_UNITS = {"fp": "Flash", "col": "Flash", "snd": "FlashSound", "mcl": "FlashNet"}


class Unit:
    def __init__(self, name):
        self.name = name
        self.uses = []
        self.classes = []     # Class
        self.prototypes = set()
        self.routines = []    # (pascal name, path or "", flash name)
        self.constants = []   # (pascal name, object path, member)
        self.variables = {}   # class name -> variable name
        self.integer_constants = {}  # constant name -> whether its value is whole


class Class:
    def __init__(self, name, flash):
        self.name = name
        self.flash = flash
        self.constructor = None  # (all parameters optional, alias or None)
        self.members = []        # (pascal name, flash name, is event)


def tokens(text):
    """Identifiers, numbers, strings and punctuation of Pascal text, comments left out."""
    pattern = re.compile(r"\s+|\{[^}]*\}|\(\*.*?\*\)|//[^\n]*|'(?:[^']|'')*'|"
                         r"\$[0-9A-Fa-f]+|\d+(?:\.\d+)?(?:[eE][-+]?\d+)?|[A-Za-z_]\w*|:=|.",
                         re.S)
    out = []
    for m in pattern.finditer(text):
        t = m.group(0)
        if t.isspace() or t.startswith("{") or t.startswith("(*") or t.startswith("//"):
            continue
        out.append(t)
    return out


class Reader:
    def __init__(self, toks):
        self.toks = toks
        self.i = 0

    def peek(self, k=0):
        return self.toks[self.i + k] if self.i + k < len(self.toks) else ""

    def take(self):
        t = self.peek()
        self.i += 1
        return t

    def word(self, *words):
        return self.peek().upper() in words

    def skip(self, t):
        if self.peek().upper() == t.upper():
            self.i += 1
            return True
        return False

    def expect(self, t):
        if not self.skip(t):
            raise SyntaxError("expected %s, found %r" % (t, self.peek()))

    def dotted(self):
        parts = [self.take()]
        while self.skip("."):
            parts.append(self.take())
        return parts

    def until_semicolon(self):
        """The tokens up to the ';' outside parentheses, which is consumed."""
        depth = 0
        got = []
        while True:
            t = self.take()
            if t == "":
                raise SyntaxError("unexpected end of unit")
            if t in "([":
                depth += 1
            elif t in ")]":
                depth -= 1
            elif t == ";" and depth == 0:
                return got
            got.append(t)


def parameters_optional(heading):
    """Whether every parameter of a heading (tokens after the name) has a default value."""
    if "(" not in heading:
        return True
    inside = heading[heading.index("(") + 1:]
    depth, groups, current = 0, [], []
    for t in inside:
        if t == "(":
            depth += 1
        elif t == ")":
            if depth == 0:
                break
            depth -= 1
        elif t == ";" and depth == 0:
            groups.append(current)
            current = []
            continue
        current.append(t)
    groups.append(current)
    return all("=" in g for g in groups if g)


def alias_of(heading):
    """The Flash name after AS in a heading, or None."""
    upper = [t.upper() for t in heading]
    if "AS" not in upper:
        return None
    rest = heading[upper.index("AS") + 1:]
    return "".join(rest)


def read_unit(path):
    text = open(path, encoding="latin-1").read()
    unit = Unit(os.path.splitext(os.path.basename(path))[0])
    for m in re.finditer(r"^\s*(\w+)\s*=\s*([^;]+);\s*\{\s*([A-Za-z_][\w.]*)\.(\w+)\s*\}",
                         text, re.M):
        unit.constants.append((m.group(1), m.group(3), m.group(4)))
        unit.integer_constants[m.group(1)] = "." not in m.group(2)
    r = Reader(tokens(text[:re.search(r"\bimplementation\b", text, re.I).start()]))
    section = None
    while r.peek():
        if r.word("USES"):
            r.take()
            while True:
                unit.uses.append(r.take())
                if not r.skip(","):
                    break
            r.expect(";")
        elif r.word("TYPE", "VAR", "CONST", "INTERFACE"):
            section = r.take().upper()
        elif r.word("UNIT"):
            r.until_semicolon()
        elif r.word("PROCEDURE", "FUNCTION"):
            r.take()
            heading = r.until_semicolon()
            if r.word("EXTERNAL"):
                r.take()
                path = r.until_semicolon()
                parts = "".join(path).split(".") if path else []
                flash = parts[-1] if parts else heading[0]
                unit.routines.append((heading[0], ".".join(parts[:-1]), flash))
            else:  # a routine with a body: compiled Pascal, nothing to prove
                depth = 0
                while True:
                    t = r.take().upper()
                    if t in ("BEGIN", "CASE"):
                        depth += 1
                    elif t == "END":
                        depth -= 1
                        if depth == 0:
                            r.expect(";")
                            break
        elif section == "TYPE":
            name = r.take()
            r.expect("=")
            if r.word("EXTERNAL"):
                r.take()
                r.expect("CLASS")
                flash = name
                if r.skip("("):
                    flash = ".".join(r.dotted())
                    r.expect(")")
                cls = Class(name, flash)
                read_class(r, cls)
                unit.classes.append(cls)
            else:
                rest = r.until_semicolon()
                if rest and rest[0].upper() in ("PROCEDURE", "FUNCTION"):
                    unit.prototypes.add(name.upper())
        elif section == "VAR":
            names = [r.take()]
            while r.skip(","):
                names.append(r.take())
            r.expect(":")
            type_name = r.until_semicolon()[0]
            for n in names:
                unit.variables.setdefault(type_name.upper(), n)
        else:
            r.until_semicolon()
    return unit


def read_class(r, cls):
    while not r.skip("END"):
        kind = r.take().upper()
        if kind == "CONSTRUCTOR":
            heading = r.until_semicolon()
            cls.constructor = (parameters_optional(heading[1:]), alias_of(heading))
        elif kind in ("PROCEDURE", "FUNCTION"):
            heading = r.until_semicolon()
            cls.members.append((heading[0], alias_of(heading) or heading[0], None))
        elif kind == "PROPERTY":
            heading = r.until_semicolon()
            if heading[0] == "[":
                continue
            colon = heading.index(":")
            type_name = heading[colon + 1]
            flash = alias_of(heading) or heading[0]
            cls.members.append((heading[0], flash, type_name.upper()))
        else:
            raise SyntaxError("unexpected %r in class %s" % (kind, cls.name))
        r.skip(";")
    r.skip(";")


def all_units():
    names = sorted(f[:-4] for f in os.listdir(UNITS) if f.endswith(".pas"))
    return {n: read_unit(os.path.join(UNITS, n + ".pas")) for n in names}


def pascal_string(s):
    return "'" + s.replace("'", "''") + "'"


def global_path(path):
    """Pascal code for the object at a dotted path, read through _global."""
    code = "_global"
    for part in path.split("."):
        code += "[%s]" % pascal_string(part)
    return code


def proof_program(unit, units):
    """The program that proves one unit: (Pascal text, names it checks, events skipped)."""
    prototypes = set()
    for u in units.values():
        prototypes |= u.prototypes
    uses = [unit.name] + (["Flash"] if unit.name != "Flash" else [])
    body = []
    checked = []
    events = 0

    def use(name):
        if name not in uses:
            uses.append(name)

    for cls in unit.classes:
        members = [(p, f) for p, f, t in cls.members if t not in prototypes]
        events += len(cls.members) - len(members)
        if not members:
            continue
        variable = next((u.variables[cls.name.upper()] for u in units.values()
                         if cls.name.upper() in u.variables), None)
        if cls.name in RECIPES:
            statements, needs = RECIPES[cls.name]
            for v, unit_name in RECIPE_UNITS.items():
                if re.search(r"\b%s\b" % v, statements):
                    use(unit_name)
            for n in needs:
                use(n)
            body.append("  " + statements)
        elif variable:
            body.append("  o := %s;" % variable)
        elif cls.constructor and cls.constructor[0] and not cls.constructor[1]:
            body.append("  o := %s.Create;" % cls.name)
        else:
            raise SystemExit("%s.pas: no way to obtain a %s: give it a recipe in %s"
                             % (unit.name, cls.name, os.path.basename(__file__)))
        body.append("  Start(%s);" % pascal_string(cls.flash))
        for pascal, flash in members:
            name = "%s.%s" % (cls.name, pascal)
            checked.append(name)
            body.append("  Check(%s, %s);" % (pascal_string(flash), pascal_string(name)))
    for pascal, path, flash in unit.routines:
        checked.append(pascal)
        holder = global_path(path) if path else "_global"
        body.append("  o := %s; Start(%s);" % (holder, pascal_string(path or "_global")))
        body.append("  Check(%s, %s);" % (pascal_string(flash), pascal_string(pascal)))
    for pascal, path, member in unit.constants:
        checked.append(pascal)
        body.append("  o := %s; Start(%s);" % (global_path(path), pascal_string(path)))
        convert = "IntToStr" if unit.integer_constants.get(pascal, True) else "FloatToStr"
        body.append("  Same(%s, %s(%s), %s);"
                    % (pascal_string(member), convert, pascal, pascal_string(pascal)))
    recipe_vars = "".join("  %s: %s;\n" % (v, t) for v, t in RECIPE_VARS.items()
                          if any(re.search(r"\b%s\b" % v, line) for line in body))
    text = """program Proof%(unit)s;
{ Generated by tests/gen/unit_proof.py: every Flash name that the %(unit)s unit declares,
  looked up in the player. }
uses %(uses)s;

type
  { Any object, its members read by name. }
  TProbe = external class(Object)
    property [] : TProbe;
  end;
  { The same members, read as text. }
  TProbeText = external class(Object)
    property [] : String;
  end;

var
  _global: TProbe;
  o: TObject;
  owner: String;
%(recipe_vars)s
procedure Start(name: String);
begin
  owner := name;
end;

{ Traces the member flash of o when it reads undefined. }
procedure Check(flash, name: String);
begin
  if '' + TProbeText(o)[flash] = 'undefined' then
    trace('undefined ' + name + ' (' + owner + '.' + flash + ')');
end;

{ Traces the member flash of o when it differs from the constant's value. }
procedure Same(flash, value, name: String);
begin
  if '' + TProbeText(o)[flash] <> '' + value then
    trace('differs ' + name + ' (' + owner + '.' + flash + ' is ' + TProbeText(o)[flash] +
      ', not ' + value + ')');
end;

begin
  { a name no object has, which must be reported: the check itself works }
  o := _root; Start('MovieClip');
  Check('noSuchMember', 'canary');
%(body)s
  trace('proved %(count)d names');
end.
""" % {"unit": unit.name, "uses": ", ".join(uses), "recipe_vars": recipe_vars,
       "body": "\n".join(body), "count": len(checked)}
    return text, checked, events


def read_expected():
    expected = {}
    for line in open(EXPECTED, encoding="utf-8"):
        entry, _, why = line.partition("#")[0].strip().partition(" ")
        if entry:
            expected[entry] = why.strip()
    return expected


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkaro")
    parser.add_argument("--keep", help="write the generated programs into this folder")
    parser.add_argument("--only", action="append", default=[])
    args = parser.parse_args()
    tools = movies.Toolchain(args.velkaro, SOURCE)
    units = all_units()
    expected = read_expected()
    names = [n for n in units if not args.only or n in args.only]
    failures = 0
    declared = set()
    with tempfile.TemporaryDirectory(prefix="velkaro-proof-") as work:
        folder = args.keep or work
        os.makedirs(folder, exist_ok=True)
        built = {}
        for name in names:
            text, checked, events = proof_program(units[name], units)
            declared |= set(checked)
            source = os.path.join(folder, "proof_%s.pas" % name)
            with open(source, "w", encoding="latin-1") as f:
                f.write(text)
            movie = os.path.join(work, "proof_%s.swf" % name)
            status, stderr = tools.compile(source, movie)
            if status != 0:
                print("FAIL %s: the proof program does not compile:\n%s" % (name, stderr))
                failures += 1
                continue
            built[movie] = (name, checked, events)
        records = tools.play_all(list(built), ms=6000)
        # A movie the player could not start in time (a busy machine) is played once more.
        again = [m for m, r in records.items() if r["errors"]]
        if again:
            records.update(tools.play_all(again, ms=6000))
        for movie, (name, checked, events) in built.items():
            record = records[movie]
            traces = record["traces"]
            missing = {}
            for line in traces:
                m = re.match(r"(undefined|differs) (\S+) (.*)$", line)
                if m:
                    missing[m.group(2)] = line
            problems = list(record["errors"])
            if "canary" not in missing:
                problems.append("the canary, a name no object has, was not reported")
            missing.pop("canary", None)
            if "proved %d names" % len(checked) not in traces:
                problems.append("the program did not run to its end: %s" % traces[-3:])
            for entry, line in sorted(missing.items()):
                if entry not in expected:
                    problems.append(line)
            for entry in sorted(expected):
                if entry in checked and entry not in missing:
                    problems.append("%s is listed in EXPECTED_UNDEFINED but the player has it "
                                    "now: take it out" % entry)
            if problems:
                failures += 1
                print("FAIL %s:\n  %s" % (name, "\n  ".join(problems)))
            else:
                print("ok %s: %d names proved, %d expected undefined, %d events left to the "
                      "played programs" % (name, len(checked) - len(missing), len(missing),
                                           events))
    if not args.only:
        for entry in sorted(set(expected) - declared):
            print("FAIL EXPECTED_UNDEFINED names %s, which no unit declares" % entry)
            failures += 1
    print("unit proofs: %d units, %d failed" % (len(names), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
