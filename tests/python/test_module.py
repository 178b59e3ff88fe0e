"""The module, its layout, the engine class's calls, overloads and the translation of engine failures."""
import importlib.util
import os
import pathlib
import subprocess
import sys
import sysconfig
import textwrap

import pytest

import Zendrix_Orvanta_Py as zo
from conftest import STATION_DIR, STATION_FILE, introspection_configuration


def test_module_doc_and_version():
    assert zo.__doc__ == "A Python binding of Zendrix.Orvanta"
    assert zo.Orvanta.Version() == "4.6.1.5"
    assert zo.Orvanta().Version() == "4.6.1.5"


def test_engine_library_is_found_one_level_above_the_module_without_library_path():
    assert "LD_LIBRARY_PATH" not in os.environ
    module = pathlib.Path(zo.__file__)
    libs = module.parent.parent / "Zendrix_Orvanta_Py.libs"
    assert any(p.name.startswith("libZendrix-Orvanta.so") for p in libs.iterdir())
    dynamic = subprocess.run(["readelf", "-d", str(module)], capture_output=True, text=True, check=True).stdout
    assert "Library runpath: [$ORIGIN/../Zendrix_Orvanta_Py.libs]" in dynamic
    assert "Shared library: [libZendrix-Orvanta.so." in dynamic


def test_topic_map_is_a_function_of_the_class_only():
    topics = zo.Orvanta.GetTopicNameToTypeNameMap(str(STATION_FILE))
    assert topics == {"Alerts": "weather::Alert", "Pairs": "weather::Pair", "Readings": "weather::Reading"}
    with pytest.raises(TypeError):
        zo.Orvanta().GetTopicNameToTypeNameMap(str(STATION_FILE))


def test_network_adapters_are_a_vector_of_str():
    adapters = zo.Orvanta.GetAvailableNetworkAdaptersList()
    assert isinstance(adapters, zo.VectorStr)
    assert all(isinstance(name, str) for name in adapters)


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda e: e.Run(), "Engine is not initialized"),
        (lambda e: e.GetNextDissectedSample(), "Engine is not initialized / running"),
        (lambda e: e.GetTypesBasicInfo(), "Engine is not initialized / running"),
        (lambda e: e.UnbindListener(),
         "Orvanta::UnbindListener Fatal Error: Cannot unbind listener if Engine is not initialized"),
        (lambda e: e.BindListener(None, 2),
         "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized"),
        (lambda e: e.GetDiscoveredWritersInfo(), "GetDiscoveredWritersInfo Engine is not initialized"),
        (lambda e: e.InjectMessage("ReadingWriter", "{}"),
         "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. "),
        (lambda e: e.IntrospectType("weather::Reading"),
         "Cannot IntrospectType in current operation mode. Change to TYPE_INTROSPECTION."),
    ],
)
def test_failures_of_an_engine_that_is_not_initialized_are_runtime_errors(call, error):
    with pytest.raises(RuntimeError) as raised:
        call(zo.Orvanta())
    assert str(raised.value) == error


def test_init_overloads_and_second_init():
    by_record = zo.Orvanta()
    by_record.Init(introspection_configuration())
    with pytest.raises(RuntimeError, match="^Orvanta Already Initialized$"):
        by_record.Init(introspection_configuration())
    by_record.Shutdown()

    by_file = zo.Orvanta()
    by_file.Init(str(STATION_DIR / "Zendrix_Orvanta_Config.xml"))  # the name defaults to the empty text
    assert len(by_file.GetWritersInfo()) == 2
    by_file.Shutdown()
    by_keyword = zo.Orvanta()
    by_keyword.Init(configurationFilePath=str(STATION_DIR / "Zendrix_Orvanta_Config.xml"), engineConfigurationName="x")
    by_keyword.Shutdown()
    with pytest.raises(TypeError):
        zo.Orvanta().Init(3)


def test_calls_after_shutdown_refuse():
    engine = zo.Orvanta()
    engine.Init(introspection_configuration())
    engine.Run()
    engine.Shutdown()
    engine.Shutdown()
    with pytest.raises(RuntimeError, match="^Engine is not initialized$"):
        engine.Run()
    with pytest.raises(RuntimeError, match="^Engine is not initialized / running$"):
        engine.GetNextDissectedSample()


def test_inject_message_overloads_choose_by_argument_type(engine):
    mode = "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. "
    with pytest.raises(RuntimeError) as json_text:
        engine.InjectMessage("ReadingWriter", "{bad")  # the JSON overload parses first
    assert str(json_text.value).startswith("Erroneous JSON string provided. Error:")
    with pytest.raises(RuntimeError, match=mode):
        engine.InjectMessage("ReadingWriter", "{}", blocking=False, validateUnusedFields=False)
    with pytest.raises(RuntimeError, match=mode):
        engine.InjectMessage(dataWriterName="ReadingWriter", sampleMap={"SampleData.valid": "1"})
    with pytest.raises(TypeError):
        engine.InjectMessage("ReadingWriter", json="{}")
    with pytest.raises(TypeError):
        engine.InjectMessage("ReadingWriter", {"SampleData.valid": 1})


def test_event_masks(engine):
    engine.BindListener(None, zo.ON_USER_DATA_JSON | zo.ON_DISCOVERY_DATA_MAP)
    engine.SetQueuedMessageKind(2**64 - 1)  # the low 32 bits count: JSON and map output are on
    engine.BindListener(None, 2**40)
    for mask in (-1, 2**64, 1.0, "1"):
        with pytest.raises(TypeError):
            engine.SetQueuedMessageKind(mask)
        with pytest.raises(TypeError):
            engine.BindListener(None, mask)
    with pytest.raises(TypeError):
        engine.BindListener(object(), 1)


def test_events_of_an_output_that_is_off_are_refused():
    engine = zo.Orvanta()
    engine.Init(introspection_configuration())
    with pytest.raises(RuntimeError) as raised:
        engine.BindListener(zo.EngineListener(), zo.ON_USER_DATA_JSON)
    assert str(raised.value) == ("Orvanta::BindListener Fatal Error: Cannot register to JSON based events without "
                                 "enabling the engine JSON output")
    engine.Shutdown()


def test_empty_sample_handles(engine):
    for handle in (engine.GetNextDissectedSample(), zo.DissectedSampleInterface()):
        assert handle.IsNull() is True
        assert handle.ToJson() == ""
        assert handle.ToMap() == {}
        assert handle.TypeName() == ""
        assert handle.BufferMaxSize() == 0
        assert handle.GetBuffer() is None


def test_recording_files_are_not_read_in_this_mode(engine):
    with pytest.raises(RuntimeError) as raised:
        engine.DissectRecordingFile(recordFilePath="capture.pcap")
    assert str(raised.value).startswith("PassiveEngine::DissectRecordingFile Error : ")


def test_add_writer_discovery_data_keywords(engine):
    with pytest.raises(RuntimeError, match="^AddWriterDiscoveryData not support in ACTIVE operation modes $"):
        engine.AddWriterDiscoveryData(writerGuid="0102", topicName="Readings", typeName="weather::Reading")


def test_factory_configuration_overloads(process_log):
    with pytest.raises(RuntimeError, match="^EngineFactory is already configured$"):
        zo.Orvanta.SetFactoryConfiguration(zo.FactoryConfiguration())
    with pytest.raises(RuntimeError):
        zo.Orvanta.SetFactoryConfiguration(str(STATION_DIR / "no-such-file.xml"))
    with pytest.raises(TypeError):
        zo.Orvanta.SetFactoryConfiguration(3)


def all_docstrings():
    """(qualified name, docstring) of the module's classes and of every function and property they define."""
    for class_name, cls in vars(zo).items():
        if not isinstance(cls, type):
            continue
        yield class_name, cls.__doc__
        for name, member in vars(cls).items():
            if isinstance(member, property):
                yield class_name + "." + name, member.fget.__doc__
            elif callable(member) and not name.startswith("__") or name == "__init__":
                yield class_name + "." + name, getattr(member, "__doc__", None)


def test_signatures_name_python_types_and_every_class_and_method_has_a_docstring():
    for name, doc in all_docstrings():
        assert doc, name
        assert "::" not in doc and "std" not in doc and "Owning" not in doc, (name, doc)
    assert "listener: Optional[EngineListener], events: SupportsIndex" in zo.Orvanta.BindListener.__doc__
    assert "-> Zendrix_Orvanta_Py.TypeInfo" in zo.Orvanta.IntrospectType.__doc__
    assert "-> Zendrix_Orvanta_Py.VectorStr" in zo.Orvanta.GetAvailableNetworkAdaptersList.__doc__
    assert "KeyboardInterrupt" in zo.Orvanta.DissectRecordingFile.__doc__
    # Every parameter has a name in help(), the positional ones too.
    assert zo.Orvanta.GetTopicNameToTypeNameMap.__doc__.startswith("GetTopicNameToTypeNameMap(participantFilePath: ")
    assert "dataWriterName: str, json: str, /, blocking: bool = True" in zo.Orvanta.InjectMessage.__doc__
    assert ", : " not in "".join(doc or "" for _, doc in all_docstrings())


def test_paths_may_be_path_like(tmp_path):
    assert zo.Orvanta.GetTopicNameToTypeNameMap(STATION_FILE) == zo.Orvanta.GetTopicNameToTypeNameMap(
        str(STATION_FILE))
    logger = zo.LoggerConfiguration()
    logger.path = tmp_path / "logs"
    assert logger.path == str(tmp_path / "logs")
    configuration = zo.EngineConfiguration()
    configuration.CSVOutputPath = pathlib.Path("out.csv")
    assert configuration.CSVOutputPath == "out.csv"
    configuration.ddsConfigurationFilesPath.append(STATION_FILE)
    configuration.ddsConfigurationFilesPath.append("b.xml")
    assert list(configuration.ddsConfigurationFilesPath) == [str(STATION_FILE), "b.xml"]
    engine = zo.Orvanta()
    with pytest.raises(RuntimeError, match="Error initializing Engine from XML configuration file " +
                       str(tmp_path / "missing.xml")):
        engine.Init(tmp_path / "missing.xml")
    with pytest.raises(TypeError):
        engine.Init(42)


def test_the_host_keeps_its_standard_output_before_the_log_is_configured(tmp_path):
    script = textwrap.dedent("""
        import Zendrix_Orvanta_Py as zo
        engine = zo.Orvanta()
        del engine
        try:
            zo.Orvanta.GetTopicNameToTypeNameMap("missing.xml")
        except RuntimeError:
            pass
        print("host data")
    """)
    done = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stdout) == (0, "host data\n")
    assert "[error] GetTopicNameToTypeNameMap directory / file missing.xml doesn't exist" in done.stderr
    assert "debug" not in done.stderr


def test_an_interpreter_that_cannot_load_the_module_is_told_which_one_can():
    stand_in = pathlib.Path(zo.__file__).with_name("Zendrix_Orvanta_Py.py")
    spec = importlib.util.spec_from_file_location("Zendrix_Orvanta_Py", stand_in)
    with pytest.raises(ImportError) as error:
        spec.loader.exec_module(importlib.util.module_from_spec(spec))
    version = "Python %d.%d" % sys.version_info[:2]
    assert str(error.value).startswith("Zendrix_Orvanta_Py is built for " + version)
    assert "cmake -DPython_EXECUTABLE=" + sys.executable in str(error.value)
    assert pathlib.Path(zo.__file__).name.endswith(".%s.so" % sysconfig.get_config_var("SOABI"))
    assert "module suffix .%s.so" % sysconfig.get_config_var("SOABI") in str(error.value)


def test_the_example_runs_from_any_directory(tmp_path):
    example = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "dissect_capture.py"
    done = subprocess.run([sys.executable, str(example)], cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["0", "1", "2", "3", "4", "5", "6 queued samples of ['KeyedSeq']"]
