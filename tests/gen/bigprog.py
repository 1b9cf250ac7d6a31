#!/usr/bin/env python3
"""Large generated programs for the benchmarks and the movie digest test.

  bigprog.py routines LINES [--lang pas|lua|c]   the same program in Pascal, Lua 5.4 or C
  bigprog.py classes MEMBERS                     one class of MEMBERS fields and MEMBERS methods,
                                                 and a class derived from it
  bigprog.py variables COUNT                     COUNT global variables, each assigned and read

"routines" is a program of global variables, procedures and functions of 20 to 40 lines with
parameters and locals (assignments, IF/ELSE, WHILE, calls of earlier routines) and a main block
that calls them; its Pascal text stops at about LINES lines. The three languages get the same
statements, so their compilers read the same program: the Lua and C twins are shorter, having no
begin lines. Output goes to standard output and is the same on every
run for the same arguments: the digest test depends on that, so a change here means running
`make digests` again.
"""

import argparse
import random
import sys


class Writer:
    """Emits statements in the syntax of one language; conditions come as (a, op, b) with C's
    operators."""

    def __init__(self, lang):
        self.lang = lang
        self.lines = []

    def line(self, depth, text):
        self.lines.append("  " * depth + text)

    def assign(self, depth, target, value):
        op = " := " if self.lang == "pas" else " = "
        end = "" if self.lang == "lua" else ";"
        self.line(depth, target + op + value + end)

    def call(self, depth, name, args):
        end = "" if self.lang == "lua" else ";"
        self.line(depth, "%s(%s)%s" % (name, ", ".join(args), end))

    def cond(self, condition):
        a, op, b = condition
        if self.lang == "pas":
            op = {"==": "=", "!=": "<>"}.get(op, op)
        elif self.lang == "lua":
            op = {"!=": "~="}.get(op, op)
        return "(%s %s %s)" % (a, op, b)

    def both(self, x, y):
        return "%s %s %s" % (self.cond(x), "&&" if self.lang == "c" else "and", self.cond(y))

    def begin_if(self, depth, condition):
        condition = self.cond(condition)
        if self.lang == "pas":
            self.line(depth, "if %s then" % condition)
            self.line(depth, "begin")
        elif self.lang == "lua":
            self.line(depth, "if %s then" % condition)
        else:
            self.line(depth, "if (%s) {" % condition)

    def else_(self, depth):
        if self.lang == "pas":
            self.line(depth, "end")
            self.line(depth, "else")
            self.line(depth, "begin")
        elif self.lang == "lua":
            self.line(depth, "else")
        else:
            self.line(depth, "} else {")

    def end_if(self, depth):
        self.line(depth, "end;" if self.lang == "pas" else "end" if self.lang == "lua" else "}")

    def begin_while(self, depth, first, second):
        condition = self.both(first, second)
        if self.lang == "pas":
            self.line(depth, "while %s do" % condition)
            self.line(depth, "begin")
        elif self.lang == "lua":
            self.line(depth, "while %s do" % condition)
        else:
            self.line(depth, "while (%s) {" % condition)

    end_while = end_if

    def globals_(self, names):
        if self.lang == "pas":
            self.line(0, "program Big;")
            self.line(0, "var")
            for i in range(0, len(names), 10):
                self.line(1, ", ".join(names[i:i + 10]) + ": Integer;")
        elif self.lang == "lua":
            for i in range(0, len(names), 10):
                group = names[i:i + 10]
                self.line(0, ", ".join(group) + " = " + ", ".join("0" for _ in group))
        else:
            self.line(0, "int printf(const char *format, ...);")
            for i in range(0, len(names), 10):
                self.line(0, "int " + ", ".join(names[i:i + 10]) + ";")

    def begin_routine(self, name, is_function, params, local_names):
        if self.lang == "pas":
            head = "function" if is_function else "procedure"
            plist = "(" + ", ".join(params) + ": Integer)"
            self.line(0, "%s %s%s%s;" % (head, name, plist, ": Integer" if is_function else ""))
            self.line(0, "var " + ", ".join(local_names) + ": Integer;")
            self.line(0, "begin")
        elif self.lang == "lua":
            self.line(0, "function %s(%s)" % (name, ", ".join(params)))
            self.line(1, "local " + ", ".join(local_names))
        else:
            self.line(0, "%s %s(%s) {" % ("int" if is_function else "void", name,
                                          ", ".join("int " + p for p in params)))
            self.line(1, "int " + ", ".join(local_names) + ";")

    def result(self, value):
        if self.lang == "pas":
            self.assign(1, "Result", value)
        else:
            self.line(1, "return %s%s" % (value, ";" if self.lang == "c" else ""))

    def end_routine(self):
        self.line(0, "end;" if self.lang == "pas" else "end" if self.lang == "lua" else "}")

    def begin_main(self):
        if self.lang == "pas":
            self.line(0, "begin")
        elif self.lang == "c":
            self.line(0, "int main(void) {")

    def end_main(self):
        if self.lang == "pas":
            self.call(1, "trace", ["IntToStr(g0)"])
            self.line(0, "end.")
        elif self.lang == "lua":
            self.call(0, "print", ["g0"])
        else:
            self.call(1, "printf", ['"%d\\n"', "g0"])
            self.line(0, "}")


class Twins:
    """Hands every statement to the Pascal writer and to the writer of the language asked for,
    so that the twins hold the same statements: the program's size is counted in Pascal lines,
    and the Lua and C twins have fewer lines (no begin)."""

    def __init__(self, lang):
        self.pascal = Writer("pas")
        self.writers = [self.pascal] + ([] if lang == "pas" else [Writer(lang)])

    def __len__(self):
        return len(self.pascal.lines)

    def __getattr__(self, method):
        def each(*args):
            for writer in self.writers:
                getattr(writer, method)(*args)
        return each

    def output(self):
        return self.writers[-1].lines


def routine_program(lines, lang, seed=12):
    rnd = random.Random(seed)
    w = Twins(lang)
    nglobals = max(20, lines // 100)
    globals_ = ["g%d" % i for i in range(nglobals)]
    w.globals_(globals_)

    routines = []  # (name, is_function, parameter count)
    budget = lines - lines // 10
    while len(w) < budget:
        index = len(routines)
        is_function = rnd.random() < 0.4
        name = ("F%d" if is_function else "P%d") % index
        params = ["a", "b", "c"][:rnd.randint(1, 3)]
        local_names = ["i", "t", "u", "v"][:rnd.randint(2, 4)]
        w.begin_routine(name, is_function, params, local_names)
        variables = params + local_names
        for v in local_names:
            w.assign(1, v, rnd.choice(params + ["%d" % rnd.randint(0, 9)]))
        target_lines = len(w) + rnd.randint(14, 32)

        def operand():
            r = rnd.random()
            if r < 0.45:
                return rnd.choice(variables)
            if r < 0.75:
                return rnd.choice(globals_)
            return str(rnd.randint(1, 99))

        def expression():
            e = operand()
            for _ in range(rnd.randint(0, 2)):
                e = "%s %s %s" % (e, rnd.choice("+-*"), operand())
            return e

        def call_args(count):
            return [operand() for _ in range(count)]

        def statement(depth):
            r = rnd.random()
            callee = rnd.choice(routines) if routines else None
            if r < 0.45 or depth > 2:
                target = rnd.choice(local_names + globals_[:nglobals // 2])
                if callee and callee[1] and rnd.random() < 0.25:
                    w.assign(depth, target, "%s(%s) + %s" %
                             (callee[0], ", ".join(call_args(callee[2])), operand()))
                else:
                    w.assign(depth, target, expression())
            elif r < 0.6 and callee and not callee[1]:
                w.call(depth, callee[0], call_args(callee[2]))
            elif r < 0.8:
                w.begin_if(depth, (operand(), rnd.choice(["<", ">", "==", "!="]), operand()))
                for _ in range(rnd.randint(1, 3)):
                    statement(depth + 1)
                if rnd.random() < 0.6:
                    w.else_(depth)
                    for _ in range(rnd.randint(1, 2)):
                        statement(depth + 1)
                w.end_if(depth)
            else:
                counter = rnd.choice(local_names)
                w.assign(depth, counter, "0")
                w.begin_while(depth, (counter, "<", str(rnd.randint(2, 9))),
                              (operand(), "!=", "12345"))
                for _ in range(rnd.randint(1, 2)):
                    statement(depth + 1)
                w.assign(depth + 1, counter, counter + " + 1")
                w.end_while(depth)

        while len(w) < target_lines:
            statement(1)
        if is_function:
            w.result(expression())
        w.end_routine()
        routines.append((name, is_function, len(params)))

    w.begin_main()
    for g in globals_:
        w.assign(1, g, str(rnd.randint(0, 50)))
    while len(w) < lines - 2:
        name, is_function, count = rnd.choice(routines)
        args = [rnd.choice(globals_) for _ in range(count)]
        if is_function:
            w.assign(1, rnd.choice(globals_), "%s(%s)" % (name, ", ".join(args)))
        else:
            w.call(1, name, args)
    w.end_main()
    return w.output()


def class_program(members):
    out = ["program BigClass;", "type", "  TBig = class"]
    out += ["    f%d: Integer;" % i for i in range(members)]
    out += ["    constructor Create;"]
    out += ["    procedure M%d(x: Integer);" % i for i in range(members)]
    out += ["    function Sum: Integer;", "  end;", "  TBigger = class(TBig)"]
    out += ["    h%d: Integer;" % i for i in range(members)]
    out += ["    procedure N%d;" % i for i in range(members)]
    out += ["  end;", "var", "  big: TBigger;", "  i: Integer;"]
    out += ["constructor TBig.Create;", "begin", "  f0 := 1;", "end;"]
    for i in range(members):
        out += ["procedure TBig.M%d(x: Integer);" % i, "begin",
                "  f%d := x + f%d;" % (i, (i * 7) % members)]
        if i > 0:
            out.append("  M%d(x - 1);" % (i // 2))
        out.append("end;")
    out += ["function TBig.Sum: Integer;", "begin", "  Result := 0;"]
    out += ["  Result := Result + f%d;" % i for i in range(0, members, 10)]
    out += ["end;"]
    for i in range(members):
        out += ["procedure TBigger.N%d;" % i, "begin",
                "  h%d := f%d + h%d;" % (i, (i * 3) % members, (i * 5) % members),
                "  M%d(h%d);" % ((i * 11) % members, i), "end;"]
    out += ["begin", "  big := TBigger.Create;"]
    out += ["  big.f%d := %d;" % (i, i) for i in range(members)]
    out += ["  big.N%d;" % i for i in range(0, members, 3)]
    out += ["  trace(IntToStr(big.Sum));", "end."]
    return out


def variables_program(count):
    out = ["program ManyVariables;", "var"]
    names = ["v%d" % i for i in range(count)]
    for i in range(0, count, 10):
        out.append("  " + ", ".join(names[i:i + 10]) + ": Integer;")
    out += ["  total: Integer;", "begin", "  total := 0;"]
    for i, name in enumerate(names):
        out.append("  %s := %d;" % (name, i % 97))
    for i in range(0, count, 2):
        out.append("  total := total + %s - %s;" % (names[i], names[(i * 31) % count]))
    out += ["  trace(IntToStr(total));", "end."]
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kind", choices=["routines", "classes", "variables"])
    parser.add_argument("size", type=int)
    parser.add_argument("--lang", choices=["pas", "lua", "c"], default="pas")
    args = parser.parse_args()
    if args.kind == "routines":
        lines = routine_program(args.size, args.lang)
    elif args.lang != "pas":
        parser.error("only the routines program exists in other languages")
    elif args.kind == "classes":
        lines = class_program(args.size)
    else:
        lines = variables_program(args.size)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
