#pragma once
#include <string_view>

// The engine's own types as one DDS-XML document: the discovery records it reports (participants and endpoints)
// and the metadata it appends to every sample (sample information, common metadata, captured IP and UDP headers).
std::string_view InternalTypesXml();
