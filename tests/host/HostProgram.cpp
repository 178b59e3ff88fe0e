// A host that knows only the installed headers and library.
#include <cstdio>

#include "EngineConfiguration.h"
#include "TypeInfo.h"

int main(int, char**) {
    Zendrix::EngineConfiguration config;
    Zendrix::Enumerator red;
    red.name = "RED";
    if (!(red == red) || config.threadPoolSize != 1) {
        std::fprintf(stderr, "records misbehave\n");
        return 1;
    }
    return 0;
}
