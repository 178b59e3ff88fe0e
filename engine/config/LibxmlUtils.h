#pragma once
// Process-wide libxml2 state of DDS-XML schema validation. The compiled schemas are built on the first validation
// and kept for the life of the process; a validation context serves one validation at a time, so every use of
// this state happens under validationMutex.
#include <libxml/xmlschemas.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace LibxmlUtils {

extern xmlSchemaParserCtxtPtr rtiDdsProfilesSchemaParserContext;
extern xmlSchemaPtr rtiDdsProfilesXmlSchemaPtr;
extern xmlSchemaValidCtxtPtr rtiDdsProfilesValidationContext;

extern xmlSchemaParserCtxtPtr rtiDdsTopicTypesSchemaParserContext;
extern xmlSchemaPtr rtiDdsTopicTypesXmlSchemaPtr;
extern xmlSchemaValidCtxtPtr rtiDdsTopicTypesValidationContext;

// The error lines of the validation in progress.
extern std::vector<std::string> validationErrorsList;

extern std::mutex validationMutex;

// Compiles a schema held in memory and creates its validation context, with xsdErrorHandler installed. Throws
// std::runtime_error naming the step that failed.
std::tuple<xmlSchemaParserCtxtPtr, xmlSchemaPtr, xmlSchemaValidCtxtPtr> LoadSchemeValidationContext(
    const std::string& schemaText, const std::string& schemaName);

// Validity error and warning callback: appends "error at line N : <message>" to validationErrorsList.
void xsdErrorHandler(void* context, const char* format, ...);

} // namespace LibxmlUtils
