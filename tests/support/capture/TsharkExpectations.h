#pragma once
// The expected values that tshark's RTPS dissector read from a recorded capture (tests/data/capture/*.expected,
// written by expected-from-tshark.py): one record per RTPS message with its submessages.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ExpectedSubmessage {
    std::map<std::string, std::string> fields; // id, flags, octets, and for DATA reader, writer, sn, encap, ...

    std::string Field(const std::string& key) const;
    bool Has(const std::string& key) const { return fields.count(key) != 0; }
};

struct ExpectedMessage {
    std::map<std::string, std::string> fields; // frame, ts, src, sport, ipid, udplen, version, vendor, prefix
    std::vector<ExpectedSubmessage> submessages;

    std::string Field(const std::string& key) const;
};

struct ExpectedCapture {
    size_t udpFrames = 0;
    std::vector<ExpectedMessage> messages;
};

ExpectedCapture ReadTsharkExpectations(const std::filesystem::path& path);
