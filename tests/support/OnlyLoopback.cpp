#include "support/OnlyLoopback.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <set>

bool OnlyLoopbackIsUp(std::string& why) {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        why = "the network interfaces cannot be listed";
        return false;
    }
    std::set<std::string> up;
    bool loopbackUp = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if ((entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0) {
            loopbackUp = true;
        } else {
            up.insert(entry->ifa_name);
        }
    }
    freeifaddrs(interfaces);
    if (!up.empty()) {
        why = "interfaces other than loopback are up:";
        for (const std::string& name : up) {
            why += " " + name;
        }
        return false;
    }
    if (!loopbackUp) {
        why = "the loopback interface is down";
        return false;
    }
    return true;
}
