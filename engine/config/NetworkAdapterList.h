#pragma once
#include <string>
#include <vector>

// The host's network adapters that can be captured, as the capture library lists them.
class NetworkAdapterList {
public:
    // Adapter names in byte-wise ascending order, each once. No adapter, or a failing query, is no error: a
    // warning and an empty list.
    static std::vector<std::string> GetAvailableNetworkAdaptersList();
};
