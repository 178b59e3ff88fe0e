"""A Python binding of Zendrix.Orvanta"""
# Generated from the built module by python/generate_stub.py: do not edit.
import os
from typing import (Callable, ClassVar, Dict, Iterable, Iterator, List, Optional, Sequence, SupportsIndex, SupportsInt,
                    Union, overload)

class Orvanta:
    """An engine: observes, decodes or injects DDS data of types read from DDS-XML."""
    def __init__(self) -> None:
        """An engine object, not yet initialised."""
    def Run(self) -> None:
        """Starts the engine after Init."""
    @overload
    def Init(
        self,
        configurationFilePath: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]],
        engineConfigurationName: str = ...,
    ) -> None: ...
    @overload
    def Init(self, configuration: EngineConfiguration, /) -> None: ...
    def IntrospectType(self, typeName: str, /) -> TypeInfo:
        """IntrospectType"""
    GetTopicNameToTypeNameMap: ClassVar[
        Callable[[Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]], Dict[str, str]]
    ]
    """GetTopicNameToTypeNameMap"""
    def GetWritersInfo(self) -> List[WriterInfo]:
        """The data writers of the participant definition."""
    def GetReadersInfo(self) -> List[ReaderInfo]:
        """The data readers of the participant definition."""
    def GetTypesBasicInfo(self) -> List[TypeBasicInfo]:
        """The types that the engine's DDS-XML files define."""
    @overload
    @staticmethod
    def SetFactoryConfiguration(configuration: FactoryConfiguration, /) -> None: ...
    @overload
    @staticmethod
    def SetFactoryConfiguration(
        configurationFilePath: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]],
        /,
    ) -> None: ...
    @overload
    def InjectMessage(
        self,
        dataWriterName: str,
        json: str,
        /,
        blocking: bool = ...,
        validateUnusedFields: bool = ...,
    ) -> None: ...
    @overload
    def InjectMessage(
        self,
        dataWriterName: str,
        sampleMap: Dict[str, str],
        blocking: bool = ...,
        validateUnusedFields: bool = ...,
    ) -> None: ...
    def BindListener(self, listener: Optional[EngineListener], events: SupportsIndex, /) -> None:
        """Binds a listener (None: none) for the events of the mask, replacing the one bound before."""
    def UnbindListener(self) -> None:
        """Unbinds the listener; returns once none of its handlers runs."""
    def Shutdown(self) -> None:
        """Stops the engine; waits for running handlers and for an interrupted blocking dissection."""
    def DissectRecordingFile(
        self,
        recordFilePath: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]],
        blocking: bool = ...,
    ) -> None:
        """Dissects a pcap file; a blocking call returns once all its samples are delivered."""
    def SetQueuedMessageKind(self, events: SupportsIndex, /) -> None:
        """Unbinds the listener and queues samples for GetNextDissectedSample."""
    def GetNextDissectedSample(self) -> DissectedSampleInterface:
        """Takes the oldest queued sample; the handle IsNull when the queue is empty."""
    @staticmethod
    def FinalizeFactory() -> None:
        """Resets the process-wide settings."""
    @staticmethod
    def Version() -> str:
        """The library's version."""
    @staticmethod
    def GetAvailableNetworkAdaptersList() -> VectorStr:
        """The names of the network adapters that can be monitored."""
    def GetDiscoveredWritersInfo(self) -> List[WriterInfo]:
        """The data writers learnt from captured discovery or AddWriterDiscoveryData."""
    def AddWriterDiscoveryData(self, writerGuid: str, topicName: str, typeName: str) -> None:
        """Declares a data writer whose discovery was not captured."""

class Element:
    """One element of an introspected type."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def name(self) -> str:
        """str, default '': the member's name, without the names of the members that hold it."""
    @name.setter
    def name(self, value: str) -> None: ...
    @property
    def fullName(self) -> str:
        """str, default '': the element's path from the type's root, such as 'sites[i].a'."""
    @fullName.setter
    def fullName(self, value: str) -> None: ...
    @property
    def id(self) -> int:
        """int, default 0: the member's index in the structure, union or collection that holds it."""
    @id.setter
    def id(self, value: int) -> None: ...
    @property
    def isKey(self) -> bool:
        """bool, default False: True for a key member of a keyed type."""
    @isKey.setter
    def isKey(self, value: bool) -> None: ...
    @property
    def isMetadata(self) -> bool:
        """bool, default False: True for a structure, union or collection heading the elements below it (no value of its own)."""
    @isMetadata.setter
    def isMetadata(self, value: bool) -> None: ...
    @property
    def isOptional(self) -> bool:
        """bool, default False: True for an optional member."""
    @isOptional.setter
    def isOptional(self, value: bool) -> None: ...
    @property
    def level(self) -> int:
        """int, default 0: the nesting depth: 1 for the type itself, 2 for its members."""
    @level.setter
    def level(self, value: int) -> None: ...
    @property
    def memoryByteSize(self) -> int:
        """int, default 0: the size in bytes of the value in memory."""
    @memoryByteSize.setter
    def memoryByteSize(self, value: int) -> None: ...
    @property
    def nestedIds(self) -> List[int]:
        """list of int, default []: the ids on the element's path, outermost first, its own last (a copy)."""
    @nestedIds.setter
    def nestedIds(self, value: List[int]) -> None: ...
    @property
    def nestedName(self) -> VectorStr:
        """VectorStr, default empty: the names on the element's path, outermost first, such as ['sites', '[i]', 'a']."""
    @nestedName.setter
    def nestedName(self, value: VectorStr) -> None: ...
    @property
    def networkByteSize(self) -> int:
        """int, default 0: the size in bytes of the value on the wire (CDR)."""
    @networkByteSize.setter
    def networkByteSize(self, value: int) -> None: ...
    @property
    def sequenceNotation(self) -> str:
        """str, default '': the index notation of the array ('[0]') or sequence ('[i]') element it belongs to."""
    @sequenceNotation.setter
    def sequenceNotation(self, value: str) -> None: ...
    @property
    def typeKind(self) -> ElementTypeKind:
        """ElementTypeKind, default NONE: the element's kind, which decides its class in TypeInfo.structure."""
    @typeKind.setter
    def typeKind(self, value: ElementTypeKind) -> None: ...
    @property
    def typeKindName(self) -> str:
        """str, default '': the name of typeKind, such as 'UINT_32'."""
    @typeKindName.setter
    def typeKindName(self, value: str) -> None: ...
    @property
    def unionLabels(self) -> List[int]:
        """list of int, default []: the case labels that select this member of a union (a copy)."""
    @unionLabels.setter
    def unionLabels(self, value: List[int]) -> None: ...
    @property
    def userComment(self) -> str:
        """str, default '': the comment that the DDS-XML file gives the member."""
    @userComment.setter
    def userComment(self, value: str) -> None: ...
    @property
    def min(self) -> str:
        """str, default '': the member's minimum from the DDS-XML file; '' when none is given."""
    @min.setter
    def min(self, value: str) -> None: ...
    @property
    def max(self) -> str:
        """str, default '': the member's maximum from the DDS-XML file; '' when none is given."""
    @max.setter
    def max(self, value: str) -> None: ...
    @property
    def defaultValue(self) -> str:
        """str, default '': the member's default value from the DDS-XML file; '' when none is given."""
    @defaultValue.setter
    def defaultValue(self, value: str) -> None: ...
    @property
    def unit(self) -> str:
        """str, default '': the member's unit from the DDS-XML file; '' when none is given."""
    @unit.setter
    def unit(self, value: str) -> None: ...
    @property
    def unionMembersInfo(self) -> List[UnionMemberInfo]:
        """list of UnionMemberInfo, default []: the cases of a union element (copies)."""
    @unionMembersInfo.setter
    def unionMembersInfo(self, value: List[UnionMemberInfo]) -> None: ...

class StructureElement(Element):
    """An element of structure kind."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def dataTypeName(self) -> str:
        """str, default '': the name of the structure's type."""
    @dataTypeName.setter
    def dataTypeName(self, value: str) -> None: ...
    @property
    def parentDataTypeName(self) -> str:
        """str, default '': the name of the structure's base type; '' when it has none."""
    @parentDataTypeName.setter
    def parentDataTypeName(self, value: str) -> None: ...

class StringElement(Element):
    """An element of string or wide-string kind."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def length(self) -> int:
        """int, default 0: the string's bound."""
    @length.setter
    def length(self, value: int) -> None: ...

class UnionElement(Element):
    """An element of union kind."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def length(self) -> int:
        """int, default 0: the number of the union's cases."""
    @length.setter
    def length(self, value: int) -> None: ...
    @property
    def dataTypeName(self) -> str:
        """str, default '': the name of the union's type."""
    @dataTypeName.setter
    def dataTypeName(self, value: str) -> None: ...

class EnumElement(Element):
    """An element of enumeration kind."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def enumMembers(self) -> List[Enumerator]:
        """list of Enumerator, default []: the enumeration's values, ascending by value (copies)."""
    @enumMembers.setter
    def enumMembers(self, value: List[Enumerator]) -> None: ...
    @property
    def dataTypeName(self) -> str:
        """str, default '': the name of the enumeration's type."""
    @dataTypeName.setter
    def dataTypeName(self, value: str) -> None: ...

class CollectionElement(Element):
    """An element of array or sequence kind."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def length(self) -> int:
        """int, default 0: the element count of an array, the bound of a sequence."""
    @length.setter
    def length(self, value: int) -> None: ...
    @property
    def contentTypeKind(self) -> ElementTypeKind:
        """ElementTypeKind, default NONE: the kind of the collection's items."""
    @contentTypeKind.setter
    def contentTypeKind(self, value: ElementTypeKind) -> None: ...
    @property
    def contentTypeKindName(self) -> str:
        """str, default '': the name of the kind of the collection's items."""
    @contentTypeKindName.setter
    def contentTypeKindName(self, value: str) -> None: ...

class TypeBasicInfo:
    """The name of a type that the engine's DDS-XML files define."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def name(self) -> str:
        """str, default '': the type's name, without its modules."""
    @name.setter
    def name(self, value: str) -> None: ...
    @property
    def fullName(self) -> str:
        """str, default '': the type's name with its modules, joined by '::'."""
    @fullName.setter
    def fullName(self, value: str) -> None: ...
    @property
    def isNested(self) -> bool:
        """bool, default False: True for a type the DDS-XML file marks nested (nested or topLevel attribute)."""
    @isNested.setter
    def isNested(self, value: bool) -> None: ...

class TypeInfo(TypeBasicInfo):
    """A type with the flattened list of its elements."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def byteSize(self) -> int:
        """int, default 0: the sum of the elements' memoryByteSize."""
    @byteSize.setter
    def byteSize(self, value: int) -> None: ...
    @property
    def elementsCount(self) -> int:
        """int, default 0: the number of elements in structure that hold a value (isMetadata False)."""
    @elementsCount.setter
    def elementsCount(self, value: int) -> None: ...
    @property
    def structure(self) -> List[Optional[Element]]:
        """list of Element or None, default []: the type's elements in order, each as the class its typeKind names."""
    @structure.setter
    def structure(self, value: Sequence[Optional[Element]]) -> None: ...

class VectorStr:
    """A list of str; one read from a record changes that record."""
    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, items: Iterable[Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]]) -> None: ...
    def __len__(self) -> int:
        """The number of items."""
    def __bool__(self) -> bool:
        """True when the list has items."""
    def __iter__(self) -> Iterator[str]:
        """The items in order."""
    @overload
    def __getitem__(self, index: int) -> str: ...
    @overload
    def __getitem__(self, slice: slice) -> VectorStr: ...
    @overload
    def __setitem__(self, index: int, item: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> None: ...
    @overload
    def __setitem__(
        self,
        slice: slice,
        items: Iterable[Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]],
    ) -> None: ...
    @overload
    def __delitem__(self, index: int) -> None: ...
    @overload
    def __delitem__(self, slice: slice) -> None: ...
    def __contains__(self, item: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> bool:
        """True when the list holds the item."""
    def __eq__(self, other: object) -> bool:
        """True when both lists hold the same items in the same order."""
    def __ne__(self, other: object) -> bool:
        """True when the lists differ."""
    def __repr__(self) -> str:
        """The items, without quotes."""
    def append(self, item: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> None:
        """Adds an item to the end."""
    def extend(self, items: Iterable[Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]]) -> None:
        """Adds the items to the end."""
    def insert(self, index: int, item: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> None:
        """Inserts an item before the index."""
    def pop(self, index: int = ...) -> str:
        """Removes and returns the item at the index, the last one by default."""
    def clear(self) -> None:
        """Removes every item."""
    def count(self, item: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> int:
        """How many items equal the item."""
    def remove(self, item: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> None:
        """Removes the first item that equals the item; ValueError when there is none."""

class EngineConfiguration:
    """The settings of one engine, given to Init."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def engineOperationMode(self) -> EngineOperationMode:
        """EngineOperationMode, default ACTIVE_DYNAMIC_MONITORING: what the engine does."""
    @engineOperationMode.setter
    def engineOperationMode(self, value: EngineOperationMode) -> None: ...
    @property
    def threadPoolSize(self) -> int:
        """int, default 1: the engine's worker threads, from 1 to 1024."""
    @threadPoolSize.setter
    def threadPoolSize(self, value: int) -> None: ...
    @property
    def ddsConfigurationFilesPath(self) -> VectorStr:
        """VectorStr of paths, default empty: the DDS-XML files and folders (every file below) to load; empty loads the current directory."""
    @ddsConfigurationFilesPath.setter
    def ddsConfigurationFilesPath(self, value: VectorStr) -> None: ...
    @property
    def monitoredInterfaceName(self) -> str:
        """str, default '': the network adapter to capture; PASSIVE_DYNAMIC_MONITORING needs one of GetAvailableNetworkAdaptersList()."""
    @monitoredInterfaceName.setter
    def monitoredInterfaceName(self, value: str) -> None: ...
    @property
    def domainId(self) -> int:
        """int, default -1: the DDS domain of the active modes, 0 to 255; -1 takes the participant definition's."""
    @domainId.setter
    def domainId(self, value: int) -> None: ...
    @property
    def domainParticipantName(self) -> str:
        """str, default '': the participant definition of the active modes; '' takes the first one defined."""
    @domainParticipantName.setter
    def domainParticipantName(self, value: str) -> None: ...
    @property
    def enableJsonOutput(self) -> bool:
        """bool, default False: samples carry JSON text; the monitoring modes need it or enableMapOutput."""
    @enableJsonOutput.setter
    def enableJsonOutput(self, value: bool) -> None: ...
    @property
    def jsonFieldsOrderingFormat(self) -> JsonFieldsOrderingFormat:
        """JsonFieldsOrderingFormat, default TYPE_BASED_ORDERING: the order of the members of JSON objects."""
    @jsonFieldsOrderingFormat.setter
    def jsonFieldsOrderingFormat(self, value: JsonFieldsOrderingFormat) -> None: ...
    @property
    def enableMapOutput(self) -> bool:
        """bool, default False: samples carry a flat map; the map events and ToMap need it."""
    @enableMapOutput.setter
    def enableMapOutput(self, value: bool) -> None: ...
    @property
    def enableCSVOutput(self) -> bool:
        """bool, default False: CSV rows, which Init refuses (types may be unbounded); keep False."""
    @enableCSVOutput.setter
    def enableCSVOutput(self, value: bool) -> None: ...
    @property
    def CSVOutputPath(self) -> str:
        """str (a path), default '': the folder of CSV output; '' is the current directory, which Init checks exists."""
    @CSVOutputPath.setter
    def CSVOutputPath(self, value: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> None: ...
    @property
    def enableQuarnOutput(self) -> bool:
        """bool, default False: the fixed-layout buffer, which Init refuses (types may be unbounded); keep False."""
    @enableQuarnOutput.setter
    def enableQuarnOutput(self, value: bool) -> None: ...
    @property
    def booleanOutputFormat(self) -> BooleanFormat:
        """BooleanFormat, default NUMERIC: booleans written as numbers (NUMERIC) or as text (STRING)."""
    @booleanOutputFormat.setter
    def booleanOutputFormat(self, value: BooleanFormat) -> None: ...
    @property
    def charArrayOutputFormat(self) -> CharArrayFormat:
        """CharArrayFormat, default BYTE: arrays of char as one item per char, or as one string (STRING)."""
    @charArrayOutputFormat.setter
    def charArrayOutputFormat(self, value: CharArrayFormat) -> None: ...
    @property
    def byteArrayOutputFormat(self) -> ByteArrayFormat:
        """ByteArrayFormat, default ELEMENT: arrays of octets as one item per octet, or as one buffer (BUFFER)."""
    @byteArrayOutputFormat.setter
    def byteArrayOutputFormat(self, value: ByteArrayFormat) -> None: ...
    @property
    def enumOutputFormat(self) -> EnumFormat:
        """EnumFormat, default VALUE: enumeration values written as number, name, or both."""
    @enumOutputFormat.setter
    def enumOutputFormat(self, value: EnumFormat) -> None: ...
    @property
    def parseROS2Constants(self) -> bool:
        """bool, default False: list a ROS 2 type's constants (module <Type>Constants) in the userComment of its byte members."""
    @parseROS2Constants.setter
    def parseROS2Constants(self, value: bool) -> None: ...

class EngineOperationMode:
    """What an engine does: its operation mode."""
    ACTIVE_STATIC_MONITORING: ClassVar[EngineOperationMode]
    ACTIVE_DYNAMIC_MONITORING: ClassVar[EngineOperationMode]
    PASSIVE_DYNAMIC_MONITORING: ClassVar[EngineOperationMode]
    RECORD_DISSECTION: ClassVar[EngineOperationMode]
    MESSAGE_INJECTION: ClassVar[EngineOperationMode]
    TYPE_INTROSPECTION: ClassVar[EngineOperationMode]
    __members__: ClassVar[Dict[str, EngineOperationMode]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: EngineOperationMode) -> bool: ...
    def __le__(self, other: EngineOperationMode) -> bool: ...
    def __gt__(self, other: EngineOperationMode) -> bool: ...
    def __ge__(self, other: EngineOperationMode) -> bool: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class UnionMemberInfo:
    """One case of a union element."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def name(self) -> str:
        """str, default '': the case's member name."""
    @name.setter
    def name(self, value: str) -> None: ...
    @property
    def label(self) -> int:
        """int, default 0: the discriminator value that selects the case."""
    @label.setter
    def label(self, value: int) -> None: ...
    @property
    def id(self) -> int:
        """int, default 0: the member id of the case."""
    @id.setter
    def id(self, value: int) -> None: ...
    @property
    def contentTypeKind(self) -> ElementTypeKind:
        """ElementTypeKind, default NONE: the kind of the case's member."""
    @contentTypeKind.setter
    def contentTypeKind(self, value: ElementTypeKind) -> None: ...
    @property
    def contentTypeKindName(self) -> str:
        """str, default '': the name of the kind of the case's member."""
    @contentTypeKindName.setter
    def contentTypeKindName(self, value: str) -> None: ...
    @property
    def userComment(self) -> str:
        """str, default '': the comment that the DDS-XML file gives the case."""
    @userComment.setter
    def userComment(self, value: str) -> None: ...

class ElementTypeKind:
    """The kind of an element of an introspected type."""
    NONE: ClassVar[ElementTypeKind]
    BOOLEAN: ClassVar[ElementTypeKind]
    UINT_8: ClassVar[ElementTypeKind]
    INT_16: ClassVar[ElementTypeKind]
    UINT_16: ClassVar[ElementTypeKind]
    INT_32: ClassVar[ElementTypeKind]
    UINT_32: ClassVar[ElementTypeKind]
    INT_64: ClassVar[ElementTypeKind]
    UINT_64: ClassVar[ElementTypeKind]
    FLOAT_32: ClassVar[ElementTypeKind]
    FLOAT_64: ClassVar[ElementTypeKind]
    FLOAT_128: ClassVar[ElementTypeKind]
    CHAR_8: ClassVar[ElementTypeKind]
    CHAR_16: ClassVar[ElementTypeKind]
    ENUMERATION: ClassVar[ElementTypeKind]
    ALIAS: ClassVar[ElementTypeKind]
    ARRAY: ClassVar[ElementTypeKind]
    SEQUENCE: ClassVar[ElementTypeKind]
    STRING: ClassVar[ElementTypeKind]
    WSTRING: ClassVar[ElementTypeKind]
    UNION: ClassVar[ElementTypeKind]
    STRUCTURE: ClassVar[ElementTypeKind]
    __members__: ClassVar[Dict[str, ElementTypeKind]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: ElementTypeKind) -> bool: ...
    def __le__(self, other: ElementTypeKind) -> bool: ...
    def __gt__(self, other: ElementTypeKind) -> bool: ...
    def __ge__(self, other: ElementTypeKind) -> bool: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class EndpointInfo:
    """A data reader or data writer and its topic."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def entityName(self) -> str:
        """str, default '': the data writer's or data reader's name (empty for a writer Fast DDS discovered)."""
    @entityName.setter
    def entityName(self, value: str) -> None: ...
    @property
    def parentName(self) -> str:
        """str, default '': the name of the publisher or subscriber that holds it."""
    @parentName.setter
    def parentName(self, value: str) -> None: ...
    @property
    def entityFullName(self) -> str:
        """str, default '': parentName, '::' and entityName."""
    @entityFullName.setter
    def entityFullName(self, value: str) -> None: ...
    @property
    def topicName(self) -> str:
        """str, default '': the topic it writes or reads."""
    @topicName.setter
    def topicName(self, value: str) -> None: ...
    @property
    def typeName(self) -> str:
        """str, default '': the name of the topic's type."""
    @typeName.setter
    def typeName(self, value: str) -> None: ...
    @property
    def GUID(self) -> str:
        """str, default '': the endpoint's RTPS GUID as text, where it is known."""
    @GUID.setter
    def GUID(self, value: str) -> None: ...

class WriterInfo(EndpointInfo):
    """A data writer, configured or discovered."""
    def __init__(self) -> None:
        """An empty record."""

class ReaderInfo(EndpointInfo):
    """A configured data reader."""
    def __init__(self) -> None:
        """An empty record."""

class Enumerator:
    """One value of an enumeration element."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def value(self) -> int:
        """int, default 0: the enumerator's number, a signed 32-bit value."""
    @value.setter
    def value(self, value: int) -> None: ...
    @property
    def name(self) -> str:
        """str, default '': the enumerator's name."""
    @name.setter
    def name(self, value: str) -> None: ...
    @property
    def userComment(self) -> str:
        """str, default '': the comment that the DDS-XML file gives the enumerator."""
    @userComment.setter
    def userComment(self, value: str) -> None: ...
    @property
    def isDefault(self) -> bool:
        """bool, default False: True for the enumeration's default value."""
    @isDefault.setter
    def isDefault(self, value: bool) -> None: ...

class FactoryConfiguration:
    """The process-wide settings, given to SetFactoryConfiguration."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def loggerConfiguration(self) -> LoggerConfiguration:
        """LoggerConfiguration, default a new one: the process log; changes through it change this record."""
    @loggerConfiguration.setter
    def loggerConfiguration(self, value: LoggerConfiguration) -> None: ...

class LoggerConfiguration:
    """Where and how much the process logs."""
    def __init__(self) -> None:
        """A record with the engine's default values."""
    @property
    def verbosity(self) -> LogSeverityLevel:
        """LogSeverityLevel, default info: the lowest severity written to the log files."""
    @verbosity.setter
    def verbosity(self, value: LogSeverityLevel) -> None: ...
    @property
    def maxFiles(self) -> int:
        """int, default 1: how many log files the log folder keeps; older ones are deleted."""
    @maxFiles.setter
    def maxFiles(self, value: int) -> None: ...
    @property
    def maxFileSize(self) -> int:
        """int, default 18446744073709551615 (no limit): the size in bytes at which a log file is rotated."""
    @maxFileSize.setter
    def maxFileSize(self, value: int) -> None: ...
    @property
    def path(self) -> str:
        """str (a path), default '': the folder of the log files, which must exist; '' is the current directory."""
    @path.setter
    def path(self, value: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]) -> None: ...

class LogSeverityLevel:
    """The severity of a log record."""
    trace: ClassVar[LogSeverityLevel]
    debug: ClassVar[LogSeverityLevel]
    info: ClassVar[LogSeverityLevel]
    warning: ClassVar[LogSeverityLevel]
    error: ClassVar[LogSeverityLevel]
    fatal: ClassVar[LogSeverityLevel]
    __members__: ClassVar[Dict[str, LogSeverityLevel]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: SupportsInt) -> bool: ...
    def __le__(self, other: SupportsInt) -> bool: ...
    def __gt__(self, other: SupportsInt) -> bool: ...
    def __ge__(self, other: SupportsInt) -> bool: ...
    def __and__(self, other: SupportsInt) -> int: ...
    def __or__(self, other: SupportsInt) -> int: ...
    def __xor__(self, other: SupportsInt) -> int: ...
    def __rand__(self, other: SupportsInt) -> int: ...
    def __ror__(self, other: SupportsInt) -> int: ...
    def __rxor__(self, other: SupportsInt) -> int: ...
    def __invert__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class EngineListener:
    """Receives samples on the engine's threads: subclass it and override some handlers."""
    def __init__(self) -> None:
        """A listener; the handlers that a subclass does not override do nothing."""
    def OnUserDataJson(self, json: str, /) -> None:
        """One user-data sample as JSON text."""
    def OnUserDataMap(self, sampleMap: Dict[str, str], /) -> None:
        """One user-data sample as a flat map."""
    def OnUserDataAvailableNotification(self) -> None:
        """A user-data sample was queued for GetNextDissectedSample."""
    def OnDiscoveryDataJson(self, json: str, /) -> None:
        """One discovery sample as JSON text."""
    def OnDiscoveryDataMap(self, sampleMap: Dict[str, str], /) -> None:
        """One discovery sample as a flat map."""
    def OnDiscoveryDataAvailableNotification(self) -> None:
        """A discovery sample was queued for GetNextDissectedSample."""

class EngineListenerEventsOptions:
    """The events of a listener mask; combine them with |."""
    NONE: ClassVar[EngineListenerEventsOptions]
    ON_USER_DATA_JSON: ClassVar[EngineListenerEventsOptions]
    ON_USER_DATA_MAP: ClassVar[EngineListenerEventsOptions]
    ON_USER_DATA_AVAILABLE_NOTIFICATION: ClassVar[EngineListenerEventsOptions]
    ON_DISCOVERY_DATA_JSON: ClassVar[EngineListenerEventsOptions]
    ON_DISCOVERY_DATA_MAP: ClassVar[EngineListenerEventsOptions]
    ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION: ClassVar[EngineListenerEventsOptions]
    __members__: ClassVar[Dict[str, EngineListenerEventsOptions]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: SupportsInt) -> bool: ...
    def __le__(self, other: SupportsInt) -> bool: ...
    def __gt__(self, other: SupportsInt) -> bool: ...
    def __ge__(self, other: SupportsInt) -> bool: ...
    def __and__(self, other: SupportsInt) -> int: ...
    def __or__(self, other: SupportsInt) -> int: ...
    def __xor__(self, other: SupportsInt) -> int: ...
    def __rand__(self, other: SupportsInt) -> int: ...
    def __ror__(self, other: SupportsInt) -> int: ...
    def __rxor__(self, other: SupportsInt) -> int: ...
    def __invert__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class DissectedSampleInterface:
    """One dissected sample taken from the queue."""
    def __init__(self) -> None:
        """A handle that holds no sample."""
    def IsNull(self) -> bool:
        """True when the handle holds no sample."""
    def BufferMaxSize(self) -> int:
        """Size in bytes of the fixed-layout buffer of the sample's type; 0 without a sample."""
    def GetBuffer(self) -> Optional[bytes]:
        """The fixed-layout buffer: None, since that output is never enabled."""
    def TypeName(self) -> str:
        """The name of the sample's data type."""
    def ToJson(self) -> str:
        """The sample as compact JSON text."""
    def ToMap(self) -> Dict[str, str]:
        """The sample's flat key/value map; bytes of a value that are not UTF-8 read as U+FFFD."""

class BooleanFormat:
    """How booleans are written."""
    STRING: ClassVar[BooleanFormat]
    NUMERIC: ClassVar[BooleanFormat]
    __members__: ClassVar[Dict[str, BooleanFormat]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: BooleanFormat) -> bool: ...
    def __le__(self, other: BooleanFormat) -> bool: ...
    def __gt__(self, other: BooleanFormat) -> bool: ...
    def __ge__(self, other: BooleanFormat) -> bool: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class CharArrayFormat:
    """How arrays of characters are written."""
    BYTE: ClassVar[CharArrayFormat]
    STRING: ClassVar[CharArrayFormat]
    __members__: ClassVar[Dict[str, CharArrayFormat]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: CharArrayFormat) -> bool: ...
    def __le__(self, other: CharArrayFormat) -> bool: ...
    def __gt__(self, other: CharArrayFormat) -> bool: ...
    def __ge__(self, other: CharArrayFormat) -> bool: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class ByteArrayFormat:
    """How arrays of bytes are written."""
    ELEMENT: ClassVar[ByteArrayFormat]
    BUFFER: ClassVar[ByteArrayFormat]
    __members__: ClassVar[Dict[str, ByteArrayFormat]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: ByteArrayFormat) -> bool: ...
    def __le__(self, other: ByteArrayFormat) -> bool: ...
    def __gt__(self, other: ByteArrayFormat) -> bool: ...
    def __ge__(self, other: ByteArrayFormat) -> bool: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class EnumFormat:
    """How enumeration values are written."""
    VALUE: ClassVar[EnumFormat]
    NAME: ClassVar[EnumFormat]
    VALUE_AND_NAME: ClassVar[EnumFormat]
    __members__: ClassVar[Dict[str, EnumFormat]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: EnumFormat) -> bool: ...
    def __le__(self, other: EnumFormat) -> bool: ...
    def __gt__(self, other: EnumFormat) -> bool: ...
    def __ge__(self, other: EnumFormat) -> bool: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class JsonFieldsOrderingFormat:
    """The order of the members of JSON objects."""
    TYPE_BASED_ORDERING: ClassVar[JsonFieldsOrderingFormat]
    STANDARDIZED_UNORDERED: ClassVar[JsonFieldsOrderingFormat]
    __members__: ClassVar[Dict[str, JsonFieldsOrderingFormat]]
    def __init__(self, value: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __lt__(self, other: JsonFieldsOrderingFormat) -> bool: ...
    def __le__(self, other: JsonFieldsOrderingFormat) -> bool: ...
    def __gt__(self, other: JsonFieldsOrderingFormat) -> bool: ...
    def __ge__(self, other: JsonFieldsOrderingFormat) -> bool: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

ACTIVE_STATIC_MONITORING: EngineOperationMode
ACTIVE_DYNAMIC_MONITORING: EngineOperationMode
PASSIVE_DYNAMIC_MONITORING: EngineOperationMode
RECORD_DISSECTION: EngineOperationMode
MESSAGE_INJECTION: EngineOperationMode
TYPE_INTROSPECTION: EngineOperationMode
NONE: EngineListenerEventsOptions
BOOLEAN: ElementTypeKind
UINT_8: ElementTypeKind
INT_16: ElementTypeKind
UINT_16: ElementTypeKind
INT_32: ElementTypeKind
UINT_32: ElementTypeKind
INT_64: ElementTypeKind
UINT_64: ElementTypeKind
FLOAT_32: ElementTypeKind
FLOAT_64: ElementTypeKind
FLOAT_128: ElementTypeKind
CHAR_8: ElementTypeKind
CHAR_16: ElementTypeKind
ENUMERATION: ElementTypeKind
ALIAS: ElementTypeKind
ARRAY: ElementTypeKind
SEQUENCE: ElementTypeKind
STRING: CharArrayFormat
WSTRING: ElementTypeKind
UNION: ElementTypeKind
STRUCTURE: ElementTypeKind
trace: LogSeverityLevel
debug: LogSeverityLevel
info: LogSeverityLevel
warning: LogSeverityLevel
error: LogSeverityLevel
fatal: LogSeverityLevel
ON_USER_DATA_JSON: EngineListenerEventsOptions
ON_USER_DATA_MAP: EngineListenerEventsOptions
ON_USER_DATA_AVAILABLE_NOTIFICATION: EngineListenerEventsOptions
ON_DISCOVERY_DATA_JSON: EngineListenerEventsOptions
ON_DISCOVERY_DATA_MAP: EngineListenerEventsOptions
ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION: EngineListenerEventsOptions
NUMERIC: BooleanFormat
BYTE: CharArrayFormat
ELEMENT: ByteArrayFormat
BUFFER: ByteArrayFormat
VALUE: EnumFormat
NAME: EnumFormat
VALUE_AND_NAME: EnumFormat
TYPE_BASED_ORDERING: JsonFieldsOrderingFormat
STANDARDIZED_UNORDERED: JsonFieldsOrderingFormat
