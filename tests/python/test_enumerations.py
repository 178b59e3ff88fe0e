"""The enumerations: members in registration order, plain versus scoped comparisons, export into the module."""
import pickle

import pytest

import Zendrix_Orvanta_Py as zo

MEMBERS = {
    "EngineOperationMode": [("ACTIVE_STATIC_MONITORING", 0), ("ACTIVE_DYNAMIC_MONITORING", 1),
                            ("PASSIVE_DYNAMIC_MONITORING", 2), ("RECORD_DISSECTION", 3), ("MESSAGE_INJECTION", 4),
                            ("TYPE_INTROSPECTION", 5)],
    "ElementTypeKind": [("NONE", 0), ("BOOLEAN", 1), ("UINT_8", 2), ("INT_16", 3), ("UINT_16", 4), ("INT_32", 5),
                        ("UINT_32", 6), ("INT_64", 7), ("UINT_64", 8), ("FLOAT_32", 9), ("FLOAT_64", 10),
                        ("FLOAT_128", 11), ("CHAR_8", 12), ("CHAR_16", 13), ("ENUMERATION", 14), ("ALIAS", 15),
                        ("ARRAY", 16), ("SEQUENCE", 17), ("STRING", 18), ("WSTRING", 19), ("UNION", 20),
                        ("STRUCTURE", 21)],
    "LogSeverityLevel": [("trace", 0), ("debug", 1), ("info", 2), ("warning", 3), ("error", 4), ("fatal", 5)],
    "EngineListenerEventsOptions": [("NONE", 0), ("ON_USER_DATA_JSON", 1), ("ON_USER_DATA_MAP", 16),
                                    ("ON_USER_DATA_AVAILABLE_NOTIFICATION", 2), ("ON_DISCOVERY_DATA_JSON", 4),
                                    ("ON_DISCOVERY_DATA_MAP", 32), ("ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION", 8)],
    "BooleanFormat": [("STRING", 0), ("NUMERIC", 1)],
    "CharArrayFormat": [("BYTE", 1), ("STRING", 0)],
    "ByteArrayFormat": [("ELEMENT", 0), ("BUFFER", 1)],
    "EnumFormat": [("VALUE", 0), ("NAME", 1), ("VALUE_AND_NAME", 2)],
    "JsonFieldsOrderingFormat": [("TYPE_BASED_ORDERING", 0), ("STANDARDIZED_UNORDERED", 1)],
}
SHARED_NAMES = {"NONE": "EngineListenerEventsOptions", "STRING": "CharArrayFormat"}


@pytest.mark.parametrize("name", MEMBERS)
def test_members_in_registration_order_and_exported(name):
    enumeration = getattr(zo, name)
    assert [(n, int(m)) for n, m in enumeration.__members__.items()] == MEMBERS[name]
    for member_name, value in MEMBERS[name]:
        member = getattr(enumeration, member_name)
        assert member.value == value and member.name == member_name
        assert enumeration(value) == member
        assert enumeration(value=value) == member
        assert pickle.loads(pickle.dumps(member)) == member
        owner = SHARED_NAMES.get(member_name, name)
        assert getattr(zo, member_name) is getattr(getattr(zo, owner), member_name)


def test_shared_names_go_to_the_later_enumeration():
    assert zo.NONE is zo.EngineListenerEventsOptions.NONE
    assert zo.STRING is zo.CharArrayFormat.STRING and zo.STRING.value == 0
    assert zo.ElementTypeKind.STRING.value == 18


def test_plain_enumerations_behave_as_numbers():
    assert zo.ON_USER_DATA_JSON == 1
    assert zo.ON_USER_DATA_JSON | zo.ON_DISCOVERY_DATA_MAP == 33
    assert 4 | zo.ON_USER_DATA_JSON == 5
    assert zo.LogSeverityLevel.debug < zo.LogSeverityLevel.error
    assert zo.ON_USER_DATA_JSON != None  # noqa: E711


def test_scoped_enumerations_compare_only_with_their_own_kind():
    assert zo.RECORD_DISSECTION != 3
    assert zo.EngineOperationMode(3) == zo.RECORD_DISSECTION
    assert zo.BooleanFormat.STRING != zo.CharArrayFormat.STRING
    with pytest.raises(TypeError, match="Expected an enumeration of matching type!"):
        zo.BooleanFormat.STRING < zo.CharArrayFormat.STRING
    with pytest.raises(TypeError):
        zo.EnumFormat.NAME | zo.EnumFormat.VALUE
    with pytest.raises(TypeError):
        zo.EnumFormat("1")
