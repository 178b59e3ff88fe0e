#pragma once
// Makes thread creation fail for real: within a death-test child, the address space is limited to what the process
// uses now plus `headroom` bytes, so that the system refuses the stacks of further threads.
#include <cstddef>
#include <string>

// Limits the calling process's address space; returns an empty text, or why it could not.
std::string LimitAddressSpace(size_t headroom);

// Whether the build runs under AddressSanitizer, whose shadow memory needs an unlimited address space.
bool UnderAddressSanitizer();
