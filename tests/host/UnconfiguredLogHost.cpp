// A host that writes its data to standard output and never configures the library's log: the library writes nothing
// there, and of its records only warnings and worse reach standard error.
#include <iostream>

#include "ExternalLogger.h"
#include "Orvanta.h"

int main() {
    Zendrix::ExternalLogger::Log(Zendrix::debug, "host debug record");
    Zendrix::ExternalLogger::Log(Zendrix::warning, "host warning record");
    {
        Zendrix::Orvanta engine; // created and dropped, as a host that only checks the library does
    }
    std::cout << "host data" << std::endl;
    return 0;
}
