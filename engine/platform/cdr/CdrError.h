#pragma once
// The failure of reading or writing CDR bytes: what went wrong and at which byte offset.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class CdrError : public std::runtime_error {
public:
    // message: the complete text; reason and offset are kept for callers that add context.
    CdrError(std::string reason, size_t offset);
    CdrError(std::string message, std::string reason, size_t offset);

    const std::string& Reason() const { return m_reason; }
    size_t Offset() const { return m_offset; }

    // Member path from the outermost member inwards, collected while the error travels up through the decoder.
    const std::vector<std::string>& Path() const { return m_path; }
    void PrependPath(std::string member) { m_path.insert(m_path.begin(), std::move(member)); }

private:
    std::string m_reason;
    size_t m_offset;
    std::vector<std::string> m_path;
};

} // namespace platform
