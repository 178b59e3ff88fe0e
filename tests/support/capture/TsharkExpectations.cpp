/*
 * Parses a line-based text of expected values into a capture: a udp_frames count, then message
 * records, each followed by its submessages. The first word of a line picks the record kind and
 * the rest become key=value fields, which Field later looks up. A submessage joins the latest
 * message, so the line order carries the nesting.
 */
#include "support/capture/TsharkExpectations.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::map<std::string, std::string> KeyValues(std::istringstream& line) {
    std::map<std::string, std::string> fields;
    std::string token;
    while (line >> token) {
        // Only the first '=' splits, so a=b=c gives key a with value b=c, and a repeated key keeps
        // its last value.
        const size_t equals = token.find('=');
        if (equals == std::string::npos) {
            throw std::runtime_error("not a key=value field: " + token);
        }
        fields[token.substr(0, equals)] = token.substr(equals + 1);
    }
    return fields;
}

std::string Lookup(const std::map<std::string, std::string>& fields, const std::string& key) {
    const auto found = fields.find(key);
    if (found == fields.end()) {
        throw std::runtime_error("no field " + key);
    }
    return found->second;
}

} // namespace

std::string ExpectedSubmessage::Field(const std::string& key) const { return Lookup(fields, key); }

std::string ExpectedMessage::Field(const std::string& key) const { return Lookup(fields, key); }

ExpectedCapture ReadTsharkExpectations(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    ExpectedCapture capture;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind == "udp_frames") {
            line >> capture.udpFrames;
        } else if (kind == "message") {
            capture.messages.push_back(ExpectedMessage{KeyValues(line), {}});
        } else if (kind == "submessage") {
            if (capture.messages.empty()) {
                throw std::runtime_error("a submessage before any message in " + path.string());
            }
            capture.messages.back().submessages.push_back(ExpectedSubmessage{KeyValues(line)});
        } else if (!kind.empty() && kind[0] != '#') {
            // Blank lines and lines starting with '#' are skipped; any other unknown first word
            // stops the read.
            throw std::runtime_error("unknown record " + kind + " in " + path.string());
        }
    }
    return capture;
}
