#include "core/RotatingLogFile.h"

#include <utility>

RotatingLogFile::RotatingLogFile(boost::shared_ptr<boost::log::sinks::text_file_backend> file, uintmax_t maxFileSize)
    : m_file(std::move(file)), m_maxFileSize(maxFileSize) {}

void RotatingLogFile::consume(const boost::log::record_view& record, const string_type& line) {
    const uintmax_t lineBytes = line.size() + 1; // with its newline
    const bool full = m_bytesInFile >= m_maxFileSize || lineBytes > m_maxFileSize - m_bytesInFile;
    if (m_bytesInFile > 0 && full) {
        rotate_file();
    }
    m_file->consume(record, line);
    m_bytesInFile += lineBytes;
}

void RotatingLogFile::flush() {
    m_file->flush();
}

void RotatingLogFile::rotate_file() {
    m_bytesInFile = 0;
    m_file->rotate_file();
}
