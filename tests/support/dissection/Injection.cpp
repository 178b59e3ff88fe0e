#include "support/dissection/Injection.h"

#include <stdexcept>

#include "dissection/CommonHelperFunctions.h"
#include "dissection/DynamicDataInjector.h"

Injection::Injection(const platform::TypePtr& type, std::shared_ptr<EngineConfig> config)
    : m_config(std::move(config)), m_processor(type->Name(), type, m_config) {}

platform::DynamicData Injection::FromJson(const OrderedJson& input, bool validateUnusedFields) const {
    platform::DynamicData sample(m_processor.dynamicType);
    DynamicDataInjector(sample, input, &m_processor.columns, m_config, validateUnusedFields);
    return sample;
}

platform::DynamicData Injection::FromJsonText(const std::string& text, bool validateUnusedFields) const {
    return FromJson(OrderedJson::parse(text), validateUnusedFields);
}

platform::DynamicData Injection::FromMap(const std::map<std::string, std::string>& map,
                                         bool validateUnusedFields) const {
    return FromJson(CommonHelperFunctions::MapToJson(map), validateUnusedFields);
}

std::string Injection::ErrorOf(const std::string& jsonText, bool validateUnusedFields) const {
    try {
        FromJsonText(jsonText, validateUnusedFields);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}
