#pragma once
#include <filesystem>
#include <system_error>

// The one spelling of a file's path: absolute, with ".", ".." and symbolic links resolved as far as the path
// exists, so that a file reached through different spellings is recognised as the same file.
inline std::filesystem::path UniqueFilePath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path unique = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    if (error) {
        return std::filesystem::absolute(path).lexically_normal();
    }
    return unique.lexically_normal();
}
