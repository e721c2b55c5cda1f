#pragma once

// A framed message of the channel's binary protocol: a fixed header and a
// data area. The channel itself only ever carries plain text.

#include <cstdint>

namespace velqo {

class MessageHeader {
public:
    uint32_t version() const { return version_; }
    uint32_t command() const { return command_; }
    uint32_t datalength() const { return datalength_; }
    uint32_t compressthreshold() const { return compressthreshold_; }
    uint32_t reserved() const { return reserved_; }

    void set_version(uint32_t value) { version_ = value; }
    void set_command(uint32_t value) { command_ = value; }
    void set_datalength(uint32_t value) { datalength_ = value; }
    void set_compressthreshold(uint32_t value) { compressthreshold_ = value; }
    void set_reserved(uint32_t value) { reserved_ = value; }

private:
    uint32_t version_ = 0;
    uint32_t command_ = 0;
    uint32_t datalength_ = 0;
    uint32_t compressthreshold_ = 0;
    uint32_t reserved_ = 0;
};

class Message {
public:
    static constexpr int kDataSize = 2048;

    MessageHeader& header() { return header_; }
    const MessageHeader& header() const { return header_; }
    char* data() { return data_; }
    const char* data() const { return data_; }

private:
    MessageHeader header_;
    char data_[kDataSize];  // no defined content until written
};

}  // namespace velqo
