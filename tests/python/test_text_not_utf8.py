"""Text that is not UTF-8 crosses into Python without failing: errors keep their message, file names added as bytes
read back as os.fsdecode gives them (and os.fsencode turns them back into the same bytes), and text of samples and of
captured names reads as the JSON output writes it, each byte that is not UTF-8 as U+FFFD."""
import os
import pathlib

import pytest

import Zendrix_Orvanta_Py as zo
import zendrix_sink_hook as hook
from conftest import STATION_FILE, introspection_configuration

MISSING = b"nothere\xe9"  # a file name in Latin-1, not valid UTF-8
TYPES = pathlib.Path(__file__).resolve().parents[2] / "examples" / "ddsperf" / "ddsperf_types.xml"


def dissect_missing_capture(folder):
    configuration = zo.EngineConfiguration()
    configuration.engineOperationMode = zo.RECORD_DISSECTION
    configuration.ddsConfigurationFilesPath.append(str(TYPES))
    configuration.enableJsonOutput = True
    engine = zo.Orvanta()
    engine.Init(configuration)
    engine.Run()
    try:
        engine.DissectRecordingFile(folder + MISSING + b".pcap")
    finally:
        engine.Shutdown()


def init_with_missing_type_file(folder):
    configuration = introspection_configuration()
    configuration.ddsConfigurationFilesPath.append(folder + MISSING + b".xml")
    zo.Orvanta().Init(configuration)


def init_with_missing_configuration_file(folder):
    zo.Orvanta().Init(folder + MISSING + b".xml")


def topic_map_of_missing_file(folder):
    zo.Orvanta.GetTopicNameToTypeNameMap(folder + MISSING + b".xml")


def factory_configuration_from_missing_file(folder):
    zo.Orvanta.FinalizeFactory()
    try:
        zo.Orvanta.SetFactoryConfiguration(folder + MISSING + b".xml")
    finally:
        factory = zo.FactoryConfiguration()
        factory.loggerConfiguration.path = folder
        zo.Orvanta.SetFactoryConfiguration(factory)


@pytest.mark.parametrize("operation", [dissect_missing_capture, init_with_missing_type_file,
                                       init_with_missing_configuration_file, topic_map_of_missing_file,
                                       factory_configuration_from_missing_file])
def test_errors_quoting_a_file_name_that_is_not_utf8_keep_their_message(operation, tmp_path):
    folder = os.fsencode(tmp_path) + b"/"
    with pytest.raises(RuntimeError) as raised:
        operation(folder)
    assert MISSING in os.fsencode(str(raised.value)), str(raised.value).encode("utf-8", "backslashreplace")
    # A good call afterwards.
    assert zo.Orvanta.GetTopicNameToTypeNameMap(STATION_FILE)


def test_file_names_added_as_bytes_read_back_as_os_fsdecode_gives_them(tmp_path):
    names = [b"caf\xe9.xml", b"plain.xml", b"\xff\xfe.xml"]
    configuration = zo.EngineConfiguration()
    configuration.ddsConfigurationFilesPath.extend(names)
    decoded = [os.fsdecode(name) for name in names]
    items = configuration.ddsConfigurationFilesPath
    assert list(items) == decoded
    assert [items[0], items[-1]] == [decoded[0], decoded[-1]]
    assert os.fsencode(repr(items)) == b"VectorStr[" + b", ".join(names) + b"]"
    assert [os.fsencode(item) for item in items] == names
    assert items.pop() == decoded[-1]
    assert decoded[0] in items  # what was read back names the same file

    configuration.CSVOutputPath = names[0]
    assert configuration.CSVOutputPath == decoded[0]
    logger = zo.LoggerConfiguration()
    logger.path = names[0]
    assert logger.path == decoded[0]


SAMPLE_TEXT = [
    ("char 0xE9", b"\xe9", "\ufffd"),
    ("Latin-1 string", b"\xe9t\xe9", "\ufffdt\ufffd"),
    ("UTF-8 string", "été".encode(), "été"),
    ("cut UTF-8 sequence", b"\xc3", "\ufffd"),
]


class MapRecorder(zo.EngineListener):
    def __init__(self):
        super().__init__()
        self.maps = []

    def OnUserDataMap(self, values):
        self.maps.append(values)

    def OnDiscoveryDataMap(self, values):
        self.maps.append(values)


@pytest.mark.parametrize("discovery", [False, True], ids=["user data", "discovery"])
@pytest.mark.parametrize("case, given, read", SAMPLE_TEXT, ids=[c[0] for c in SAMPLE_TEXT])
def test_sample_text_that_is_not_utf8_reaches_every_handler_as_replacement_characters(engine, case, given, read,
                                                                                       discovery):
    listener = MapRecorder()
    events = (zo.ON_DISCOVERY_DATA_MAP | zo.ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION if discovery else
              zo.ON_USER_DATA_MAP | zo.ON_USER_DATA_AVAILABLE_NOTIFICATION)
    engine.BindListener(listener, events)
    assert hook.deliver(engine, discovery, "weather::Reading", {"SampleData.text": given}, "t") == []
    assert hook.deliver(engine, discovery, "weather::Reading", {"SampleData.text": b"good"}, "t") == []
    assert listener.maps == [{"SampleData.text": read}, {"SampleData.text": "good"}]
    assert engine.GetNextDissectedSample().ToMap() == {"SampleData.text": read}
    assert engine.GetNextDissectedSample().ToMap() == {"SampleData.text": "good"}


def test_captured_names_that_are_not_utf8_read_as_replacement_characters():
    writer = zo.WriterInfo()
    writer.topicName = b"caf\xe9"
    writer.GUID = b"\xff"
    assert (writer.topicName, writer.GUID) == ("caf\ufffd", "\ufffd")
