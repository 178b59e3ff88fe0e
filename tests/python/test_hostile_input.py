"""Hostile injection input from Python: JSON nested far deeper than any type is refused with its reason, and the
engine answers the next call as before."""
import pytest

DEEP = 50000
TOO_DEEP = ("Erroneous JSON string provided. Error:the JSON text nests deeper than 256 levels below its top level, "
            "deeper than any type")
MODE = "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. "


@pytest.mark.parametrize(
    "json_text",
    [
        "[" * DEEP + "]" * DEEP,
        '{"SampleData":' + "[" * DEEP + "]" * DEEP + "}",
        '{"SampleData":{"m":' + '{"a":' * DEEP + "1" + "}" * DEEP + "}}",
    ],
    ids=["arrays", "arrays as the sample", "objects inside a member"],
)
def test_json_nested_far_too_deep_is_refused_and_the_engine_goes_on(engine, json_text):
    with pytest.raises(RuntimeError) as raised:
        engine.InjectMessage("ReadingWriter", json_text)
    assert str(raised.value) == TOO_DEEP
    with pytest.raises(RuntimeError, match=MODE):  # parsed, then refused for the mode as any good text
        engine.InjectMessage("ReadingWriter", "{}")


def test_flat_map_key_nested_far_too_deep_is_refused(engine):
    key = "SampleData" + ".a" * DEEP
    with pytest.raises(RuntimeError) as raised:
        engine.InjectMessage("ReadingWriter", {key: "1"})
    assert str(raised.value) == ("Orvanta::InjectMessage error converting map format: the key '" + key[:64] +
                                 "...' nests deeper than 256 levels below its top level, deeper than any type")
    with pytest.raises(RuntimeError, match=MODE):
        engine.InjectMessage("ReadingWriter", {"SampleData.valid": "1"})
