// The main job on a shipped example: for now, the library's version and the network adapters it can capture from.
#include <pcap/pcap.h>

#include <cstdio>

#include "Orvanta.h"

int main(int, char**) {
    std::printf("libZendrix-Orvanta %s\n", Zendrix::Orvanta::Version().c_str());
    char error[PCAP_ERRBUF_SIZE];
    pcap_if_t* adapters = nullptr;
    if (pcap_findalldevs(&adapters, error) != 0) {
        std::fprintf(stderr, "cannot list network adapters: %s\n", error);
        return 1;
    }
    for (pcap_if_t* adapter = adapters; adapter != nullptr; adapter = adapter->next) {
        std::printf("adapter: %s\n", adapter->name);
    }
    pcap_freealldevs(adapters);
    return 0;
}
