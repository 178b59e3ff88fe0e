#pragma once
// The types of tests/data/dissection/layout_types.xml built in code, and helpers to flatten and show them.
#include <memory>
#include <string>
#include <vector>

#include "EngineEnumerations.h"
#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "dissection/TypeProcessor.h"
#include "platform/types/DynamicType.h"

namespace layout_types {

platform::TypePtr Color();
platform::TypePtr T();
platform::TypePtr U();
platform::TypePtr S();
platform::TypePtr Inner();
platform::TypePtr Derived();
platform::TypePtr Arrays();
platform::TypePtr Sequences();
platform::TypePtr Paint();
platform::TypePtr Signed();
platform::TypePtr Unions();
platform::TypePtr Texts();
platform::TypePtr Bytes();

// The type of that name loaded from a file below tests/data.
platform::TypePtr FromXml(const std::string& dataFile, const std::string& typeName);

// An EngineDDSConfig with no file loaded: empty metadata maps for a test to fill.
std::shared_ptr<EngineDDSConfig> EmptyDDSConfig();

std::shared_ptr<EngineConfig> Config(Zendrix::CharArrayFormat chars = Zendrix::CharArrayFormat::BYTE,
                                     Zendrix::ByteArrayFormat bytes = Zendrix::ByteArrayFormat::ELEMENT);

// One line per column: fullName [-> plainFullName when it differs] typeKindName L<level> <mem>/<net>
// [b<bound>] id<id> [M][K][O] #<memberIndex> ><subtreeEnd>.
std::string Row(const Column& column);
std::vector<std::string> Rows(const TypeProcessor& processor);

} // namespace layout_types
