/*
 * Compiles an in-memory XSD into a libxml2 schema with a validation context, and gathers the
 * messages of a validation run in one shared list. The globals for the two schemas start out null;
 * LoadSchemeValidationContext hands its three objects to the caller instead of storing them there.
 * Errors and warnings go through the same handler, which appends to the list without locking, so a
 * run needs the mutex held from outside.
 */
#include "config/LibxmlUtils.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

#include "core/Logger.h"

namespace LibxmlUtils {

xmlSchemaParserCtxtPtr rtiDdsProfilesSchemaParserContext = nullptr;
xmlSchemaPtr rtiDdsProfilesXmlSchemaPtr = nullptr;
xmlSchemaValidCtxtPtr rtiDdsProfilesValidationContext = nullptr;

xmlSchemaParserCtxtPtr rtiDdsTopicTypesSchemaParserContext = nullptr;
xmlSchemaPtr rtiDdsTopicTypesXmlSchemaPtr = nullptr;
xmlSchemaValidCtxtPtr rtiDdsTopicTypesValidationContext = nullptr;

std::vector<std::string> validationErrorsList;

std::mutex validationMutex;

std::tuple<xmlSchemaParserCtxtPtr, xmlSchemaPtr, xmlSchemaValidCtxtPtr> LoadSchemeValidationContext(
    const std::string& schemaText, const std::string& schemaName) {
    // The schema document stays allocated: the compiled schema refers to it.
    xmlDocPtr schemaDocument =
        xmlReadMemory(schemaText.data(), static_cast<int>(schemaText.size()), schemaName.c_str(), nullptr, 0);
    if (schemaDocument == nullptr) {
        throw std::runtime_error("Error: Failed to load xsd document");
    }
    xmlSchemaParserCtxtPtr parserContext = xmlSchemaNewDocParserCtxt(schemaDocument);
    // From here on, each failure branch frees by hand what the earlier steps made, newest first,
    // because raw pointers are not released when the exception leaves.
    if (parserContext == nullptr) {
        xmlFreeDoc(schemaDocument);
        throw std::runtime_error("Error: Failed to create schema parser context");
    }
    xmlSchemaPtr schema = xmlSchemaParse(parserContext);
    if (schema == nullptr) {
        xmlSchemaFreeParserCtxt(parserContext);
        xmlFreeDoc(schemaDocument);
        throw std::runtime_error("Error: Failed to parse schema");
    }
    xmlSchemaValidCtxtPtr validationContext = xmlSchemaNewValidCtxt(schema);
    if (validationContext == nullptr) {
        ZLOG_ERROR << "Error: Failed to create validation context";
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parserContext);
        xmlFreeDoc(schemaDocument);
        throw std::runtime_error("Error: Failed to create validation context");
    }
    xmlSchemaSetValidErrors(validationContext, xsdErrorHandler, xsdErrorHandler, nullptr);
    // Ownership of all three objects passes to the caller.
    return {parserContext, schema, validationContext};
}

void xsdErrorHandler(void* /*context*/, const char* format, ...) {
    // vsnprintf cuts a longer message to 2047 characters plus the terminator.
    char message[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    // libxml2 records the error, with its line, before it calls this handler.
    const xmlError* lastError = xmlGetLastError();
    const int line = lastError != nullptr ? lastError->line : 0;
    validationErrorsList.push_back("error at line " + std::to_string(line) + " : " + message);
}

} // namespace LibxmlUtils
