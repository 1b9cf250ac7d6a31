#!/usr/bin/env python3
"""Random well-typed programs that both Velkaro and Free Pascal compile to the same behaviour.

A program works on global Integer and Boolean variables, static one- and two-dimensional Integer
arrays with non-zero low bounds, constants and constant arrays, and prints what it computes with
trace(IntToStr(...)) lines. Before its main block it declares procedures and functions (Integer
or Boolean results) with value and CONST parameters (Integer, Boolean, and String ones that
label traces), default values, locals (some hiding a global of the same name), EXIT and bounded
recursion, which read and write the globals and call each other; calls and Result are spelled
in varying letter case. Free Pascal gets the same text
behind a prelude that declares trace, IntToStr and BoolToStr as procedures and functions printing
the way the Flash player does.

The program is built as a tree that is printed once and also run here, exactly, by `run`: a
program in which any intermediate value leaves the signed 32-bit range (or an index leaves its
array, or too many lines are traced, or it runs too long or recurses too deep) is thrown away and
another one drawn, so every program kept computes the same in Flash doubles and in Free Pascal
integers.

Constructs whose meaning differs between the two languages are never produced:
- every binary operation is parenthesised (comparisons chain in Velkaro; NOT and the sign bind
  differently), NOT is written (not (e)) and negation (-(e));
- FOR limits are constants or counters of enclosing loops (Velkaro reads the limit anew on
  every pass, Pascal once), and FOR counters are never assigned nor read after their loop;
- ABS, HIGH, LOW and LENGTH appear only on Integer values and on array variables that are
  fully stored at the start, so LENGTH counts every element;
- SHR takes only a variable or an array element on the left and a constant from 2 to 8 on the
  right: Free Pascal widens other integer expressions to 64 bits before shifting;
- DIV and MOD divide by non-zero constants or by (e MOD 7 + 8), never by zero;
- no +, -, *, AND, OR or XOR has two constant operands (literals, named constants, HIGH, LOW,
  LENGTH and what is computed from them alone): Free Pascal 3.2 folds such an operation into a
  64-bit constant, and in a 64-bit expression narrowed by AND with a constant it does DIV and
  MOD unsigned, wrongly for negative dividends;
- CASE labels are distinct integer constants; WHILE and REPEAT loops count their passes in a
  counter of their own, so they end.
Routines follow these rules as well:
- VAR parameters are never declared (Velkaro passes them by value); CONST parameters are never
  assigned; defaults are literals or constants and only trailing parameters have them; String
  literals have two characters (one character is a Char, which a String parameter refuses);
- a routine without parentheses is called only when it has no parameter without a default
  (Velkaro then passes every default, Free Pascal too); a function never names itself except
  in a call with arguments;
- globals, locals and Result start undefined in Velkaro: every global is set before the first
  call, a function's first statement sets Result, the locals are set next, before any read;
- Free Pascal may evaluate the operands of an expression in any order, so functions called
  inside expressions are pure: they write only their own parameters, locals and Result, trace
  nothing and call only pure functions. Routines with effects (writing globals, tracing) are
  called only as statements, as the whole right side of an assignment to a plain variable, or
  as the whole value traced; their arguments are pure;
- FOR counters inside a routine are locals of that routine (Free Pascal wants them local);
- a recursive routine takes a CONST counter first, exits when it is <= 0 and calls itself,
  after that test and outside loops, at most twice, with the counter less one or two; other
  callers pass it a value from -6 to 6.
"""

import argparse
import random
import sys

INT_MIN, INT_MAX = -(1 << 31), (1 << 31) - 1
VALUE_BOUND = 1_000_000  # what assignments reduce a variable's value below
MAX_TRACES = 400
MAX_STEPS = 200_000
MAX_CALL_DEPTH = 24


class Reject(Exception):
    """The drawn program leaves the range in which both languages agree."""


class ExitRoutine(Exception):
    """EXIT ran: the routine being run returns."""


def checked(v):
    if v < INT_MIN or v > INT_MAX:
        raise Reject("value %d out of range" % v)
    return v


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


class State:
    def __init__(self):
        self.values = {}  # globals and array elements
        self.frame = None  # parameters, locals and Result of the routine running
        self.calls = 0  # routines running
        self.traces = []
        self.steps = 0

    def step(self):
        self.steps += 1
        if self.steps > MAX_STEPS:
            raise Reject("too long")

    def trace(self, line):
        self.traces.append(line)
        if len(self.traces) > MAX_TRACES:
            raise Reject("too many traces")


# ---- expressions: text() prints the node, run(state) computes its value exactly ----

# Every expression node knows whether it is a compile-time constant (literals, named constants,
# ABS, HIGH, LOW and LENGTH of arrays, and operations on them alone).

class Lit:
    constant = True

    def __init__(self, value):
        self.value, self.bound = value, abs(value)

    def text(self):
        return str(self.value)

    def run(self, s):
        return self.value


class BoolLit:
    constant = True

    def __init__(self, value):
        self.value, self.bound = value, 1

    def text(self):
        return "true" if self.value else "false"

    def run(self, s):
        return self.value


class Var:
    """A variable or a constant, read by its name: a global one, or (local) a parameter, local
    or Result of the routine it is used in."""

    def __init__(self, name, bound, local=False, constant=False):
        self.name, self.bound, self.local, self.constant = name, bound, local, constant

    def text(self):
        return self.name

    def table(self, s):
        return s.frame if self.local else s.values

    def key(self, s):
        return self.name

    def run(self, s):
        table = self.table(s)
        if self.name not in table:
            raise AssertionError("%s read before it was set" % self.name)
        return table[self.name]


class Elem:
    """An element of an array variable or a constant array: name[i] or name[i, j]."""

    constant = False  # constant arrays are typed constants: variables to Free Pascal

    def __init__(self, array, indexes):
        self.array, self.indexes = array, indexes
        self.bound = array.bound

    def text(self):
        return "%s[%s]" % (self.array.name, ", ".join(i.text() for i in self.indexes))

    def table(self, s):
        return s.values

    def key(self, s):
        key = tuple(i.run(s) for i in self.indexes)
        for k, (low, high) in zip(key, self.array.ranges):
            if not low <= k <= high:
                raise AssertionError("index %d outside %s" % (k, self.array.name))
        return (self.array.name,) + key

    def run(self, s):
        return s.values[self.key(s)]


class Unary:
    def __init__(self, op, operand):
        self.op, self.operand = op, operand
        self.bound = operand.bound + 1 if op == "not" else operand.bound
        self.constant = operand.constant

    def text(self):
        prefix = {"not": "not ", "-": "-", "abs": "abs"}[self.op]
        return "(%s(%s))" % (prefix, self.operand.text())

    def run(self, s):
        v = self.operand.run(s)
        if self.op == "-":
            return checked(-v)
        if self.op == "abs":
            return checked(abs(v))
        return (not v) if isinstance(v, bool) else checked(~v)


def power_of_two_above(n):
    p = 1
    while p <= n:
        p <<= 1
    return p


class Binary:
    def __init__(self, op, left, right):
        self.op, self.left, self.right = op, left, right
        self.constant = left.constant and right.constant
        lb, rb = left.bound, getattr(right, "bound", 0)
        if op in ("+", "-"):
            self.bound = lb + rb
        elif op == "*":
            self.bound = lb * rb
        elif op == "div":
            self.bound = lb
        elif op == "mod":
            self.bound = min(lb, right.divisor_bound)
        elif op in ("and", "or", "xor"):
            self.bound = power_of_two_above(max(lb, rb))
        elif op == "shl":
            self.bound = lb << right.value
        elif op == "shr":
            self.bound = (1 << (32 - right.value)) - 1
        else:  # comparisons and boolean operators
            self.bound = 1

    def text(self):
        return "(%s %s %s)" % (self.left.text(), self.op, self.right.text())

    def run(self, s):
        a, b = self.left.run(s), self.right.run(s)
        op = self.op
        if isinstance(a, bool):
            return {"and": a and b, "or": a or b, "xor": a != b, "=": a == b, "<>": a != b}[op]
        if op == "+":
            return checked(a + b)
        if op == "-":
            return checked(a - b)
        if op == "*":
            return checked(a * b)
        if op in ("div", "mod"):
            if b == 0:
                raise AssertionError("division by zero in " + self.text())
            q = trunc_div(a, b)
            return q if op == "div" else checked(a - b * q)
        if op == "and":
            return a & b
        if op == "or":
            return a | b
        if op == "xor":
            return a ^ b
        if op == "shl":
            return checked(a << b)
        if op == "shr":
            return (a & 0xFFFFFFFF) >> b
        return {"=": a == b, "<>": a != b, "<": a < b, "<=": a <= b, ">": a > b,
                ">=": a >= b}[op]


class ArrayBound:
    """HIGH(a), LOW(a) or LENGTH(a) of an array variable: its first dimension."""

    constant = True

    def __init__(self, function, array):
        self.function, self.array = function, array
        low, high = array.ranges[0]
        self.value = {"high": high, "low": low, "length": high - low + 1}[function]
        self.bound = abs(self.value)

    def text(self):
        return "%s(%s)" % (self.function, self.array.name)

    def run(self, s):
        return self.value


class Divisor:
    """A divisor that is never zero: a non-zero constant, or (e MOD 7 + 8)."""

    def __init__(self, constant=None, expression=None):
        self.value, self.expression = constant, expression
        self.divisor_bound = abs(constant) - 1 if constant is not None else 14
        self.bound = abs(constant) if constant is not None else 14
        self.constant = constant is not None or expression.constant

    def text(self):
        if self.value is not None:
            return str(self.value)
        return "((%s mod 7) + 8)" % self.expression.text()

    def run(self, s):
        if self.value is not None:
            return self.value
        v = self.expression.run(s)
        return v - 7 * trunc_div(v, 7) + 8


# ---- statements ----

def indent(lines):
    return ["  " + line for line in lines]


def block(statements):
    """Statements as a compound statement's lines."""
    body = []
    for i, st in enumerate(statements):
        lines = st.lines()
        if i < len(statements) - 1:
            lines[-1] += ";"
        body += lines
    return ["begin"] + indent(body) + ["end"]


class Assign:
    def __init__(self, target, value):
        self.target, self.value = target, value

    def lines(self):
        return ["%s := %s" % (self.target.text(), self.value.text())]

    def run(self, s):
        s.step()
        key = self.target.key(s)
        self.target.table(s)[key] = self.value.run(s)


class IncDec:
    def __init__(self, word, target, amount):
        self.word, self.target, self.amount = word, target, amount

    def lines(self):
        extra = ", " + self.amount.text() if self.amount else ""
        return ["%s(%s%s)" % (self.word, self.target.text(), extra)]

    def run(self, s):
        s.step()
        key = self.target.key(s)
        amount = self.amount.run(s) if self.amount else 1
        table = self.target.table(s)
        table[key] = checked(table[key] + (amount if self.word == "inc" else -amount))


class StrLit:
    def __init__(self, value):
        self.value = value

    def text(self):
        return "'%s'" % self.value

    def run(self, s):
        return self.value


LABELS = ["s:", "p=", "q:", "x:"]  # two characters: a one-character literal is a Char
BOUNDS = {"Integer": VALUE_BOUND * 2, "Boolean": 1, "String": 0}


class Trace:
    """trace(label + IntToStr(value)); the label is a text, a String literal or a parameter."""

    converter = "IntToStr"

    def __init__(self, value, label=""):
        self.value = value
        self.label = StrLit(label) if isinstance(label, str) else label

    def lines(self):
        shown = "%s(%s)" % (self.converter, self.value.text())
        if not isinstance(self.label, StrLit) or self.label.value:
            shown = "%s + %s" % (self.label.text(), shown)
        return ["trace(%s)" % shown]

    def run(self, s):
        s.step()
        label = self.label.run(s)
        v = self.value.run(s)
        s.trace(label + (("true" if v else "false") if isinstance(v, bool) else str(v)))


class TraceBool(Trace):
    converter = "BoolToStr"


class If:
    def __init__(self, condition, then, otherwise):
        self.condition, self.then, self.otherwise = condition, then, otherwise

    def lines(self):
        out = ["if %s then" % self.condition.text()] + indent(block(self.then))
        if self.otherwise is not None:
            out += ["else"] + indent(block(self.otherwise))
        return out

    def run(self, s):
        s.step()
        chosen = self.then if self.condition.run(s) else self.otherwise
        for st in chosen or []:
            st.run(s)


class For:
    def __init__(self, counter, start, limit, down, body):
        self.counter, self.start, self.limit, self.down, self.body = counter, start, limit, down, body

    def lines(self):
        return ["for %s := %s %s %s do" % (self.counter.name, self.start.text(),
                                           "downto" if self.down else "to", self.limit.text())
                ] + indent(block(self.body))

    def run(self, s):
        s.step()
        i, limit = self.start.run(s), self.limit.run(s)
        table = self.counter.table(s)
        while (i >= limit) if self.down else (i <= limit):
            table[self.counter.name] = i
            for st in self.body:
                st.run(s)
            i += -1 if self.down else 1
        table.pop(self.counter.name, None)  # its value after the loop differs: never read


class While:
    def __init__(self, counter, passes, condition, body):
        self.counter, self.passes, self.condition, self.body = counter, passes, condition, body

    def lines(self):
        inner = self.body + [IncDec("inc", self.counter, None)]
        name = self.counter.name
        return ["%s := 0;" % name,
                "while (%s < %d) and %s do" % (name, self.passes, self.condition.text())
                ] + indent(block(inner))

    def run(self, s):
        s.step()
        table, name = self.counter.table(s), self.counter.name
        table[name] = 0
        while table[name] < self.passes and self.condition.run(s):
            for st in self.body:
                st.run(s)
            table[name] += 1


class Repeat:
    def __init__(self, counter, passes, condition, body):
        self.counter, self.passes, self.condition, self.body = counter, passes, condition, body

    def lines(self):
        name = self.counter.name
        out = ["%s := 0;" % name, "repeat"]
        for st in self.body:
            lines = st.lines()
            lines[-1] += ";"
            out += indent(lines)
        out += indent(["inc(%s)" % name])
        out.append("until (%s >= %d) or %s" % (name, self.passes, self.condition.text()))
        return out

    def run(self, s):
        s.step()
        table, name = self.counter.table(s), self.counter.name
        table[name] = 0
        while True:
            for st in self.body:
                st.run(s)
            table[name] += 1
            if table[name] >= self.passes or self.condition.run(s):
                break


class Case:
    def __init__(self, selector, arms, otherwise):
        self.selector, self.arms, self.otherwise = selector, arms, otherwise

    def lines(self):
        out = ["case %s of" % self.selector.text()]
        for label, body in self.arms:
            arm = block(body)
            arm[0] = "%d: %s" % (label, arm[0])
            arm[-1] += ";"
            out += indent(arm)
        if self.otherwise is not None:
            arm = block(self.otherwise)
            arm[0] = "else " + arm[0]
            arm[-1] += ";"
            out += indent(arm)
        return out + ["end"]

    def run(self, s):
        s.step()
        v = self.selector.run(s)
        for label, body in self.arms:
            if label == v:
                chosen = body
                break
        else:
            chosen = self.otherwise or []
        for st in chosen:
            st.run(s)


# ---- routines ----

class Param:
    """A value or CONST parameter; default is a literal or a constant's name, or None."""

    def __init__(self, var, type_name, const, default):
        self.var, self.type_name, self.const, self.default = var, type_name, const, default


class Routine:
    """A procedure (result None) or function (result "Integer" or "Boolean") and its body."""

    def __init__(self, name, params, result, pure, recursive):
        self.name, self.params, self.result = name, params, result
        self.pure, self.recursive = pure, recursive
        self.result_name = "Result"  # as the body spells it
        self.locals = []  # (name, type name), counters included
        self.body = []

    def required(self):
        return sum(1 for p in self.params if p.default is None)

    def parameter_text(self):
        """The parameter list, adjacent parameters of one kind without defaults in one group."""
        groups = []
        for p in self.params:
            last = groups[-1] if groups else None
            if last and p.default is None and last[0].default is None and \
                    last[0].const == p.const and last[0].type_name == p.type_name:
                last.append(p)
            else:
                groups.append([p])
        out = []
        for group in groups:
            first = group[0]
            text = "%s%s: %s" % ("const " if first.const else "",
                                 ", ".join(p.var.name for p in group), first.type_name)
            if first.default is not None:
                text += " = " + first.default.text()
            out.append(text)
        return "(%s)" % "; ".join(out) if out else ""

    def lines(self):
        heading = "%s %s%s" % ("function" if self.result else "procedure", self.name,
                               self.parameter_text())
        if self.result:
            heading += ": " + self.result
        out = [heading + ";"]
        if self.locals:
            out.append("var")
            for type_name in ("Integer", "Boolean"):
                names = [n for n, t in self.locals if t == type_name]
                if names:
                    out.append("  %s: %s;" % (", ".join(names), type_name))
        body = block(self.body)
        body[-1] += ";"
        return out + body


class Call:
    """A call of a routine with the first len(args) arguments; the rest take their defaults.
    Without parentheses when parens is false (then every parameter has a default). The name
    is spelled as given: identifiers do not depend on letter case."""

    constant = False

    def __init__(self, routine, args, parens, spelling):
        self.routine, self.args, self.parens, self.spelling = routine, args, parens, spelling
        self.bound = 1 if routine.result != "Integer" else VALUE_BOUND * 2

    def text(self):
        if not self.parens:
            return self.spelling
        return "%s(%s)" % (self.spelling, ", ".join(a.text() for a in self.args))

    def run(self, s):
        routine = self.routine
        values = [a.run(s) for a in self.args]
        values += [p.default.run(s) for p in routine.params[len(self.args):]]
        s.step()
        s.calls += 1
        if s.calls > MAX_CALL_DEPTH:
            raise Reject("recursion too deep")
        frame = {p.var.name: v for p, v in zip(routine.params, values)}
        saved, s.frame = s.frame, frame
        try:
            for st in routine.body:
                st.run(s)
        except ExitRoutine:
            pass
        finally:
            s.frame = saved
            s.calls -= 1
        if routine.result is None:
            return None
        if routine.result_name not in frame:
            raise AssertionError("%s returns before it set Result" % routine.name)
        return frame[routine.result_name]


class CallStatement:
    def __init__(self, call):
        self.call = call

    def lines(self):
        return [self.call.text()]

    def run(self, s):
        s.step()
        self.call.run(s)


class Exit:
    def lines(self):
        return ["exit"]

    def run(self, s):
        s.step()
        raise ExitRoutine()


# ---- declarations ----

class ArrayDecl:
    def __init__(self, name, ranges, constant_values=None, type_name=None):
        self.name, self.ranges = name, ranges
        self.values = constant_values  # for a constant array: its elements in order
        self.type_name = type_name
        self.bound = VALUE_BOUND * 2 if constant_values is None else max(abs(v) for v in constant_values)

    def type_text(self):
        return "array[%s] of Integer" % ", ".join(
            "%s..%s" % (bound_text(low), bound_text(high)) for low, high in self.ranges)


def bound_text(value):
    """An array bound as written: a negative one through a constant (a bound is a number or
    the name of a constant, without a sign)."""
    return str(value) if value >= 0 else "M%d" % -value


class Scope:
    """What the code being generated can see and change: the main block's or a routine's."""

    def __init__(self, ints, bools, arrays, routine=None):
        self.ints, self.bools = list(ints), list(bools)  # readable variables and constants
        self.strings = []  # String parameters
        self.int_targets = [v for v in ints if not v.constant]
        self.bool_targets = list(bools)
        self.arrays = list(arrays)  # global arrays, readable everywhere
        self.array_targets = list(arrays)
        self.can_trace = True
        self.routine = routine  # the routine whose body this is
        self.functions = []  # pure functions, callable inside expressions
        self.effects = []  # routines callable only as statements or whole right sides
        self.self_calls = 0  # calls of a recursive routine to itself so far
        self.recursion_open = False  # past the routine's test of its counter
        self.loop_counters = []  # Vars of the enclosing loops
        self.loops = 0  # loops enclosing the statement being generated
        self.counters = []  # names of the loop counters used (locals of a routine)
        self.depth = 0

    def see(self, var, type_name, assignable):
        """Makes a parameter, local or Result visible."""
        if type_name == "String":
            self.strings.append(var)
            return
        boolean = type_name == "Boolean"
        (self.bools if boolean else self.ints).append(var)
        if assignable:
            (self.bool_targets if boolean else self.int_targets).append(var)

    def counter(self, name, bound):
        if self.routine is None:
            return Var(name, bound)
        if name not in self.counters:
            self.counters.append(name)
        return Var(name, bound, local=True)


class Generator:
    def __init__(self, seed, named_arrays=True, routines=True):
        self.rng = random.Random(seed)
        self.seed = seed
        self.named_arrays = named_arrays
        self.with_routines = routines

    # -- the parts of a program --

    def program(self):
        r = self.rng
        self.ints = [Var("v%d" % i, VALUE_BOUND * 2) for i in range(r.randint(2, 6))]
        self.bools = [Var("b%d" % i, 1) for i in range(r.randint(0, 3))]
        self.constants = [(Var("K%d" % i, 0, constant=True),
                           r.choice([r.randint(-20, 20), r.randint(1, 5000)]))
                          for i in range(r.randint(0, 3))]
        for c, value in self.constants:
            c.bound = abs(value)
        self.arrays = []
        for i in range(r.randint(0, 3)):
            if r.random() < 0.25:
                ranges = [self.range(4), self.range(4)]
            else:
                ranges = [self.range(6)]
            self.arrays.append(ArrayDecl("a%d" % i, ranges))
        if self.named_arrays and r.random() < 0.4:
            self.arrays.append(ArrayDecl("n0", [self.range(6)], type_name="TA0"))
        self.const_arrays = []
        for i in range(r.randint(0, 2)):
            low = r.randint(-3, 3)
            count = r.randint(2, 6)
            values = [r.randint(-100, 100) for _ in range(count)]
            self.const_arrays.append(ArrayDecl("C%d" % i, [(low, low + count - 1)], values))
        self.routines = []
        if self.with_routines:
            for i in range(r.choice([0, 1, 2, 3, 3, 4, 5, 6])):
                self.routines.append(self.routine(i))
        self.sc = self.main_scope()
        self.budget = r.randint(15, 45)
        statements = self.initialisation()
        while self.budget > 0:
            statements.append(self.statement())
        statements += self.final_traces()
        return Program(self, statements)

    def global_scope(self, routine=None):
        ints = self.ints + [c for c, _ in self.constants]
        return Scope(ints, self.bools, self.arrays, routine)

    def main_scope(self):
        sc = self.global_scope()
        sc.functions = [f for f in self.routines if f.pure]
        sc.effects = [f for f in self.routines if not f.pure]
        return sc

    def range(self, longest):
        low = self.rng.randint(-3, 4)
        return (low, low + self.rng.randint(1, longest - 1))

    def initialisation(self):
        r = self.rng
        out = [Assign(v, Lit(r.randint(-1000, 1000))) for v in self.ints]
        out += [Assign(b, BoolLit(r.random() < 0.5)) for b in self.bools]
        for a in self.arrays:
            counters = [Var("i%d" % d, 8) for d in range(len(a.ranges))]
            value = Binary("mod", Binary("*", counters[0], Lit(r.randint(1, 97))),
                           Divisor(constant=r.randint(5, 50)))
            if len(counters) > 1:
                value = Binary("+", value, counters[1])
            body = [Assign(Elem(a, counters), value)]
            for d in reversed(range(len(a.ranges))):
                low, high = a.ranges[d]
                body = [For(counters[d], Lit(low), Lit(high), False, body)]
            out += body
        return out

    def final_traces(self):
        out = [Trace(v, v.name + "=") for v in self.ints]
        out += [TraceBool(b, b.name + "=") for b in self.bools]
        for a in self.arrays:
            counters = [Var("i%d" % d, 8) for d in range(len(a.ranges))]
            body = [Trace(Elem(a, counters))]
            for d in reversed(range(len(a.ranges))):
                low, high = a.ranges[d]
                body = [For(counters[d], Lit(low), Lit(high), False, body)]
            out += body
        return out

    # -- routines --

    def routine(self, index):
        """A procedure or function that may call the routines declared before it and, when it
        is recursive, itself."""
        r = self.rng
        pure = r.random() < 0.45
        if pure:
            result = "Integer" if r.random() < 0.75 else "Boolean"
        else:
            result = r.choice([None, None, "Integer", "Boolean"])
        recursive = r.random() < 0.3
        name = ("F%d" if result else "P%d") % index
        taken = set()  # names of the parameters and locals
        shadowed = set()  # globals hidden by them

        def local_name(prefix, number):
            if r.random() < 0.15:
                candidates = [v.name for v in self.ints + self.bools if v.name not in taken]
                if candidates:
                    chosen = r.choice(candidates)
                    shadowed.add(chosen)
                    taken.add(chosen)
                    return chosen
            chosen = "%s%d" % (prefix, number)
            taken.add(chosen)
            return chosen

        params = []
        if recursive:
            taken.add("n")
            params.append(Param(Var("n", 8, local=True), "Integer", True, None))
        count = r.choice([0, 1, 1, 2, 2, 3, 4])
        defaults = r.choice([0, 0, 1, 1, 2]) if count else 0
        for i in range(count):
            type_name = r.choice(["Integer"] * 12 + ["Boolean"] * 3 + ["String"] * 2)
            default = None
            if i >= count - defaults:
                if type_name == "Boolean":
                    default = BoolLit(r.random() < 0.5)
                elif type_name == "String":
                    default = StrLit(r.choice(LABELS))
                elif self.constants and r.random() < 0.3:
                    default = r.choice(self.constants)[0]
                else:
                    default = Lit(r.randint(-20, 50))
            var = Var(local_name("x", i), BOUNDS[type_name], local=True)
            params.append(Param(var, type_name, r.random() < 0.3, default))
        local_vars = []
        for i in range(r.choice([0, 0, 1, 1, 2, 3])):
            type_name = "Boolean" if r.random() < 0.25 else "Integer"
            local_vars.append((Var(local_name("l", i), BOUNDS[type_name], local=True), type_name))
        routine = Routine(name, params, result, pure, recursive)
        routine.result_name = r.choice(["Result", "Result", "result", "RESULT"])
        routine.locals = [(v.name, type_name) for v, type_name in local_vars]

        sc = self.global_scope(routine)
        self.hide(sc, shadowed)
        sc.functions = [f for f in self.routines if f.pure]
        if pure:
            sc.int_targets, sc.bool_targets, sc.array_targets = [], [], []
            sc.can_trace = False
        else:
            sc.effects = list(self.routines)
        for p in params:
            sc.see(p.var, p.type_name, not p.const)
        self.sc = sc
        body = []
        # Result first, the locals next: nothing is read before it is set.
        if result:
            var = Var(routine.result_name, BOUNDS[result], local=True)
            body.append(Assign(var, self.value_of(result, 2)))
            sc.see(var, result, True)
        for var, type_name in local_vars:
            body.append(Assign(var, self.value_of(type_name, 2)))
        for var, type_name in local_vars:
            sc.see(var, type_name, True)
        if recursive:
            body.append(If(Binary("<=", params[0].var, Lit(0)), [Exit()], None))
            sc.recursion_open = True
        self.budget = r.randint(2, 10)
        while self.budget > 0:
            body.append(self.statement())
        routine.body = body
        routine.locals += [(c, "Integer") for c in sc.counters]
        return routine

    @staticmethod
    def hide(sc, names):
        """Takes the globals a parameter or local of the same name hides out of sc."""
        for attr in ("ints", "bools", "int_targets", "bool_targets"):
            setattr(sc, attr, [v for v in getattr(sc, attr) if v.local or v.name not in names])

    def value_of(self, type_name, depth):
        if type_name == "Boolean":
            return self.bool_expr(depth)
        if type_name == "String":
            return self.label()
        return self.fit(self.int_expr(depth), VALUE_BOUND)

    def label(self):
        """A String value: a literal or a String parameter."""
        if self.sc.strings and self.rng.random() < 0.4:
            return self.rng.choice(self.sc.strings)
        return StrLit(self.rng.choice(LABELS))

    def counter_argument(self):
        """What a caller passes a recursive routine as its counter: -6 to 6."""
        r = self.rng
        if r.random() < 0.6:
            return Lit(r.randint(-1, 6))
        return Binary("mod", self.fit(self.int_expr(1), INT_MAX), Divisor(constant=7))

    def call(self, routine, depth):
        """A call with pure arguments; trailing parameters with defaults may be left out."""
        r = self.rng
        sc = self.sc
        params = routine.params
        given = r.randint(routine.required(), len(params))
        if given < len(params) and r.random() < 0.5:
            given = len(params)
        args = []
        for i, p in enumerate(params[:given]):
            if i == 0 and routine.recursive:
                if routine is sc.routine:
                    args.append(Binary("-", p.var, Lit(r.choice([1, 1, 2]))))
                else:
                    args.append(self.counter_argument())
            else:
                args.append(self.value_of(p.type_name, max(depth - 1, 0)))
        parens = given > 0 or r.random() < 0.5
        if routine is sc.routine:
            sc.self_calls += 1
        spelling = routine.name
        if r.random() < 0.2:
            spelling = r.choice([str.lower, str.upper])(spelling)
        return Call(routine, args, parens, spelling)

    def callable(self, routines, result, effects):
        """The routines of routines with the result type given ("any" for every routine), and
        the one being generated where it may call itself (if it has effects, only where
        effects are allowed)."""
        sc = self.sc
        out = [f for f in routines if result == "any" or f.result == result]
        me = sc.routine
        if me is not None and me.recursive and sc.recursion_open and sc.loops == 0 and \
                sc.self_calls < 2 and (result == "any" or me.result == result) and \
                (me.pure or effects):
            out.append(me)
        return out

    # -- expressions --

    def fit(self, e, limit):
        """e when its values stay within limit, else e MOD m for a constant m within it."""
        if e.bound <= limit:
            return e
        m = self.rng.randint(2, min(limit, 2000))
        return Binary("mod", e, Divisor(constant=m if self.rng.random() < 0.8 else -m))

    def index(self, low, high):
        n = high - low + 1
        r = self.rng
        if r.random() < 0.3:
            return Lit(r.randint(low, high))
        e = self.int_expr(1)
        if e.constant:
            return Lit(r.randint(low, high))
        # low + ((e MOD n) + n) MOD n lies within low..high for every e.
        inner = Binary("mod", Binary("+", Binary("mod", self.fit(e, INT_MAX // 2), Divisor(n)),
                                     Lit(n)), Divisor(n))
        return Binary("+", Lit(low), inner) if low else inner

    def leaf(self):
        r = self.rng
        sc = self.sc
        choices = ["lit"] + (["var", "var"] if sc.ints else [])
        if self.const_arrays:
            choices.append("celem")
        if sc.loop_counters:
            choices += ["counter", "counter"]
        if sc.arrays:
            choices += ["elem", "bound"]
        kind = r.choice(choices)
        if kind == "bound":
            # HIGH and LOW take only variables declared with an array type written out.
            plain = [a for a in sc.arrays if not a.type_name]
            functions = ["length"] + (["high", "low"] if plain else [])
            function = r.choice(functions)
            return ArrayBound(function, r.choice(plain if function != "length" else sc.arrays))
        if kind == "lit":
            return Lit(r.choice([r.randint(-10, 10), r.randint(0, 300), r.randint(-100000, 100000)]))
        if kind == "var":
            return r.choice(sc.ints)
        if kind == "counter":
            return r.choice(sc.loop_counters)
        return self.element(r.choice(sc.arrays if kind == "elem" else self.const_arrays))

    def element(self, a):
        return Elem(a, [self.index(low, high) for low, high in a.ranges])

    def int_expr(self, depth):
        r = self.rng
        sc = self.sc
        if depth <= 0 or r.random() < 0.25:
            return self.leaf()
        ops = ["+", "+", "-", "-", "*", "*", "div", "mod", "and", "or", "xor",
               "neg", "not", "shl", "abs"]
        variables = [v for v in sc.ints if not v.constant]
        if variables or sc.arrays:
            ops.append("shr")
        functions = self.callable(sc.functions, "Integer", False)
        if functions:
            ops += ["call", "call"]
        op = r.choice(ops)
        if op == "call":
            return self.call(r.choice(functions), depth)
        if op == "abs":
            return Unary("abs", self.fit(self.int_expr(depth - 1), INT_MAX))
        if op == "neg":
            return Unary("-", self.fit(self.int_expr(depth - 1), INT_MAX - 1))
        if op == "not":
            return Unary("not", self.fit(self.int_expr(depth - 1), INT_MAX - 1))
        if op == "shl":
            n = r.randint(0, 6)
            return Binary("shl", self.fit(self.int_expr(depth - 1), INT_MAX >> n), Lit(n))
        if op == "shr":
            target = r.choice(variables) if variables and (r.random() < 0.6 or not sc.arrays) \
                else self.element(r.choice(sc.arrays))
            return Binary("shr", target, Lit(r.randint(2, 8)))
        left = self.int_expr(depth - 1)
        if op in ("div", "mod"):
            if r.random() < 0.7:
                c = r.choice([r.randint(1, 12), r.randint(1, 1000)]) * r.choice([1, 1, -1])
                divisor = Divisor(constant=c)
            else:
                e = self.fit(self.int_expr(depth - 1), INT_MAX // 2)
                divisor = Divisor(expression=e) if not e.constant else Divisor(constant=8)
            return Binary(op, self.fit(left, INT_MAX), divisor)
        limit = 40000 if op == "*" else INT_MAX // 2
        left, right = self.fit(left, limit), self.fit(self.int_expr(depth - 1), limit)
        if left.constant and right.constant:
            # Free Pascal folds such an operation into a 64-bit constant, and a 64-bit
            # expression narrowed by AND with a constant gets its DIV and MOD done unsigned.
            if not variables:
                return left
            right = self.fit(r.choice(variables), limit)
        return Binary(op, left, right)

    def bool_expr(self, depth):
        r = self.rng
        sc = self.sc
        kinds = ["cmp", "cmp", "cmp", "lit", "var", "op", "op", "not", "eq"]
        functions = self.callable(sc.functions, "Boolean", False) if depth > 0 else []
        if functions:
            kinds.append("call")
        kind = r.choice(kinds)
        if depth <= 0 and kind in ("op", "not", "eq"):
            kind = "cmp"
        if kind == "var" and not sc.bools:
            kind = "cmp"
        if kind == "call":
            return self.call(r.choice(functions), depth)
        if kind == "lit":
            return BoolLit(r.random() < 0.5)
        if kind == "var":
            return r.choice(sc.bools)
        if kind == "cmp":
            op = r.choice(["=", "<>", "<", "<=", ">", ">="])
            return Binary(op, self.int_expr(depth), self.int_expr(depth))
        if kind == "not":
            return Unary("not", self.bool_expr(depth - 1))
        op = "=" if kind == "eq" else r.choice(["and", "or", "xor"])
        return Binary(op, self.bool_expr(depth - 1), self.bool_expr(depth - 1))

    # -- statements --

    def body(self, most):
        n = self.rng.randint(1, most)
        return [self.statement() for _ in range(n)]

    def statement(self):
        r = self.rng
        sc = self.sc
        self.budget -= 1
        kinds = []
        if sc.int_targets:
            kinds += ["assign"] * 5 + ["incdec"]
        if sc.can_trace:
            kinds += ["trace", "trace"]
        if sc.bool_targets:
            kinds.append("bool")
        if sc.array_targets:
            kinds += ["store", "store"]
        statements = self.callable(sc.effects + sc.functions, "any", True)
        if statements:
            kinds += ["call", "call"]
        effects = [f for f in self.callable(sc.effects, "any", True) if f.result and not f.pure]
        if effects:
            kinds.append("result")
        if sc.routine is not None and sc.depth > 0:
            kinds.append("exit")
        if sc.depth < 3 and self.budget > 0:
            kinds += ["if", "if", "for", "for", "while", "repeat", "case"]
        if not kinds:
            kinds = ["if"]
        kind = r.choice(kinds)
        if kind == "assign":
            return Assign(r.choice(sc.int_targets), self.value_of(False, 3))
        if kind == "store":
            return Assign(self.element(r.choice(sc.array_targets)), self.value_of(False, 3))
        if kind == "bool":
            return Assign(r.choice(sc.bool_targets), self.bool_expr(2))
        if kind == "incdec":
            target = r.choice(sc.int_targets) if r.random() < 0.7 or not sc.array_targets \
                else self.element(r.choice(sc.array_targets))
            amount = None if r.random() < 0.4 else self.fit(self.int_expr(2), 1000)
            return IncDec(r.choice(["inc", "dec"]), target, amount)
        if kind == "trace":
            label = self.label() if sc.strings and r.random() < 0.5 else r.choice(["", "", "t="])
            if sc.bools and r.random() < 0.2:
                return TraceBool(self.bool_expr(2), label or r.choice(["", "b:"]))
            return Trace(self.fit(self.int_expr(3), INT_MAX), label)
        if kind == "call":
            return CallStatement(self.call(r.choice(statements), 2))
        if kind == "result":
            return self.result_statement(r.choice(effects))
        if kind == "exit":
            return Exit() if r.random() < 0.4 else If(self.bool_expr(1), [Exit()], None)
        sc.depth += 1
        try:
            if kind == "if":
                condition = self.bool_expr(2)
                then = self.body(3)
                return If(condition, then, self.body(3) if r.random() < 0.5 else None)
            if kind == "case":
                selector = Binary("mod", self.fit(self.int_expr(2), INT_MAX), Divisor(constant=5))
                labels = r.sample(range(-4, 5), r.randint(1, 4))
                arms = [(label, self.body(2)) for label in labels]
                return Case(selector, arms, self.body(2) if r.random() < 0.5 else None)
            counter = sc.counter(("i%d" if kind == "for" else "w%d") % sc.depth,
                                 8 if kind == "for" else 6)
            passes = r.randint(0, 5)
            sc.loops += 1
            try:
                if kind == "for":
                    start = r.randint(-3, 3)
                    down = r.random() < 0.35
                    limit = start - passes + 1 if down else start + passes - 1
                    sc.loop_counters.append(counter)
                    body = self.body(3)
                    sc.loop_counters.pop()
                    return For(counter, Lit(start), Lit(limit), down, body)
                sc.loop_counters.append(counter)
                condition = self.bool_expr(1)
                body = self.body(3)
                sc.loop_counters.pop()
                return (While if kind == "while" else Repeat)(counter, max(passes, 1), condition,
                                                              body)
            finally:
                sc.loops -= 1
        finally:
            sc.depth -= 1

    def result_statement(self, function):
        """A function with effects as the whole right side of an assignment, or traced."""
        r = self.rng
        sc = self.sc
        boolean = function.result == "Boolean"
        targets = sc.bool_targets if boolean else sc.int_targets
        if targets and (not sc.can_trace or r.random() < 0.6):
            return Assign(r.choice(targets), self.call(function, 2))
        if sc.can_trace:
            call = self.call(function, 2)
            return (TraceBool if boolean else Trace)(call, self.label())
        return CallStatement(self.call(function, 2))


class Program:
    def __init__(self, generator, statements):
        self.g = generator
        self.statements = statements

    def declarations(self):
        g = self.g
        out = []
        negative_bounds = sorted({b for a in g.arrays + g.const_arrays
                                  for r in a.ranges for b in r if b < 0}, reverse=True)
        if g.constants or g.const_arrays or negative_bounds:
            out.append("const")
            out += ["  %s = %d;" % (bound_text(b), b) for b in negative_bounds]
            out += ["  %s = %d;" % (c.name, v) for c, v in g.constants]
            for a in g.const_arrays:
                out.append("  %s: %s = (%s);" % (a.name, a.type_text(),
                                                 ", ".join(str(v) for v in a.values)))
        named = [a for a in g.arrays if a.type_name]
        if named:
            out.append("type")
            out += ["  %s = %s;" % (a.type_name, a.type_text()) for a in named]
        out.append("var")
        out.append("  %s: Integer;" % ", ".join(v.name for v in g.ints))
        if g.bools:
            out.append("  %s: Boolean;" % ", ".join(b.name for b in g.bools))
        for a in g.arrays:
            out.append("  %s: %s;" % (a.name, a.type_name or a.type_text()))
        out.append("  i0, i1, i2, i3, w1, w2, w3: Integer;")
        for routine in g.routines:
            out += routine.lines()
        return out

    def body_lines(self):
        lines = block(self.statements)
        return lines[:-1] + ["end."]

    def velkaro_text(self):
        return "\n".join(["program Fuzz%d;" % self.g.seed] + self.declarations()
                         + self.body_lines()) + "\n"

    def fpc_text(self):
        prelude = [
            "{$mode objfpc}{$H+}{$B+}",
            "program Fuzz%d;" % self.g.seed,
            "uses SysUtils;",
            "procedure trace(const s: string); begin writeln(s) end;",
            "function BoolToStr(b: Boolean): string;",
            "begin if b then Result := 'true' else Result := 'false' end;",
        ]
        return "\n".join(prelude + self.declarations() + self.body_lines()) + "\n"

    def run(self):
        """The lines the program traces; raises Reject when it leaves the common range."""
        s = State()
        for a in self.g.const_arrays:
            low = a.ranges[0][0]
            for k, v in enumerate(a.values):
                s.values[(a.name, low + k)] = v
        for c, v in self.g.constants:
            s.values[c.name] = v
        for st in self.statements:
            st.run(s)
        return s.traces


def generate(seed, named_arrays=True, routines=True):
    """The program for seed (drawing again, deterministically, while a draw is rejected) and
    the lines it traces."""
    for attempt in range(1000):
        program = Generator(seed * 1000 + attempt, named_arrays, routines).program()
        program.g.seed = seed
        try:
            return program, program.run()
        except Reject:
            continue
    raise RuntimeError("no program found for seed %d" % seed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("seed", type=int)
    parser.add_argument("--fpc", action="store_true", help="print the Free Pascal version")
    parser.add_argument("--expected", action="store_true", help="print the traced lines")
    parser.add_argument("--no-named-arrays", action="store_true")
    parser.add_argument("--no-routines", action="store_true")
    args = parser.parse_args()
    program, traces = generate(args.seed, not args.no_named_arrays, not args.no_routines)
    if args.expected:
        sys.stdout.write("".join(t + "\n" for t in traces))
    else:
        sys.stdout.write(program.fpc_text() if args.fpc else program.velkaro_text())


if __name__ == "__main__":
    main()
