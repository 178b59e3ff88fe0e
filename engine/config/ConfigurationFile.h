#pragma once
#include <pugixml.hpp>

#include <filesystem>
#include <string>

// An engine-configuration file, located and parsed: the document, the path it was read from and the folder that
// relative paths in it resolve against.
class ConfigurationFile {
public:
    enum class LoadStatus { LOADED, MISSING, NOT_REGULAR, CORRUPTED };

    // The file read when the caller names a directory.
    static constexpr const char* DEFAULT_FILE_NAME = "Zendrix_Orvanta_Config.xml";

    // Locates the file (a directory stands for the default file in it) and parses it. On any other status than
    // LOADED, FilePath() is the path that was tried.
    LoadStatus Load(const std::filesystem::path& configurationFilePath);

    // The path the document was read from (with the default file name when a directory was given).
    const std::filesystem::path& FilePath() const { return m_filePath; }

    // The directory that was given, else the given path without its last component; "." for a bare file name.
    const std::filesystem::path& Folder() const { return m_folder; }

    // The value joined to the configuration folder: an absolute value stands for itself, the empty value gives
    // the folder with a trailing separator.
    std::filesystem::path Resolve(const std::string& value) const { return m_folder / value; }

    // The element <Zendrix>/<name>; empty when absent.
    pugi::xml_node Section(const char* name) const { return m_document.child("Zendrix").child(name); }

    // The own text of the first child element of that name, unchanged; empty when there is none.
    static std::string Text(const pugi::xml_node& parent, const char* name) { return parent.child(name).child_value(); }

private:
    pugi::xml_document m_document;
    std::filesystem::path m_filePath;
    std::filesystem::path m_folder;
};
