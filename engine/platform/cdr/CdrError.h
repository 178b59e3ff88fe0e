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

    const std::string& Reason() const { return reason_; }
    size_t Offset() const { return offset_; }

    // Member path from the outermost member inwards, collected while the error travels up through the decoder.
    const std::vector<std::string>& Path() const { return path_; }
    void PrependPath(std::string member) { path_.insert(path_.begin(), std::move(member)); }

private:
    std::string reason_;
    size_t offset_;
    std::vector<std::string> path_;
};

} // namespace platform
