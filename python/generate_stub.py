"""Writes the type stub of the built module Zendrix_Orvanta_Py from its own signatures and docstrings.

Usage: generate_stub.py OUTPUT.pyi   (the module must be importable)
       generate_stub.py --check COMMITTED.pyi   (fails when the module no longer matches the committed stub)

Every function of the module carries its signature as the first line of its docstring, naming types as Python
sees them; enumerations carry their members. The stub says the same in Python's stub syntax.
"""
import difflib
import inspect
import re
import sys

import Zendrix_Orvanta_Py as module

MODULE = module.__name__
HEADER = '''"""{doc}"""
# Generated from the built module by python/generate_stub.py: do not edit.
import os
from typing import (Callable, ClassVar, Dict, Iterable, Iterator, List, Optional, Sequence, SupportsIndex, SupportsInt,
                    Union, overload)
'''
# Python objects that a binding takes or returns untyped, with the type they hold in this module.
UNTYPED = {"Iterator": "Iterator[str]", "Iterable": "Iterable[str]", "sequence": "Sequence[Optional[Element]]"}
COMPARISONS = ("__lt__", "__le__", "__gt__", "__ge__")
BIT_OPERATORS = ("__and__", "__or__", "__xor__", "__rand__", "__ror__", "__rxor__")
MAX_COLUMNS = 120


def type_text(text):
    text = text.strip().replace(MODULE + ".", "")
    return UNTYPED.get(text, text)


def split_parameters(text):
    """The parameters of a signature, split at the commas outside brackets."""
    parts, depth, current = [], 0, ""
    for char in text:
        depth += char in "[(" and 1 or char in "])" and -1 or 0
        if char == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += char
    if current.strip():
        parts.append(current.strip())
    return parts


def parse_signature(line):
    """(name, [(parameter name, type or None, has default)], result type) of one pybind11 signature line."""
    match = re.fullmatch(r"(\w*)\((.*)\) -> (.+)", line.strip())
    if not match:
        raise ValueError("not a signature: " + line)
    parameters = []
    for part in split_parameters(match.group(2)):
        if part in ("/", "*"):
            parameters.append((part, None, False))
            continue
        name, _, rest = part.partition(":")
        annotation, has_default = rest, False
        if "=" in rest:
            annotation, has_default = rest.split("=", 1)[0], True
        parameters.append((name.strip(), type_text(annotation) if annotation.strip() else None, has_default))
    return match.group(1), parameters, type_text(match.group(3))


def signatures(function):
    """Each overload of a bound function: (signature line, docstring)."""
    doc = function.__doc__ or ""
    lines = doc.splitlines()
    if len(lines) > 1 and lines[1] == "Overloaded function.":
        chunks = re.split(r"\n\d+\. ", "\n" + "\n".join(lines[3:]))
        result = []
        for chunk in chunks[1:]:
            head, _, rest = chunk.partition("\n")
            result.append((head, rest.strip()))
        return result
    head, _, rest = doc.partition("\n")
    return [(head, rest.strip())]


def parameter_list(parameters, owner, kind):
    texts = []
    for index, (name, annotation, has_default) in enumerate(parameters):
        if name in ("/", "*"):
            texts.append(name)
            continue
        if index == 0 and kind == "method":
            texts.append("self")
            continue
        if not name:
            # A parameter without keyword: every one before it is passed by position too.
            name = "arg%d" % (index - 1 if kind == "method" else index)
            texts.append("%s: %s" % (name, annotation))
            texts.append("/")
            continue
        if name in ("__eq__", "__ne__") or (owner in ("__eq__", "__ne__") and index == 1):
            annotation = "object"
        text = "%s: %s" % (name, annotation) if annotation else name
        texts.append(text + (" = ..." if has_default else ""))
    # A second "/" marker, or one after the first, would not parse.
    seen, result = False, []
    for text in texts:
        if text == "/":
            if seen:
                continue
            seen = True
        result.append(text)
    return ", ".join(result)


def function_lines(name, function, kind, indent):
    overloads = signatures(function)
    lines = []
    for head, doc in overloads:
        _, parameters, result = parse_signature(head)
        if kind == "method" and parameters and parameters[0][0] != "self":
            # A plain function stored on a class: callable on the class, while through an object the object would
            # become its first argument, which a type checker refuses when the function is a class variable.
            callable_type = "Callable[[%s], %s]" % (", ".join(annotation for _, annotation, _ in parameters), result)
            line = indent + "%s: ClassVar[%s]" % (name, callable_type)
            if len(line) > MAX_COLUMNS:
                line = indent + "%s: ClassVar[\n%s    %s\n%s]" % (name, indent, callable_type, indent)
            lines.append(line)
            if doc:
                lines.append(indent + '"""%s"""' % doc.splitlines()[0])
            continue
        if name in ("__eq__", "__ne__"):
            parameters = [parameters[0], ("other", "object", False)]
        if len(overloads) > 1:
            lines.append(indent + "@overload")
        if kind == "static":
            lines.append(indent + "@staticmethod")
        parameter_text = parameter_list(parameters, name, kind)
        signature = "def %s(%s) -> %s:" % (name, parameter_text, result)
        if len(indent + signature) > MAX_COLUMNS:
            inner = indent + "    "
            signature = "def %s(\n%s%s,\n%s) -> %s:" % (
                name, inner, (",\n" + inner).join(split_parameters(parameter_text)), indent, result)
        if len(overloads) == 1 and doc:
            lines.append(indent + signature)
            lines.append(indent + '    """%s"""' % doc.splitlines()[0])
        else:
            lines.append(indent + signature + " ...")
    return lines


def is_enumeration(cls):
    return hasattr(cls, "__members__") and isinstance(getattr(cls, "__members__"), dict)


def enumeration_lines(cls):
    name = cls.__name__
    lines = ["class %s:" % name, '    """%s"""' % cls.__doc__.splitlines()[0]]
    for member in cls.__members__:
        lines.append("    %s: ClassVar[%s]" % (member, name))
    lines.append("    __members__: ClassVar[Dict[str, %s]]" % name)
    lines.append("    def __init__(self, value: int) -> None: ...")
    lines.append("    def __eq__(self, other: object) -> bool: ...")
    lines.append("    def __ne__(self, other: object) -> bool: ...")
    lines.append("    def __hash__(self) -> int: ...")
    lines.append("    def __int__(self) -> int: ...")
    lines.append("    def __index__(self) -> int: ...")
    # Plain enumerations compare and combine with anything that converts to an int, their own members included.
    plain = "__or__" in vars(cls)
    for operator in COMPARISONS:
        lines.append("    def %s(self, other: %s) -> bool: ..." % (operator, "SupportsInt" if plain else name))
    if plain:
        for operator in BIT_OPERATORS:
            lines.append("    def %s(self, other: SupportsInt) -> int: ..." % operator)
        lines.append("    def __invert__(self) -> int: ...")
    lines.append("    @property")
    lines.append("    def name(self) -> str: ...")
    lines.append("    @property")
    lines.append("    def value(self) -> int: ...")
    return lines


def class_lines(cls):
    if is_enumeration(cls):
        return enumeration_lines(cls)
    bases = [base.__name__ for base in cls.__bases__ if base.__module__ == MODULE]
    lines = ["class %s%s:" % (cls.__name__, "(%s)" % ", ".join(bases) if bases else ""),
             '    """%s"""' % cls.__doc__.splitlines()[0]]
    for name, attribute in cls.__dict__.items():
        static = inspect.getattr_static(cls, name)
        if isinstance(static, property):
            _, getter, result = parse_signature(static.fget.__doc__.splitlines()[0])
            lines.append("    @property")
            if static.__doc__:
                lines.append("    def %s(self) -> %s:" % (name, result))
                lines.append('        """%s"""' % static.__doc__.splitlines()[0])
            else:
                lines.append("    def %s(self) -> %s: ..." % (name, result))
            if static.fset is not None:
                _, setter, _ = parse_signature(static.fset.__doc__.splitlines()[0])
                lines.append("    @%s.setter" % name)
                lines.append("    def %s(self, value: %s) -> None: ..." % (name, setter[1][1]))
        elif isinstance(static, staticmethod):
            lines.extend(function_lines(name, static.__func__, "static", "    "))
        elif callable(attribute) and getattr(attribute, "__doc__", None) and \
                (not name.startswith("__") or name in KEPT_DUNDERS):
            lines.extend(function_lines(name, attribute, "method", "    "))
    return lines


KEPT_DUNDERS = {"__init__", "__len__", "__bool__", "__iter__", "__getitem__", "__setitem__", "__delitem__",
                "__contains__", "__eq__", "__ne__", "__repr__"}


def stub():
    lines = [HEADER.format(doc=module.__doc__)]
    classes = [value for value in vars(module).values() if inspect.isclass(value)]
    for cls in classes:
        lines.extend(class_lines(cls))
        lines.append("")
    for name, value in vars(module).items():
        if not name.startswith("_") and not inspect.isclass(value) and type(value).__module__ == MODULE:
            lines.append("%s: %s" % (name, type(value).__name__))
    return "\n".join(lines) + "\n"


def main(arguments):
    text = stub()
    if arguments[0] == "--check":
        with open(arguments[1], encoding="utf-8") as committed:
            expected = committed.read()
        if expected != text:
            sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), text.splitlines(True),
                                                       arguments[1], "built module"))
            print("The stub differs from the built module: regenerate it with python/generate_stub.py.")
            return 1
        print("The stub matches the built module.")
        return 0
    with open(arguments[0], "w", encoding="utf-8") as output:
        output.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
