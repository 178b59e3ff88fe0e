#pragma once
// The library is built with hidden visibility: only what carries ZENDRIX_API (the classes and functions of these
// headers) is exported from libZendrix-Orvanta.so. Hosts see the same attribute, which changes nothing for them.
#define ZENDRIX_API __attribute__((visibility("default")))
