#!/usr/bin/env python3
"""Grammar-aware program fuzzing: random programs built from the language's productions
(directives, constants, variables, user classes with fields, constructors and methods,
procedures and functions, statements and expressions), some left valid and some given one
mutation, run through the compiler, the verifier and a batch of plays.

What must hold:
  - a valid program compiles, its movie passes `velkaro dump`, and it plays without a player
    error (every loop it has ends, so it never runs into the player's script timeout);
  - a mutated program is either refused with one error positioned inside its text, or compiled
    to a movie that passes `velkaro dump` and plays without a panic (its own endless loop,
    which a mutation may make, is reported by the player and is no fault);
  - the compiler never crashes, and never takes longer than the time limit.

usage: grammar.py VELKARO [--count N] [--seed S] [--mutated-share P] [--keep DIR] [--no-play]
Failing programs are written to the --keep folder (default: a new folder under /tmp).
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import movies  # noqa: E402

COMPILE_TIMEOUT = 20  # seconds; no program of this size needs more than a fraction of one


class Names:
    def __init__(self, rnd):
        self.rnd = rnd
        self.count = 0

    def new(self, prefix):
        self.count += 1
        return "%s%d" % (prefix, self.count)


class Scope:
    """The names an expression or statement may use at one point of the program."""

    def __init__(self, ints=(), strings=(), bools=(), arrays=(), objects=(), routines=(),
                 consts=(), loop_vars=()):
        self.ints = list(ints)          # assignable Integer variables
        self.consts = list(consts)      # Integer constants (read only)
        self.strings = list(strings)    # assignable String variables
        self.bools = list(bools)        # assignable Boolean variables
        self.arrays = list(arrays)      # (name, low, high) arrays of Integer
        self.objects = list(objects)    # (name, class)
        self.routines = list(routines)  # Routine objects callable here
        self.loop_vars = list(loop_vars)  # Integer variables free to be FOR counters

    def readable_ints(self):
        return self.ints + self.consts


class Routine:
    def __init__(self, name, params, result):
        self.name = name
        self.params = params  # list of (name, "Integer" | "String")
        self.result = result  # None, "Integer" or "String"


class UserClass:
    def __init__(self, name, parent):
        self.name = name
        self.parent = parent
        self.int_fields = []
        self.string_fields = []
        self.constructor = None  # (name, params) or None
        self.methods = []        # Routine objects, in declaration order

    def all_int_fields(self):
        return (self.parent.all_int_fields() if self.parent else []) + self.int_fields

    def all_string_fields(self):
        return (self.parent.all_string_fields() if self.parent else []) + self.string_fields

    def all_methods(self):
        inherited = self.parent.all_methods() if self.parent else []
        own = {m.name for m in self.methods}
        return [m for m in inherited if m.name not in own] + self.methods

    def creator(self):
        """The constructor that constructing this class calls: its own or the nearest one."""
        if self.constructor:
            return self.constructor
        return self.parent.creator() if self.parent else None


class Generator:
    """Builds one valid program from the productions; every loop ends and no call recurses."""

    def __init__(self, seed):
        self.rnd = random.Random(seed)
        self.names = Names(self.rnd)
        self.depth = 0

    # ---- expressions ----

    def int_literal(self):
        return str(self.rnd.choice([0, 1, 2, 3, 7, 10, 255, 1000, self.rnd.randint(0, 99999)]))

    def int_expr(self, scope, depth=0):
        r = self.rnd.random()
        readable = scope.readable_ints()
        if depth > 2 or r < 0.3:
            if readable and self.rnd.random() < 0.6:
                return self.rnd.choice(readable)
            return self.int_literal()
        if r < 0.65:
            op = self.rnd.choice(["+", "-", "*", "div", "mod", "and", "or", "xor", "shl", "shr"])
            right = self.int_expr(scope, depth + 1)
            if op in ("div", "mod"):
                right = "(%s or 1)" % right  # never a division by zero
            if op in ("shl", "shr"):
                right = str(self.rnd.randint(0, 5))
            return "(%s %s %s)" % (self.int_expr(scope, depth + 1), op, right)
        if r < 0.72:
            return "-%s" % self.int_expr(scope, depth + 1)
        if r < 0.78:
            return "Length(%s)" % self.string_expr(scope, depth + 1)
        if r < 0.84 and scope.arrays:
            name, low, high = self.rnd.choice(scope.arrays)
            return "%s[%d]" % (name, self.rnd.randint(low, high))
        if r < 0.9 and depth < 3:
            call = self.call(scope, "Integer")
            if call:
                return call
        if r < 0.95 and scope.objects:
            name, cls = self.rnd.choice(scope.objects)
            fields = cls.all_int_fields()
            if fields:
                return "%s.%s" % (name, self.rnd.choice(fields))
        return "Abs(%s)" % self.int_expr(scope, depth + 1)

    def string_expr(self, scope, depth=0):
        r = self.rnd.random()
        if depth > 2 or r < 0.3:
            if scope.strings and self.rnd.random() < 0.5:
                return self.rnd.choice(scope.strings)
            # never one character: a one-character literal is a Char
            return "'%s'" % self.rnd.choice(["", "ab", "xyz", "it''s", "a b c", "Velkaro"])
        if r < 0.55:
            return "%s + %s" % (self.string_expr(scope, depth + 1),
                                self.string_expr(scope, depth + 1))
        if r < 0.75:
            return "IntToStr(%s)" % self.int_expr(scope, depth + 1)
        if r < 0.82:
            return "Copy(%s, 1, 2)" % self.string_expr(scope, depth + 1)
        if r < 0.88:
            return "BoolToStr(%s)" % self.bool_expr(scope, depth + 1)
        call = self.call(scope, "String") if depth < 3 else None
        return call or "'st'"

    def bool_expr(self, scope, depth=0):
        r = self.rnd.random()
        if depth > 2 or r < 0.2:
            if scope.bools and self.rnd.random() < 0.5:
                return self.rnd.choice(scope.bools)
            return self.rnd.choice(["true", "false"])
        if r < 0.6:
            op = self.rnd.choice(["=", "<>", "<", ">", "<=", ">="])
            return "(%s %s %s)" % (self.int_expr(scope, depth + 1), op,
                                   self.int_expr(scope, depth + 1))
        if r < 0.7:
            return "(%s = %s)" % (self.string_expr(scope, depth + 1),
                                  self.string_expr(scope, depth + 1))
        if r < 0.85:
            return "(%s %s %s)" % (self.bool_expr(scope, depth + 1),
                                   self.rnd.choice(["and", "or", "xor"]),
                                   self.bool_expr(scope, depth + 1))
        return "not %s" % self.bool_expr(scope, depth + 1)

    def arguments(self, params, scope):
        if not params:
            return ""
        # leaf expressions only: arguments hold no further calls
        values = [self.int_expr(scope, 3) if kind == "Integer" else self.string_expr(scope, 3)
                  for _, kind in params]
        return "(%s)" % ", ".join(values)

    def callables(self, scope):
        """(name as called, parameters, result type) of every routine and method callable here."""
        found = [(r.name, r.params, r.result) for r in scope.routines]
        for name, cls in scope.objects:
            found += [("%s.%s" % (name, m.name), m.params, m.result) for m in cls.all_methods()]
        return found

    def call(self, scope, result):
        """A call whose result type is `result`, or None when there is none."""
        choices = [c for c in self.callables(scope) if c[2] == result]
        if not choices:
            return None
        name, params, _ = self.rnd.choice(choices)
        return name + self.arguments(params, scope)

    # ---- statements ----

    def statements(self, scope, count):
        return [self.statement(scope) for _ in range(count)]

    def statement(self, scope):
        self.depth += 1
        try:
            return self.choose_statement(scope)
        finally:
            self.depth -= 1

    def choose_statement(self, scope):
        r = self.rnd.random()
        nested = self.depth < 3
        if r < 0.2 and scope.ints:
            return "%s := %s" % (self.rnd.choice(scope.ints), self.int_expr(scope))
        if r < 0.28 and scope.strings:
            return "%s := %s" % (self.rnd.choice(scope.strings), self.string_expr(scope))
        if r < 0.32 and scope.bools:
            return "%s := %s" % (self.rnd.choice(scope.bools), self.bool_expr(scope))
        if r < 0.4:
            return "trace(%s)" % self.string_expr(scope)
        if r < 0.46 and scope.arrays:
            name, low, high = self.rnd.choice(scope.arrays)
            return "%s[%d] := %s" % (name, self.rnd.randint(low, high), self.int_expr(scope))
        if r < 0.5 and scope.ints:
            return "%s(%s)" % (self.rnd.choice(["inc", "dec"]), self.rnd.choice(scope.ints))
        if r < 0.58 and nested:
            text = "if %s then %s" % (self.bool_expr(scope), self.statement(scope))
            if self.rnd.random() < 0.5:
                text += " else %s" % self.statement(scope)
            return text
        if r < 0.64 and nested and scope.loop_vars:
            counter = self.rnd.choice(scope.loop_vars)
            inner = Scope(**{**vars(scope), "ints": [i for i in scope.ints if i != counter],
                             "loop_vars": [v for v in scope.loop_vars if v != counter]})
            inner.consts = scope.consts + [counter]
            direction = self.rnd.choice(["to", "downto"])
            low, high = self.rnd.randint(0, 3), self.rnd.randint(0, 5)
            first, last = (low, high) if direction == "to" else (high, low)
            return "for %s := %d %s %d do %s" % (counter, first, direction, last,
                                                 self.statement(inner))
        if r < 0.69 and nested and scope.loop_vars:
            # the counter is written only by the loop itself, so the loop ends
            counter = self.rnd.choice(scope.loop_vars)
            inner = Scope(**{**vars(scope), "ints": [i for i in scope.ints if i != counter],
                             "loop_vars": [v for v in scope.loop_vars if v != counter]})
            inner.consts = scope.consts + [counter]
            limit = self.rnd.randint(0, 4)
            if self.rnd.random() < 0.5:
                return "begin %s := 0; while %s < %d do begin %s; %s := %s + 1 end end" % (
                    counter, counter, limit, self.statement(inner), counter, counter)
            return "begin %s := 0; repeat %s; %s := %s + 1 until %s >= %d end" % (
                counter, self.statement(inner), counter, counter, counter, limit)
        if r < 0.74 and nested:
            selector = self.int_expr(scope)
            arms = ["%d: %s" % (value, self.statement(scope))
                    for value in sorted(self.rnd.sample(range(0, 8), self.rnd.randint(1, 3)))]
            text = "case %s of %s;" % (selector, "; ".join(arms))
            if self.rnd.random() < 0.5:
                text += " else %s" % self.statement(scope)
            return text + " end"
        if r < 0.82:
            result = self.rnd.choice([None, "Integer", "String"])
            call = self.call(scope, result)
            if call and result is None:
                return call
            if call and result == "Integer" and scope.ints:
                return "%s := %s" % (self.rnd.choice(scope.ints), call)
            if call:
                return "trace(%s)" % (call if result == "String" else "IntToStr(%s)" % call)
        if r < 0.88 and nested:
            return "begin %s end" % "; ".join(self.statements(scope, self.rnd.randint(0, 3)))
        if scope.objects and self.rnd.random() < 0.5:
            name, cls = self.rnd.choice(scope.objects)
            fields = cls.all_string_fields()
            if fields:
                return "%s.%s := %s" % (name, self.rnd.choice(fields), self.string_expr(scope))
        return "trace('step')"

    # ---- declarations ----

    def directives(self):
        out = []
        for _ in range(self.rnd.randint(0, 3)):
            out.append(self.rnd.choice([
                "{$FRAME_RATE %d}" % self.rnd.randint(1, 60),
                "{$BACKGROUND $%06X}" % self.rnd.randint(0, 0xFFFFFF),
                "{$FRAME_WIDTH %d}" % self.rnd.randint(100, 1000),
                "{$FRAME_HEIGHT %d}" % self.rnd.randint(100, 800),
                "{$NOTE generated}",
            ]))
        return out

    def params(self, allow):
        return [(self.names.new("p"), self.rnd.choice(["Integer", "String"]))
                for _ in range(self.rnd.randint(0, 3 if allow else 0))]

    @staticmethod
    def param_text(params):
        if not params:
            return ""
        return "(%s)" % "; ".join("%s: %s" % p for p in params)

    def routine_body(self, scope, params, result, locals_count, may_exit=True):
        ints = [n for n, kind in params if kind == "Integer"]
        strings = [n for n, kind in params if kind == "String"]
        local_ints = [self.names.new("l") for _ in range(locals_count)]
        inner = Scope(ints=scope.ints + ints + local_ints, consts=scope.consts,
                      strings=scope.strings + strings, bools=scope.bools, arrays=scope.arrays,
                      objects=scope.objects, routines=scope.routines,
                      loop_vars=local_ints)
        if result == "Integer":
            inner.ints.append("Result")
        elif result == "String":
            inner.strings.append("Result")
        body = []
        if result:
            body.append("Result := %s" % (self.int_expr(inner) if result == "Integer"
                                          else self.string_expr(inner)))
        body += self.statements(inner, self.rnd.randint(1, 4))
        if may_exit and self.rnd.random() < 0.2:
            body.append("if %s then exit" % self.bool_expr(inner))
            body += self.statements(inner, 1)
        lines = []
        if local_ints:
            lines.append("var %s: Integer;" % ", ".join(local_ints))
        lines.append("begin")
        lines.append("  " + ";\n  ".join(body) + ";")
        lines.append("end;")
        return lines

    def generate(self):
        out = ["program Generated;"] + self.directives()
        scope = Scope()
        consts = [self.names.new("K") for _ in range(self.rnd.randint(0, 2))]
        if consts:
            out.append("const")
            out += ["  %s = %s;" % (k, self.int_literal()) for k in consts]
        scope.consts = consts

        classes = []
        for _ in range(self.rnd.randint(0, 3)):
            parent = self.rnd.choice(classes) if classes and self.rnd.random() < 0.5 else None
            cls = UserClass(self.names.new("TC"), parent)
            cls.int_fields = [self.names.new("f") for _ in range(self.rnd.randint(0, 2))]
            cls.string_fields = [self.names.new("s") for _ in range(self.rnd.randint(0, 1))]
            if parent is None or self.rnd.random() < 0.4:
                cls.constructor = ("Create", self.params(True))
            for _ in range(self.rnd.randint(0, 3)):
                cls.methods.append(Routine(self.names.new("M"), self.params(True),
                                           self.rnd.choice([None, "Integer", "String"])))
            classes.append(cls)
        if classes:
            out.append("type")
            for cls in classes:
                out.append("  %s = class%s" % (cls.name, "(%s)" % cls.parent.name
                                                if cls.parent else ""))
                if cls.int_fields:
                    out.append("    %s: Integer;" % ", ".join(cls.int_fields))
                if cls.string_fields:
                    out.append("    %s: String;" % ", ".join(cls.string_fields))
                if cls.constructor:
                    out.append("    constructor %s%s;" % (cls.constructor[0],
                                                          self.param_text(cls.constructor[1])))
                for m in cls.methods:
                    kind = "function" if m.result else "procedure"
                    out.append("    %s %s%s%s;" % (kind, m.name, self.param_text(m.params),
                                                   ": " + m.result if m.result else ""))
                out.append("  end;")

        ints = [self.names.new("i") for _ in range(self.rnd.randint(1, 4))]
        strings = [self.names.new("t") for _ in range(self.rnd.randint(0, 2))]
        bools = [self.names.new("b") for _ in range(self.rnd.randint(0, 2))]
        arrays = [(self.names.new("a"), 0, self.rnd.randint(0, 4))
                  for _ in range(self.rnd.randint(0, 2))]
        counters = [self.names.new("n") for _ in range(2)]
        objects = [(self.names.new("o"), cls) for cls in classes if cls.creator()]
        out.append("var")
        out.append("  %s: Integer;" % ", ".join(ints + counters))
        if strings:
            out.append("  %s: String;" % ", ".join(strings))
        if bools:
            out.append("  %s: Boolean;" % ", ".join(bools))
        for name, low, high in arrays:
            out.append("  %s: array[%d..%d] of Integer;" % (name, low, high))
        for name, cls in objects:
            out.append("  %s: %s;" % (name, cls.name))

        # Methods see the class's fields and the globals; they call only earlier methods and
        # routines, so nothing recurses.
        globals_scope = Scope(ints=ints, consts=consts, strings=strings, bools=bools,
                              arrays=arrays)
        for cls in classes:
            field_scope = Scope(ints=ints + cls.all_int_fields(), consts=consts,
                                strings=strings + cls.all_string_fields(), bools=bools,
                                arrays=arrays)
            if cls.constructor:
                name, params = cls.constructor
                out.append("constructor %s.%s%s;" % (cls.name, name, self.param_text(params)))
                # EXIT is refused in constructors
                out += self.routine_body(field_scope, params, None, self.rnd.randint(0, 1),
                                         may_exit=False)
            callable_methods = []
            for m in cls.methods:
                method_scope = Scope(**{**vars(field_scope), "routines": list(callable_methods)})
                kind = "function" if m.result else "procedure"
                out.append("%s %s.%s%s%s;" % (kind, cls.name, m.name, self.param_text(m.params),
                                              ": " + m.result if m.result else ""))
                out += self.routine_body(method_scope, m.params, m.result,
                                         self.rnd.randint(0, 2))
                callable_methods.append(m)

        routines = []
        for _ in range(self.rnd.randint(0, 3)):
            routine = Routine(self.names.new("R"), self.params(True),
                              self.rnd.choice([None, "Integer", "String"]))
            kind = "function" if routine.result else "procedure"
            out.append("%s %s%s%s;" % (kind, routine.name, self.param_text(routine.params),
                                       ": " + routine.result if routine.result else ""))
            routine_scope = Scope(**{**vars(globals_scope), "routines": list(routines)})
            out += self.routine_body(routine_scope, routine.params, routine.result,
                                     self.rnd.randint(0, 2))
            routines.append(routine)

        main = Scope(ints=ints, consts=consts, strings=strings, bools=bools, arrays=arrays,
                     routines=routines, loop_vars=counters)
        body = []
        for name, cls in objects:
            creator = cls.creator()
            body.append("%s := %s.%s%s" % (name, cls.name, creator[0],
                                           self.arguments(creator[1], main)))
        main.objects = objects
        for i in ints:
            body.append("%s := %s" % (i, self.int_literal()))
        for s in strings:
            body.append("%s := ''" % s)
        for b in bools:
            body.append("%s := false" % b)
        body += self.statements(main, self.rnd.randint(2, 8))
        body.append("trace('done')")
        out.append("begin")
        out.append("  " + ";\n  ".join(body) + ";")
        out.append("end.")
        return "\n".join(out) + "\n"


# ---- mutation ----

TOKEN = re.compile(r"\{\$[^}]*\}|'(?:[^'\n]|'')*'|[A-Za-z_][A-Za-z0-9_]*|\$[0-9A-Fa-f]+|\d+"
                   r"|:=|<>|<=|>=|\.\.|<<|>>|[^\sA-Za-z0-9_]")
REPLACEMENTS = ["begin", "end", ";", ":=", "(", ")", ".", ",", "[", "]", "if", "then", "else",
                "class", "var", "type", "const", "procedure", "function", "constructor",
                "inherited", "self", "nil", "exit", "of", "array", "do", "while", "for", "to",
                "case", "repeat", "until", "Integer", "String", "TObject", "'x'", "#0", "#65",
                "0", "99999999999", "$FFFFFFFF", "1.5", "x", "{$FRAME_RATE 300}", "{$VERSION 9}",
                "{$BOGUS}", "\"utf\"", "not", "div", "and", "+", "=", "<", "//", "{", "(*"]


def mutate(text, rnd):
    """The text with one mutation at token level: a token deleted, duplicated, swapped with the
    next, replaced or preceded by another."""
    tokens = [m.span() for m in TOKEN.finditer(text)]
    start, end = rnd.choice(tokens)
    kind = rnd.choice(["delete", "duplicate", "swap", "replace", "insert"])
    piece = text[start:end]
    if kind == "delete":
        return text[:start] + text[end:]
    if kind == "duplicate":
        return text[:end] + " " + piece + text[end:]
    if kind == "swap":
        following = [t for t in tokens if t[0] >= end]
        if following:
            s2, e2 = following[0]
            return text[:start] + text[s2:e2] + text[end:s2] + piece + text[e2:]
    if kind == "insert":
        return text[:start] + rnd.choice(REPLACEMENTS) + " " + text[start:]
    return text[:start] + rnd.choice(REPLACEMENTS) + text[end:]


# ---- running ----

ERROR_LINE = re.compile(r"^(.*):(\d+):(\d+): error: ", re.M)


def inside(text, line, column):
    lines = re.split(r"\r\n|\r|\n", text)
    return 1 <= line <= len(lines) + 1 and 1 <= column <= (
        len(lines[line - 1]) + 1 if line <= len(lines) else 1)


class Trial:
    def __init__(self, seed, mutated):
        self.seed = seed
        self.mutated = mutated
        self.text = Generator(seed).generate()
        if mutated:
            self.text = mutate(self.text, random.Random(seed * 7919 + 1))
        self.outcome = None  # "refused", "compiled"
        self.movie = None
        self.problem = None


def compile_one(trial, tools, work):
    name = "g%d%s" % (trial.seed, "m" if trial.mutated else "")
    source = os.path.join(work, name + ".pas")
    movie = os.path.join(work, name + ".swf")
    with open(source, "w") as f:
        f.write(trial.text)
    try:
        run = subprocess.run([tools.velkaro, "compile", source, "-o", movie],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=COMPILE_TIMEOUT)
    except subprocess.TimeoutExpired:
        trial.problem = "the compiler took more than %d s" % COMPILE_TIMEOUT
        return
    stderr = run.stderr.decode("utf-8", "replace")
    if run.returncode == 1:
        found = ERROR_LINE.search(stderr)
        if trial.mutated and found and found.group(1) == source:
            trial.outcome = "refused"
            if not inside(trial.text, int(found.group(2)), int(found.group(3))):
                trial.problem = "error positioned outside the text: " + stderr.strip()
            return
        trial.problem = "compile failed:\n" + stderr.strip()
        return
    if run.returncode != 0:
        trial.problem = "the compiler exited with status %d:\n%s" % (run.returncode,
                                                                     stderr.strip())
        return
    status, listing = tools.dump(movie)
    if status != 0:
        trial.problem = "velkaro dump found faults:\n" + listing[-3000:]
        return
    trial.outcome = "compiled"
    trial.movie = movie


def judge_play(trial, record):
    errors = record["errors"]
    if any("panic" in e.lower() for e in errors):
        trial.problem = "the player panicked:\n  " + "\n  ".join(errors)
    elif errors and not trial.mutated:
        trial.problem = "player errors:\n  " + "\n  ".join(errors)
    elif "done" not in record["traces"] and not trial.mutated:
        trial.problem = "the movie did not reach its end; traces:\n  " + \
            "\n  ".join(record["traces"][-10:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkaro")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--mutated-share", type=float, default=0.5)
    parser.add_argument("--keep", help="folder for the programs that fail")
    parser.add_argument("--batch", type=int, default=100, help="movies played per player run")
    parser.add_argument("--no-play", action="store_true", help="compile and verify only")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2))
    args = parser.parse_args()
    source_dir = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                               "..", ".."))
    tools = movies.Toolchain(args.velkaro, source_dir)
    chooser = random.Random(args.seed)
    trials = [Trial(s, chooser.random() < args.mutated_share)
              for s in range(args.seed, args.seed + args.count)]
    with tempfile.TemporaryDirectory(prefix="velkaro-grammar-") as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            list(pool.map(lambda t: compile_one(t, tools, work), trials))
        playing = [t for t in trials if t.movie and not t.problem]
        played = 0
        if not args.no_play:
            for start in range(0, len(playing), args.batch):
                chunk = playing[start:start + args.batch]
                records = tools.play_all([t.movie for t in chunk])
                for trial in chunk:
                    judge_play(trial, records[trial.movie])
                played += len(chunk)
        failed = [t for t in trials if t.problem]
        keep_folder = args.keep or (tempfile.mkdtemp(prefix="velkaro-grammar-failures-")
                                    if failed else None)
        for trial in failed:
            os.makedirs(keep_folder, exist_ok=True)
            path = os.path.join(keep_folder, "g%d%s.pas" % (trial.seed,
                                                             "m" if trial.mutated else ""))
            with open(path, "w") as f:
                f.write(trial.text)
            print("FAIL seed %d (%s): %s" % (trial.seed, "mutated" if trial.mutated else "valid",
                                             trial.problem))
    valid = [t for t in trials if not t.mutated]
    mutated = [t for t in trials if t.mutated]
    print("grammar: %d programs (%d valid, %d mutated): %d valid compiled, %d mutated refused "
          "with a positioned error, %d mutated compiled; %d movies verified, %d played; "
          "%d failed" % (
              len(trials), len(valid), len(mutated),
              sum(1 for t in valid if t.outcome == "compiled"),
              sum(1 for t in mutated if t.outcome == "refused"),
              sum(1 for t in mutated if t.outcome == "compiled"),
              sum(1 for t in trials if t.movie), played, len(failed)))
    if failed and keep_folder:
        print("failing programs kept in %s" % keep_folder)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
