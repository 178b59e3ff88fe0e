"""The stub generator: how it reads the module's signatures, and that the stub it writes is valid Python."""
import ast
import os
import pathlib
import subprocess
import sys
import textwrap

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "python"))
import generate_stub  # noqa: E402  (beside the module's sources)


@pytest.mark.parametrize("line, parsed", [
    ("Run(self: Zendrix_Orvanta_Py.Orvanta) -> None", ("Run", [("self", "Orvanta", False)], "None")),
    ("IntrospectType(self: Zendrix_Orvanta_Py.Orvanta, typeName: str, /) -> Zendrix_Orvanta_Py.TypeInfo",
     ("IntrospectType", [("self", "Orvanta", False), ("typeName", "str", False), ("/", None, False)], "TypeInfo")),
    ("Init(self: Zendrix_Orvanta_Py.Orvanta, configurationFilePath: Union[str, os.PathLike[str]], "
     "engineConfigurationName: str = '') -> None",
     ("Init", [("self", "Orvanta", False), ("configurationFilePath", "Union[str, os.PathLike[str]]", False),
               ("engineConfigurationName", "str", True)], "None")),
    ("InjectMessage(self: Zendrix_Orvanta_Py.Orvanta, dataWriterName: str, : str, blocking: bool = True) -> None",
     ("InjectMessage", [("self", "Orvanta", False), ("dataWriterName", "str", False), ("", "str", False),
                        ("blocking", "bool", True)], "None")),
    ("__iter__(self: Zendrix_Orvanta_Py.VectorStr) -> Iterator",
     ("__iter__", [("self", "VectorStr", False)], "Iterator[str]")),
    ("(arg0: Zendrix_Orvanta_Py.TypeInfo, arg1: sequence) -> None",
     ("", [("arg0", "TypeInfo", False), ("arg1", "Sequence[Optional[Element]]", False)], "None")),
])
def test_signatures_are_read_with_python_names(line, parsed):
    assert generate_stub.parse_signature(line) == parsed


def test_a_parameter_without_keyword_makes_the_ones_before_it_positional_only():
    _, parameters, _ = generate_stub.parse_signature(
        "InjectMessage(self: Zendrix_Orvanta_Py.Orvanta, dataWriterName: str, : str, blocking: bool = True) -> None")
    assert generate_stub.parameter_list(parameters, "InjectMessage", "method") == (
        "self, dataWriterName: str, arg1: str, /, blocking: bool = ...")


def test_the_stub_is_valid_python_and_names_every_class_of_the_module():
    tree = ast.parse(generate_stub.stub())
    classes = {node.name for node in tree.body if isinstance(node, ast.ClassDef)}
    assert classes == {name for name, value in vars(generate_stub.module).items() if isinstance(value, type)}


def test_a_type_checker_refuses_what_the_module_refuses(tmp_path):
    pytest.importorskip("mypy")
    program = tmp_path / "program.py"
    program.write_text(textwrap.dedent("""\
        import pathlib
        import Zendrix_Orvanta_Py as zo
        mask: int = zo.ON_USER_DATA_JSON | zo.ON_USER_DATA_MAP | zo.ON_USER_DATA_AVAILABLE_NOTIFICATION
        topics: dict[str, str] = zo.Orvanta.GetTopicNameToTypeNameMap(pathlib.Path("a.xml"))
        paths = zo.VectorStr(["a.xml", b"b.xml", pathlib.Path("c.xml")])
        zo.Orvanta().GetTopicNameToTypeNameMap("a.xml")
        paths.insert(0, 3)
    """))
    package = pathlib.Path(generate_stub.module.__file__).parent
    done = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"),
                           str(program)], env=dict(os.environ, MYPYPATH=str(package)), capture_output=True, text=True)
    errors = [line for line in done.stdout.splitlines() if ": error:" in line]
    assert sorted({int(line.split(":")[1]) for line in errors}) == [6, 7], done.stdout
