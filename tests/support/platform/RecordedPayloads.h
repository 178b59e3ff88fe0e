/*
 * Loads one payload file whole from the recorded data directory as raw bytes, ready to be decoded.
 */
#pragma once
// The payload files recorded by tests/data/cdr/record.sh.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace recorded {

inline std::vector<std::byte> ReadPayload(const std::string& name) {
    const std::string path = std::string(ZENDRIX_TEST_DATA_DIR) + "/cdr/recorded/" + name;
    std::ifstream in(path, std::ios::binary);
    // A missing file throws with its full path, while an empty one gives an empty vector.
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    // The cast keeps the bit pattern even where char is signed: -1 becomes 0xff.
    for (size_t i = 0; i < chars.size(); ++i) {
        bytes[i] = static_cast<std::byte>(chars[i]);
    }
    return bytes;
}

} // namespace recorded
