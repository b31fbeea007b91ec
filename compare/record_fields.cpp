/*
 * Turns an XML record into name and text pairs, and those into bytes and back. Every count and
 * text length is written as a 4-byte number ahead of what it measures, so no separators or escapes
 * are needed. The Decoder reads in exactly the order the put functions write, so a change to one
 * side needs the same change to the other.
 */
#include "compare/record_fields.h"

#include "model/element.h"

#include <cstdint>
#include <stdexcept>

namespace veltrona::compare {
namespace {

Fields leaf_fields(model::Element parent) {
    Fields fields;
    for (model::Element child = parent.first_child(); child; child = child.next_sibling())
        fields.emplace_back(std::string(model::localname(child)), model::trimmed_text(child));
    return fields;
}

// Big-endian in 4 bytes: 300 is written as 00 00 01 2C. The number must fit in 32 bits.
void put_number(std::string& out, std::size_t number) {
    const auto value = static_cast<std::uint32_t>(number);
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void put_text(std::string& out, std::string_view text) {
    put_number(out, text.size());
    out += text;
}

void put_fields(std::string& out, const Fields& fields) {
    put_number(out, fields.size());
    for (const auto& [name, value] : fields) {
        put_text(out, name);
        put_text(out, value);
    }
}

// Reads forward from at_, which moves only after need() has confirmed the bytes are there.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

    std::size_t number() {
        need(4);
        std::uint32_t value = 0;
        // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and
        // overwrite the higher bits already read.
        for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += 4;
        return value;
    }
    std::string text() {
        const std::size_t length = number();
        need(length);
        std::string value(bytes_.substr(at_, length));
        at_ += length;
        return value;
    }
    Fields fields() {
        Fields fields;
        const std::size_t count = number();
        for (std::size_t i = 0; i < count; ++i) {
            // The name is read in a statement of its own because the order in which function
            // arguments are evaluated is not fixed, and name and value must be read in turn.
            std::string name = text();
            fields.emplace_back(std::move(name), text());
        }
        return fields;
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    void need(std::size_t count) const {
        // at_ never passes the end, so the subtraction cannot wrap, even for a huge length.
        if (bytes_.size() - at_ < count) throw std::runtime_error("a spilled record is cut short");
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

RecordFields record_fields(model::Element record, std::string_view posting_name) {
    RecordFields result;
    for (model::Element child = record.first_child(); child; child = child.next_sibling()) {
        // With an empty posting_name every child becomes a field and postings stays empty.
        if (!posting_name.empty() && model::name_is(child, posting_name))
            result.postings.push_back(leaf_fields(child));
        else
            result.fields.emplace_back(std::string(model::localname(child)), model::trimmed_text(child));
    }
    return result;
}

std::string encode(const RecordFields& record) {
    std::string out;
    put_fields(out, record.fields);
    put_number(out, record.postings.size());
    for (const Fields& posting : record.postings) put_fields(out, posting);
    return out;
}

RecordFields decode(std::string_view bytes) {
    Decoder decoder(bytes);
    RecordFields record;
    record.fields = decoder.fields();
    const std::size_t postings = decoder.number();
    for (std::size_t i = 0; i < postings; ++i) record.postings.push_back(decoder.fields());
    if (!decoder.done()) throw std::runtime_error("a spilled record has bytes left over");
    return record;
}

}  // namespace veltrona::compare
