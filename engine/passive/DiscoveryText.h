#pragma once
// Texts of the discovery samples' fixed-layout forms.
#include <cstddef>
#include <string>

// The text cut or extended with NUL characters to exactly `size` bytes.
inline std::string FixedSizeText(const std::string& text, size_t size) {
    std::string fixed = text.substr(0, size);
    fixed.resize(size, '\0');
    return fixed;
}
