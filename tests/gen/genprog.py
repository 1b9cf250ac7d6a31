#!/usr/bin/env python3
"""Random well-typed programs that both Velkaro and Free Pascal compile to the same behaviour.

A program works on global Integer and Boolean variables, static one- and two-dimensional Integer
arrays with non-zero low bounds, constants and constant arrays, and prints what it computes with
trace(IntToStr(...)) lines. Free Pascal gets the same text behind a prelude that declares trace,
IntToStr and BoolToStr as procedures and functions printing the way the Flash player does.

The program is built as a tree that is printed once and also run here, exactly, by `run`: a
program in which any intermediate value leaves the signed 32-bit range (or an index leaves its
array, or too many lines are traced) is thrown away and another one drawn, so every program kept
computes the same in Flash doubles and in Free Pascal integers.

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
- CASE labels are distinct integer constants; WHILE and REPEAT loops count their passes in a
  counter of their own, so they end.
"""

import argparse
import random
import sys

INT_MIN, INT_MAX = -(1 << 31), (1 << 31) - 1
VALUE_BOUND = 1_000_000  # what assignments reduce a variable's value below
MAX_TRACES = 400


class Reject(Exception):
    """The drawn program leaves the range in which both languages agree."""


def checked(v):
    if v < INT_MIN or v > INT_MAX:
        raise Reject("value %d out of range" % v)
    return v


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


class State:
    def __init__(self):
        self.values = {}
        self.traces = []
        self.steps = 0

    def step(self):
        self.steps += 1
        if self.steps > 200_000:
            raise Reject("too long")

    def trace(self, line):
        self.traces.append(line)
        if len(self.traces) > MAX_TRACES:
            raise Reject("too many traces")


# ---- expressions: text() prints the node, run(state) computes its value exactly ----

class Lit:
    def __init__(self, value):
        self.value, self.bound = value, abs(value)

    def text(self):
        return str(self.value)

    def run(self, s):
        return self.value


class BoolLit:
    def __init__(self, value):
        self.value, self.bound = value, 1

    def text(self):
        return "true" if self.value else "false"

    def run(self, s):
        return self.value


class Var:
    """A variable or a constant, read by its name."""

    def __init__(self, name, bound):
        self.name, self.bound = name, bound

    def text(self):
        return self.name

    def run(self, s):
        if self.name not in s.values:
            raise AssertionError("%s read before it was set" % self.name)
        return s.values[self.name]


class Elem:
    """An element of an array variable or a constant array: name[i] or name[i, j]."""

    def __init__(self, array, indexes):
        self.array, self.indexes = array, indexes
        self.bound = array.bound

    def text(self):
        return "%s[%s]" % (self.array.name, ", ".join(i.text() for i in self.indexes))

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
        self.constant, self.expression = constant, expression
        self.divisor_bound = abs(constant) - 1 if constant is not None else 14
        self.bound = abs(constant) if constant is not None else 14

    def text(self):
        if self.constant is not None:
            return str(self.constant)
        return "((%s mod 7) + 8)" % self.expression.text()

    def run(self, s):
        if self.constant is not None:
            return self.constant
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
        key = self.target.key(s) if isinstance(self.target, Elem) else self.target.name
        s.values[key] = self.value.run(s)


class IncDec:
    def __init__(self, word, target, amount):
        self.word, self.target, self.amount = word, target, amount

    def lines(self):
        extra = ", " + self.amount.text() if self.amount else ""
        return ["%s(%s%s)" % (self.word, self.target.text(), extra)]

    def run(self, s):
        s.step()
        key = self.target.key(s) if isinstance(self.target, Elem) else self.target.name
        amount = self.amount.run(s) if self.amount else 1
        s.values[key] = checked(s.values[key] + (amount if self.word == "inc" else -amount))


class Trace:
    def __init__(self, value, label=""):
        self.value, self.label = value, label

    def lines(self):
        shown = "IntToStr(%s)" % self.value.text()
        if self.label:
            shown = "'%s' + %s" % (self.label, shown)
        return ["trace(%s)" % shown]

    def run(self, s):
        s.step()
        v = self.value.run(s)
        s.trace(self.label + (("true" if v else "false") if isinstance(v, bool) else str(v)))


class TraceBool(Trace):
    def lines(self):
        shown = "BoolToStr(%s)" % self.value.text()
        if self.label:
            shown = "'%s' + %s" % (self.label, shown)
        return ["trace(%s)" % shown]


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
        return ["for %s := %s %s %s do" % (self.counter, self.start.text(),
                                           "downto" if self.down else "to", self.limit.text())
                ] + indent(block(self.body))

    def run(self, s):
        s.step()
        i, limit = self.start.run(s), self.limit.run(s)
        while (i >= limit) if self.down else (i <= limit):
            s.values[self.counter] = i
            for st in self.body:
                st.run(s)
            i += -1 if self.down else 1
        s.values.pop(self.counter, None)  # its value after the loop differs: never read


class While:
    def __init__(self, counter, passes, condition, body):
        self.counter, self.passes, self.condition, self.body = counter, passes, condition, body

    def lines(self):
        inner = self.body + [IncDec("inc", Var(self.counter, 0), None)]
        return ["%s := 0;" % self.counter,
                "while (%s < %d) and %s do" % (self.counter, self.passes, self.condition.text())
                ] + indent(block(inner))

    def run(self, s):
        s.step()
        s.values[self.counter] = 0
        while s.values[self.counter] < self.passes and self.condition.run(s):
            for st in self.body:
                st.run(s)
            s.values[self.counter] += 1


class Repeat:
    def __init__(self, counter, passes, condition, body):
        self.counter, self.passes, self.condition, self.body = counter, passes, condition, body

    def lines(self):
        out = ["%s := 0;" % self.counter, "repeat"]
        for st in self.body:
            lines = st.lines()
            lines[-1] += ";"
            out += indent(lines)
        out += indent(["inc(%s)" % self.counter])
        out.append("until (%s >= %d) or %s" % (self.counter, self.passes, self.condition.text()))
        return out

    def run(self, s):
        s.step()
        s.values[self.counter] = 0
        while True:
            for st in self.body:
                st.run(s)
            s.values[self.counter] += 1
            if s.values[self.counter] >= self.passes or self.condition.run(s):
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


class Generator:
    def __init__(self, seed, named_arrays=True):
        self.rng = random.Random(seed)
        self.seed = seed
        self.named_arrays = named_arrays

    # -- the parts of a program --

    def program(self):
        r = self.rng
        self.ints = [Var("v%d" % i, VALUE_BOUND * 2) for i in range(r.randint(2, 6))]
        self.bools = [Var("b%d" % i, 1) for i in range(r.randint(0, 3))]
        self.constants = [(Var("K%d" % i, 0), r.choice([r.randint(-20, 20), r.randint(1, 5000)]))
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
        self.depth = 0
        self.loop_counters = []  # (name, bound) of the enclosing loops
        self.budget = r.randint(15, 45)
        statements = self.initialisation()
        while self.budget > 0:
            statements.append(self.statement())
        statements += self.final_traces()
        return Program(self, statements)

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
                body = [For(counters[d].name, Lit(low), Lit(high), False, body)]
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
                body = [For(counters[d].name, Lit(low), Lit(high), False, body)]
            out += body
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
        # low + ((e MOD n) + n) MOD n lies within low..high for every e.
        inner = Binary("mod", Binary("+", Binary("mod", self.fit(e, INT_MAX // 2), Divisor(n)),
                                     Lit(n)), Divisor(n))
        return Binary("+", Lit(low), inner) if low else inner

    def leaf(self):
        r = self.rng
        choices = ["lit", "var", "var"]
        if self.constants:
            choices.append("const")
        if self.arrays:
            choices.append("elem")
        if self.const_arrays:
            choices.append("celem")
        if self.loop_counters:
            choices += ["counter", "counter"]
        if self.arrays:
            choices.append("bound")
        kind = r.choice(choices)
        if kind == "bound":
            # HIGH and LOW take only variables declared with an array type written out.
            plain = [a for a in self.arrays if not a.type_name]
            functions = ["length"] + (["high", "low"] if plain else [])
            function = r.choice(functions)
            return ArrayBound(function, r.choice(plain if function != "length" else self.arrays))
        if kind == "lit":
            return Lit(r.choice([r.randint(-10, 10), r.randint(0, 300), r.randint(-100000, 100000)]))
        if kind == "var":
            return r.choice(self.ints)
        if kind == "const":
            return r.choice(self.constants)[0]
        if kind == "counter":
            name, bound = r.choice(self.loop_counters)
            return Var(name, bound)
        return self.element(r.choice(self.arrays if kind == "elem" else self.const_arrays))

    def element(self, a):
        return Elem(a, [self.index(low, high) for low, high in a.ranges])

    def int_expr(self, depth):
        r = self.rng
        if depth <= 0 or r.random() < 0.25:
            return self.leaf()
        op = r.choice(["+", "+", "-", "-", "*", "*", "div", "mod", "and", "or", "xor",
                       "neg", "not", "shl", "shr", "abs"])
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
            target = r.choice(self.ints) if r.random() < 0.6 or not self.arrays \
                else self.element(r.choice(self.arrays))
            return Binary("shr", target, Lit(r.randint(2, 8)))
        left = self.int_expr(depth - 1)
        if op in ("div", "mod"):
            if r.random() < 0.7:
                c = r.choice([r.randint(1, 12), r.randint(1, 1000)]) * r.choice([1, 1, -1])
                divisor = Divisor(constant=c)
            else:
                divisor = Divisor(expression=self.fit(self.int_expr(depth - 1), INT_MAX // 2))
            return Binary(op, self.fit(left, INT_MAX), divisor)
        right = self.int_expr(depth - 1)
        if op == "*":
            return Binary(op, self.fit(left, 40000), self.fit(right, 40000))
        if op in ("+", "-"):
            return Binary(op, self.fit(left, INT_MAX // 2), self.fit(right, INT_MAX // 2))
        return Binary(op, self.fit(left, INT_MAX // 2), self.fit(right, INT_MAX // 2))

    def bool_expr(self, depth):
        r = self.rng
        kind = r.choice(["cmp", "cmp", "cmp", "lit", "var", "op", "op", "not", "eq"])
        if depth <= 0 and kind in ("op", "not", "eq"):
            kind = "cmp"
        if kind == "var" and not self.bools:
            kind = "cmp"
        if kind == "lit":
            return BoolLit(r.random() < 0.5)
        if kind == "var":
            return r.choice(self.bools)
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
        self.budget -= 1
        kinds = ["assign"] * 5 + ["incdec", "trace", "trace"]
        if self.bools:
            kinds.append("bool")
        if self.arrays:
            kinds += ["store", "store"]
        if self.depth < 3 and self.budget > 0:
            kinds += ["if", "if", "for", "for", "while", "repeat", "case"]
        kind = r.choice(kinds)
        if kind == "assign":
            return Assign(r.choice(self.ints), self.fit(self.int_expr(3), VALUE_BOUND))
        if kind == "store":
            return Assign(self.element(r.choice(self.arrays)),
                          self.fit(self.int_expr(3), VALUE_BOUND))
        if kind == "bool":
            return Assign(r.choice(self.bools), self.bool_expr(2))
        if kind == "incdec":
            target = r.choice(self.ints) if r.random() < 0.7 or not self.arrays \
                else self.element(r.choice(self.arrays))
            amount = None if r.random() < 0.4 else self.fit(self.int_expr(2), 1000)
            return IncDec(r.choice(["inc", "dec"]), target, amount)
        if kind == "trace":
            if self.bools and r.random() < 0.2:
                return TraceBool(self.bool_expr(2), r.choice(["", "b:"]))
            return Trace(self.fit(self.int_expr(3), INT_MAX), r.choice(["", "", "t="]))
        self.depth += 1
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
            counter = ("i%d" if kind == "for" else "w%d") % self.depth
            passes = r.randint(0, 5)
            if kind == "for":
                start = r.randint(-3, 3)
                down = r.random() < 0.35
                limit = start - passes + 1 if down else start + passes - 1
                start_e, limit_e = Lit(start), Lit(limit)
                self.loop_counters.append((counter, 8))
                body = self.body(3)
                self.loop_counters.pop()
                return For(counter, start_e, limit_e, down, body)
            self.loop_counters.append((counter, 6))
            condition = self.bool_expr(1)
            body = self.body(3)
            self.loop_counters.pop()
            return (While if kind == "while" else Repeat)(counter, max(passes, 1), condition, body)
        finally:
            self.depth -= 1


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


def generate(seed, named_arrays=True):
    """The program for seed (drawing again, deterministically, while a draw is rejected) and
    the lines it traces."""
    for attempt in range(1000):
        program = Generator(seed * 1000 + attempt, named_arrays).program()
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
    args = parser.parse_args()
    program, traces = generate(args.seed, not args.no_named_arrays)
    if args.expected:
        sys.stdout.write("".join(t + "\n" for t in traces))
    else:
        sys.stdout.write(program.fpc_text() if args.fpc else program.velkaro_text())


if __name__ == "__main__":
    main()
