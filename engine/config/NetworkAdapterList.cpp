/*
 * Asks libpcap for the host's capture devices and passes their names through a set, which sorts
 * them and drops duplicates. A failed query and an empty result end alike, with a warning and an
 * empty list, while an exception is logged and passed on.
 */
#include "config/NetworkAdapterList.h"

#include <pcap/pcap.h>

#include <exception>
#include <memory>
#include <set>

#include "core/Logger.h"

namespace {

struct DeviceListDeleter {
    void operator()(pcap_if_t* devices) const { pcap_freealldevs(devices); }
};

} // namespace

std::vector<std::string> NetworkAdapterList::GetAvailableNetworkAdaptersList() {
    try {
        char errorBuffer[PCAP_ERRBUF_SIZE] = {};
        pcap_if_t* found = nullptr;
        if (pcap_findalldevs(&found, errorBuffer) == -1) {
            ZLOG_WARNING << "GetAvailableNetworkAdaptersList" << " No adapters are found on the local host. "
                         << errorBuffer;
            return {};
        }
        // Takes ownership at once, so the device list is freed on every later way out, including
        // an exception while the names are copied.
        const std::unique_ptr<pcap_if_t, DeviceListDeleter> devices(found);
        std::set<std::string> names;
        for (const pcap_if_t* device = devices.get(); device != nullptr; device = device->next) {
            if (device->name != nullptr) {
                names.insert(device->name);
            }
        }
        if (names.empty()) {
            ZLOG_WARNING << "GetAvailableNetworkAdaptersList" << " No adapters are found on the local host";
            return {};
        }
        return {names.begin(), names.end()};
    } catch (const std::exception& e) {
        ZLOG_FATAL << "error in " << "GetAvailableNetworkAdaptersList" << " : " << e.what();
        throw;
    }
}
