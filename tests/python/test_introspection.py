"""Describing types from Python: the element class of each kind, element lifetime, the files' types and endpoints."""
import ctypes
import gc

import pytest

import Zendrix_Orvanta_Py as zo
from conftest import introspection_configuration

ELEMENT_CLASSES = [
    ("stationId", zo.Element, zo.ElementTypeKind.UINT_32),
    ("sky", zo.EnumElement, zo.ElementTypeKind.ENUMERATION),
    ("name", zo.StringElement, zo.ElementTypeKind.STRING),
    ("note", zo.StringElement, zo.ElementTypeKind.WSTRING),
    ("samples", zo.CollectionElement, zo.ElementTypeKind.ARRAY),
    ("history", zo.CollectionElement, zo.ElementTypeKind.SEQUENCE),
    ("sites[i]", zo.StructureElement, zo.ElementTypeKind.STRUCTURE),
    ("alert", zo.UnionElement, zo.ElementTypeKind.UNION),
    ("dewPoint", zo.Element, zo.ElementTypeKind.FLOAT_64),
]


def by_full_name(info):
    return {element.fullName: element for element in info.structure}


def test_elements_come_as_the_class_their_kind_names(engine):
    info = engine.IntrospectType("weather::Reading")
    assert isinstance(info, zo.TypeInfo) and isinstance(info, zo.TypeBasicInfo)
    assert (info.name, info.elementsCount) == ("weather::Reading", 25)
    assert info.byteSize == sum(e.memoryByteSize for e in info.structure)
    elements = by_full_name(info)
    for full_name, element_class, kind in ELEMENT_CLASSES:
        assert type(elements[full_name]) is element_class, full_name
        assert elements[full_name].typeKind == kind, full_name
    root = info.structure[0]
    assert type(root) is zo.StructureElement
    assert (root.dataTypeName, root.parentDataTypeName) == ("weather::Reading", "weather::Header")
    assert elements["stationId"].isKey is True
    assert (elements["name"].length, elements["note"].length) == (16, 4)
    assert (elements["history"].length, elements["history"].contentTypeKind) == (3, zo.ElementTypeKind.FLOAT_32)
    assert (elements["alert"].length, elements["alert"].dataTypeName) == (2, "weather::Alert")
    assert elements["alert.{_d=1/2}a"].unionLabels == [1, 2]
    sky = elements["sky"]
    assert [(m.name, m.value, m.isDefault) for m in sky.enumMembers] == [
        ("CLEAR", 1, True), ("CLOUDY", 3, False), ("OVERCAST", 5, False)]
    humidity = elements["humidity"]
    assert (humidity.min, humidity.max, humidity.defaultValue) == ("0", "100", "50")


def test_union_cases_of_a_discriminator(engine):
    cases = by_full_name(engine.IntrospectType("weather::Alert"))["discriminator"].unionMembersInfo
    assert [(c.id, c.label, c.name, c.contentTypeKind) for c in cases] == [
        (0, 1, "a", zo.ElementTypeKind.FLOAT_32), (0, 2, "a", zo.ElementTypeKind.FLOAT_32),
        (1, 3, "b", zo.ElementTypeKind.STRING)]


def test_reading_structure_twice_gives_the_same_objects_and_items_keep_the_record(engine):
    info = engine.IntrospectType("weather::Reading")
    first = info.structure
    assert all(a is b for a, b in zip(first, info.structure))
    sky = first[[e.fullName for e in first].index("sky")]
    del info, first
    gc.collect()
    assert sky.dataTypeName == "weather::Sky"  # the item keeps its record and its element alive


def test_changing_a_kind_does_not_change_the_class_an_element_is_read_as(engine):
    info = engine.IntrospectType("weather::Reading")
    index = [e.fullName for e in info.structure].index("dewPoint")
    info.structure[index].typeKind = zo.ElementTypeKind.STRUCTURE
    assert type(info.structure[index]) is zo.Element


def test_assigned_structure_is_copied_and_keeps_each_element_class():
    pretender = zo.Element()
    pretender.typeKind = zo.ElementTypeKind.STRUCTURE  # a plain Element that names another class
    pretender.name = "p"
    text = zo.StringElement()
    text.length = 9
    info = zo.TypeInfo()
    info.structure = [pretender, None, text]
    pretender.name = "changed"
    read = info.structure
    assert [type(e) for e in read] == [zo.Element, type(None), zo.StringElement]
    assert (read[0].name, read[2].length) == ("p", 9)
    info.structure = (zo.UnionElement(),)
    assert read[2].length == 9  # replaced elements live as long as the record
    for wrong in ("abc", b"abc", [1], 5):
        with pytest.raises(TypeError):
            info.structure = wrong


def allocated_bytes():
    class MallInfo2(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in
                    ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                     "keepcost")]
    libc = ctypes.CDLL("libc.so.6")
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


def test_elements_are_freed_with_their_type_info(engine):
    for _ in range(20):
        engine.IntrospectType("weather::Reading")
    gc.collect()
    start = allocated_bytes()
    held = [engine.IntrospectType("weather::Reading") for _ in range(200)]
    per_record = (allocated_bytes() - start) / len(held)
    del held
    gc.collect()
    start = allocated_bytes()
    for _ in range(200):
        engine.IntrospectType("weather::Reading").structure
    gc.collect()
    growth = allocated_bytes() - start
    if per_record == 0:
        pytest.skip("the allocator in use does not report to mallinfo2 (a sanitizer's, for instance)")
    assert growth < 10 * per_record, (growth, per_record)  # a leak would keep all 200 records' elements


def test_types_and_endpoints_of_the_loaded_files(engine):
    types = engine.GetTypesBasicInfo()
    assert [type(t) for t in types] == [zo.TypeBasicInfo] * len(types)
    assert ("Reading", "weather::Reading") in [(t.name, t.fullName) for t in types]
    writers = engine.GetWritersInfo()
    assert [type(w) for w in writers] == [zo.WriterInfo, zo.WriterInfo]
    assert [(w.entityName, w.parentName, w.entityFullName, w.topicName, w.typeName) for w in writers] == [
        ("AlertWriter", "Outbox", "Outbox::AlertWriter", "Alerts", "weather::Alert"),
        ("ReadingWriter", "Outbox", "Outbox::ReadingWriter", "Readings", "weather::Reading")]
    readers = engine.GetReadersInfo()
    assert [(type(r), r.entityFullName, r.typeName) for r in readers] == [
        (zo.ReaderInfo, "Inbox::PairReader", "weather::Pair")]
    writers[0].entityName = "changed"  # results are independent copies
    assert engine.GetWritersInfo()[0].entityName == "AlertWriter"


def test_introspection_needs_a_running_engine_and_a_known_type():
    engine = zo.Orvanta()
    engine.Init(introspection_configuration())
    with pytest.raises(RuntimeError, match="^Cannot IntrospectType Message if the engine in not running"):
        engine.IntrospectType("weather::Reading")
    engine.Run()
    with pytest.raises(RuntimeError):
        engine.IntrospectType("weather::Unknown")
    engine.Shutdown()
