"""Every argument and list item that names a file takes str, bytes and os.PathLike, turned into bytes as
os.fsencode does, so that a file whose name is not valid UTF-8 is found; anything else is a TypeError that names the
item and the accepted types."""
import os
import pathlib
import shutil

import pytest

import Zendrix_Orvanta_Py as zo
from conftest import STATION_DIR

STATION_TOPICS = {"Alerts": "weather::Alert", "Pairs": "weather::Pair", "Readings": "weather::Reading"}


def topic_map(path, folder):
    assert zo.Orvanta.GetTopicNameToTypeNameMap(path) == STATION_TOPICS


def engine_loads_the_list(path, folder):
    configuration = zo.EngineConfiguration()
    configuration.engineOperationMode = zo.TYPE_INTROSPECTION
    configuration.ddsConfigurationFilesPath = zo.VectorStr([path])
    configuration.CSVOutputPath = folder  # Init checks that this folder exists
    engine = zo.Orvanta()
    engine.Init(configuration)
    engine.Run()
    assert "weather::Reading" in {info.fullName for info in engine.GetTypesBasicInfo()}
    engine.Shutdown()


def logger_path(path, folder):
    zo.LoggerConfiguration().path = folder


def extend(path, folder):
    items = zo.VectorStr()
    items.extend((path,))
    assert len(items) == 1 and path in items


def append(path, folder):
    items = zo.VectorStr(["x"])
    items.append(path)
    assert items.count(path) == 1 and items[0] == "x"


def insert(path, folder):
    items = zo.VectorStr(["x"])
    items.insert(0, path)
    assert items.count(path) == 1 and items[-1] == "x"


def item_assignment(path, folder):
    items = zo.VectorStr(["x", "y"])
    items[-1] = path
    assert items.count(path) == 1 and items[0] == "x"


def contains(path, folder):
    items = zo.VectorStr(["x"])
    assert path not in items
    items.extend([path])
    assert path in items


def count(path, folder):
    assert zo.VectorStr(["x"]).count(path) == 0


def remove(path, folder):
    items = zo.VectorStr(["x"])
    with pytest.raises(ValueError):
        items.remove(path)
    items.insert(0, path)
    items.remove(path)
    assert list(items) == ["x"]


OPERATIONS = [topic_map, engine_loads_the_list, logger_path, extend, append, insert, item_assignment, contains,
              count, remove]


@pytest.mark.parametrize("kind, make", [
    ("str", str),
    ("bytes", os.fsencode),
    ("Path", pathlib.Path),
    ("non-UTF-8 Path", pathlib.Path),
    ("wrong item", lambda path: 42),
])
def test_paths_are_str_bytes_or_path_like(kind, make, tmp_path):
    folder = tmp_path / (os.fsdecode(b"caf\xe9 \xff") if kind == "non-UTF-8 Path" else "plain")
    shutil.copytree(STATION_DIR, folder)
    path, given_folder = make(folder / "station.xml"), make(folder)
    for operation in OPERATIONS:
        if kind == "wrong item":
            with pytest.raises(TypeError) as error:
                operation(path, given_folder)
            assert "42" in str(error.value) and "str, bytes" in str(error.value), operation.__name__
        else:
            operation(path, given_folder)


def test_a_path_list_is_no_single_path():
    with pytest.raises(TypeError, match="iterable of str, bytes or os.PathLike items, not 'a.xml'"):
        zo.VectorStr("a.xml")
    with pytest.raises(TypeError, match=r"must be str, bytes or os.PathLike, not NoneType None"):
        zo.VectorStr().extend(["a.xml", None])
