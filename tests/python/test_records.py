"""Record classes: defaults, attribute conversions, which attributes write through and which copy."""
import pydoc

import pytest

import Zendrix_Orvanta_Py as zo


def test_engine_configuration_defaults():
    c = zo.EngineConfiguration()
    assert c.engineOperationMode == zo.EngineOperationMode.ACTIVE_DYNAMIC_MONITORING
    assert c.threadPoolSize == 1
    assert isinstance(c.ddsConfigurationFilesPath, zo.VectorStr) and len(c.ddsConfigurationFilesPath) == 0
    assert c.monitoredInterfaceName == "" and c.domainParticipantName == "" and c.CSVOutputPath == ""
    assert c.domainId == -1
    assert c.jsonFieldsOrderingFormat == zo.JsonFieldsOrderingFormat.TYPE_BASED_ORDERING
    assert c.booleanOutputFormat == zo.BooleanFormat.NUMERIC
    assert c.charArrayOutputFormat == zo.CharArrayFormat.BYTE
    assert c.byteArrayOutputFormat == zo.ByteArrayFormat.ELEMENT
    assert c.enumOutputFormat == zo.EnumFormat.VALUE
    for switch in ("enableJsonOutput", "enableMapOutput", "enableCSVOutput", "enableQuarnOutput",
                   "parseROS2Constants"):
        assert getattr(c, switch) is False


def test_logger_and_factory_defaults():
    logger = zo.LoggerConfiguration()
    assert (logger.verbosity, logger.maxFiles, logger.maxFileSize, logger.path) == (zo.info, 1, 2**64 - 1, "")
    assert isinstance(zo.FactoryConfiguration().loggerConfiguration, zo.LoggerConfiguration)


@pytest.mark.parametrize("record, attributes", [
    (zo.WriterInfo, ["entityName", "parentName", "entityFullName", "topicName", "typeName", "GUID"]),
    (zo.ReaderInfo, ["entityName", "parentName", "entityFullName", "topicName", "typeName", "GUID"]),
    (zo.Enumerator, ["name", "userComment"]),
    (zo.UnionMemberInfo, ["name", "contentTypeKindName", "userComment"]),
    (zo.TypeBasicInfo, ["name", "fullName"]),
    (zo.StructureElement, ["name", "fullName", "dataTypeName", "parentDataTypeName", "min", "max", "unit"]),
])
def test_text_attributes_start_empty_and_take_str_or_bytes(record, attributes):
    r = record()
    for attribute in attributes:
        assert getattr(r, attribute) == ""
        setattr(r, attribute, "wörd")
        assert getattr(r, attribute) == "wörd"
        setattr(r, attribute, b"raw")
        assert getattr(r, attribute) == "raw"
        setattr(r, attribute, bytearray(b"ba"))
        assert getattr(r, attribute) == "ba"
        with pytest.raises(TypeError):
            setattr(r, attribute, 1)


def test_text_that_is_not_utf8_reads_as_replacement_characters():
    w = zo.WriterInfo()
    w.GUID = b"\xff"
    assert w.GUID == "\ufffd"


@pytest.mark.parametrize("record, attribute, value", [
    (zo.LoggerConfiguration, "maxFiles", -1),
    (zo.LoggerConfiguration, "maxFileSize", 2**64),
    (zo.EngineConfiguration, "threadPoolSize", 1.5),
    (zo.EngineConfiguration, "threadPoolSize", "2"),
    (zo.EngineConfiguration, "domainId", 2**63),
    (zo.EngineConfiguration, "engineOperationMode", 3),
    (zo.EngineConfiguration, "booleanOutputFormat", zo.CharArrayFormat.STRING),
    (zo.EngineConfiguration, "enableJsonOutput", "yes"),
    (zo.Enumerator, "value", 2**31),
    (zo.LoggerConfiguration, "verbosity", 2),
    (zo.EngineConfiguration, "ddsConfigurationFilesPath", ["a.xml"]),
    (zo.Element, "nestedIds", "12"),
    (zo.Element, "nestedIds", [-1]),
])
def test_assignments_that_do_not_convert_are_refused_and_change_nothing(record, attribute, value):
    r = record()
    before = getattr(r, attribute)
    with pytest.raises(TypeError):
        setattr(r, attribute, value)
    assert getattr(r, attribute) == before


def test_assignments_that_convert():
    c = zo.EngineConfiguration()
    c.engineOperationMode = zo.EngineOperationMode(3)
    assert c.engineOperationMode == zo.RECORD_DISSECTION
    c.jsonFieldsOrderingFormat = zo.JsonFieldsOrderingFormat.STANDARDIZED_UNORDERED
    assert c.jsonFieldsOrderingFormat == zo.STANDARDIZED_UNORDERED
    c.enableMapOutput = 1
    assert c.enableMapOutput is True
    c.enableMapOutput = None
    assert c.enableMapOutput is False
    c.domainId = -(2**63)
    assert c.domainId == -(2**63)
    e = zo.Enumerator()
    e.value = 2**31 - 1
    assert e.value == 2**31 - 1
    logger = zo.LoggerConfiguration()
    logger.maxFileSize = 2**64 - 1
    logger.verbosity = zo.LogSeverityLevel.fatal
    assert logger.verbosity == zo.fatal


def test_vectors_of_text_and_nested_records_write_through():
    c = zo.EngineConfiguration()
    c.ddsConfigurationFilesPath.append("a.xml")
    assert list(c.ddsConfigurationFilesPath) == ["a.xml"]
    c.ddsConfigurationFilesPath = zo.VectorStr(["b.xml", "c.xml"])
    assert list(c.ddsConfigurationFilesPath) == ["b.xml", "c.xml"]

    f = zo.FactoryConfiguration()
    f.loggerConfiguration.verbosity = zo.LogSeverityLevel.debug
    assert f.loggerConfiguration.verbosity == zo.debug
    replacement = zo.LoggerConfiguration()
    replacement.maxFiles = 7
    f.loggerConfiguration = replacement
    replacement.maxFiles = 8  # the record took a copy
    assert f.loggerConfiguration.maxFiles == 7

    e = zo.Element()
    e.nestedName.append("outer")
    assert list(e.nestedName) == ["outer"]


def test_enumeration_attribute_follows_its_field():
    c = zo.EngineConfiguration()
    mode = c.engineOperationMode
    c.engineOperationMode = zo.MESSAGE_INJECTION
    assert mode == zo.MESSAGE_INJECTION  # it refers to the field of the record


def test_list_attributes_copy_on_read_and_replace_on_assignment():
    e = zo.Element()
    ids = e.nestedIds
    ids.append(4)
    assert e.nestedIds == []
    e.nestedIds = (1, 2)
    e.unionLabels = [-5, 7]
    assert (e.nestedIds, e.unionLabels) == ([1, 2], [-5, 7])

    case = zo.UnionMemberInfo()
    case.name, case.label, case.id, case.contentTypeKind = "a", -3, 2, zo.ElementTypeKind.FLOAT_32
    e.unionMembersInfo = [case]
    case.name = "changed"  # copied in
    read = e.unionMembersInfo[0]
    e.unionMembersInfo = []  # the item read before is a copy: it survives the replacement
    assert (read.name, read.label, read.id, read.contentTypeKind) == ("a", -3, 2, zo.ElementTypeKind.FLOAT_32)

    enum = zo.EnumElement()
    member = zo.Enumerator()
    member.name, member.value, member.isDefault = "CLEAR", 1, True
    enum.enumMembers = [member]
    first = enum.enumMembers[0]
    enum.enumMembers = []
    assert (first.name, first.value, first.isDefault) == ("CLEAR", 1, True)
    with pytest.raises(TypeError):
        enum.enumMembers = [zo.UnionMemberInfo()]


def test_inheritance_follows_the_engine_records():
    assert issubclass(zo.WriterInfo, zo.EndpointInfo) and issubclass(zo.ReaderInfo, zo.EndpointInfo)
    assert issubclass(zo.TypeInfo, zo.TypeBasicInfo)
    for element_class in (zo.StructureElement, zo.StringElement, zo.UnionElement, zo.EnumElement,
                          zo.CollectionElement):
        assert issubclass(element_class, zo.Element)
    collection = zo.CollectionElement()
    assert (collection.length, collection.contentTypeKind, collection.typeKind) == (
        0, zo.ElementTypeKind.NONE, zo.ElementTypeKind.NONE)


def test_vector_str_offers_the_list_protocol():
    v = zo.VectorStr(("a", "b", "c"))
    assert zo.VectorStr(v) == v and zo.VectorStr() == zo.VectorStr([]) and not zo.VectorStr()
    assert (len(v), v[-1], list(v[1:]), "b" in v, v.count("a")) == (3, "c", ["b", "c"], True, 1)
    v[0:2] = zo.VectorStr(["x", "y"])
    del v[-1]
    v.append("z")
    v.extend(["w"])
    v.insert(0, "first")
    assert v.pop() == "w" and v.pop(0) == "first"
    v.remove("y")
    assert list(v) == ["x", "z"] and v != zo.VectorStr(["x"])
    assert repr(v) == "VectorStr[x, z]"
    v.clear()
    assert len(v) == 0
    with pytest.raises(TypeError):
        v.append(1)


RECORD_CLASSES = [zo.Element, zo.StructureElement, zo.StringElement, zo.UnionElement, zo.EnumElement,
                  zo.CollectionElement, zo.TypeBasicInfo, zo.TypeInfo, zo.EngineConfiguration, zo.UnionMemberInfo,
                  zo.EndpointInfo, zo.WriterInfo, zo.ReaderInfo, zo.Enumerator, zo.FactoryConfiguration,
                  zo.LoggerConfiguration]


def stated_default(value):
    """How a field's docstring states the default value of a new record."""
    if isinstance(value, (zo.VectorStr, zo.LoggerConfiguration)):
        return "empty" if isinstance(value, zo.VectorStr) else "a new one"
    return getattr(value, "name", None) if hasattr(value, "__members__") else repr(value)


def test_every_field_of_the_records_says_its_type_and_default_in_one_line():
    fields = set()  # each field once, under the class that defines it
    for record in RECORD_CLASSES:
        for name in dir(record):
            attribute = getattr(record, name)
            if not isinstance(attribute, property):
                continue
            fields.add(next(owner.__name__ for owner in record.__mro__ if name in vars(owner)) + "." + name)
            doc = attribute.__doc__ or ""
            value = getattr(record(), name)
            where = record.__name__ + "." + name
            assert doc and "\n" not in doc.strip(), where
            assert doc.startswith(type(value).__name__), (where, doc)
            assert "default " + stated_default(value) in doc, (where, doc)
            assert help_text(record).count(doc) >= 1, where
    assert len(fields) == 75


def help_text(record):
    return pydoc.render_doc(record, renderer=pydoc.plaintext)


def test_the_event_masks_say_which_bits_queue_samples():
    for method in (zo.Orvanta.BindListener, zo.Orvanta.SetQueuedMessageKind):
        assert "AVAILABLE_NOTIFICATION" in method.__doc__ and "queue" in method.__doc__
    assert "need enableMapOutput" in zo.Orvanta.BindListener.__doc__
    assert "queues nothing" in zo.Orvanta.SetQueuedMessageKind.__doc__
