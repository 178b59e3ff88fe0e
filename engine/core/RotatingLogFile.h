#pragma once
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/smart_ptr/shared_ptr.hpp>

#include <cstdint>

// The log file sink's backend: boost.log's text file backend, with the decision when to rotate taken here. The file
// backend rotates before a record that would reach the size limit, even in a file that is still empty, so a record
// longer than the limit would open file after file for ever; here a file is rotated only when it already holds a
// record, so such a record is written whole into a file of its own.
class RotatingLogFile
    : public boost::log::sinks::basic_formatted_sink_backend<char, boost::log::sinks::synchronized_feeding> {
public:
    // file must be set up without a rotation size of its own.
    RotatingLogFile(boost::shared_ptr<boost::log::sinks::text_file_backend> file, uintmax_t maxFileSize);

    void consume(const boost::log::record_view& record, const string_type& line);
    void flush();
    // Closes the file being written and hands it to the file collector.
    void rotate_file();

private:
    const boost::shared_ptr<boost::log::sinks::text_file_backend> m_file;
    const uintmax_t m_maxFileSize;
    uintmax_t m_bytesInFile = 0; // 0: no record in the file being written
};
