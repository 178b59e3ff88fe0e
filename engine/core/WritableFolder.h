#pragma once
#include <filesystem>
#include <string>

// Whether a file can be created in a folder, found by creating one and removing it again: permission bits do not
// tell (a process of root passes every check of them, yet cannot create a file in /proc or on a read-only mount).
class WritableFolder {
public:
    WritableFolder() = delete;

    // Why no file can be created in folder, such as "Permission denied"; empty when one can.
    static std::string Problem(const std::filesystem::path& folder);
};
