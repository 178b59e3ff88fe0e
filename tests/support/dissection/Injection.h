#pragma once
// Injection of JSON or flat-map input into a fresh sample of a type, for tests.
#include <map>
#include <memory>
#include <string>

#include "config/EngineConfig.h"
#include "dissection/OrderedJson.h"
#include "dissection/TypeProcessor.h"
#include "platform/data/DynamicData.h"
#include "platform/types/DynamicType.h"

namespace injection_types {

// The output-shape catalogue's types:
//   union U switch(long) {case 1: long p; case 2: case 3: double q;};
//   struct S {long a; boolean f; Point pt; long arr[3]; sequence<Point> path; U u; Color col; @optional long opt;
//             string name; char c[4]; octet b[3]; long z;};   (Point and Color of test_types)
platform::TypePtr U();
platform::TypePtr S();
// union Outer switch(short) { case 1: Holder h; case 2: U direct; case 3: long tail; }, where
// struct Holder { U inner; long after_inner; }; struct Top { Outer o; long after_o; }.
platform::TypePtr NestedUnions();

} // namespace injection_types

class Injection {
public:
    explicit Injection(const platform::TypePtr& type,
                       std::shared_ptr<EngineConfig> config = std::make_shared<EngineConfig>());

    // A sample filled from the input; throws what the injector throws.
    platform::DynamicData FromJson(const OrderedJson& input, bool validateUnusedFields = true) const;
    platform::DynamicData FromJsonText(const std::string& text, bool validateUnusedFields = true) const;
    // The flat-map form, as the public entry point turns it into JSON.
    platform::DynamicData FromMap(const std::map<std::string, std::string>& map,
                                  bool validateUnusedFields = true) const;

    // The injector's error text for this input, or "no error".
    std::string ErrorOf(const std::string& jsonText, bool validateUnusedFields = true) const;

    platform::DynamicData Empty() const { return platform::DynamicData(m_processor.dynamicType); }
    const TypeProcessor& Processor() const { return m_processor; }
    const std::shared_ptr<EngineConfig>& Config() const { return m_config; }

private:
    std::shared_ptr<EngineConfig> m_config;
    TypeProcessor m_processor;
};
