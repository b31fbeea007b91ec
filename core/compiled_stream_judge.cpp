#include "core/compiled_stream_judge.h"

namespace veltrona::core {
namespace {

std::string_view _view(const xmlChar* text) {
    return text == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(text));
}

}  // namespace

// Without entity substitution libxml2 hands attribute values over with "&" written "&#38;".
// Decoded values are appended to one buffer and pointed at once all are there, since the
// buffer may move while it grows.
void CompiledStreamJudge::start_element(const xmlChar* local_name, const xmlChar* uri, int namespace_count,
                                        const xmlChar** namespaces, int attribute_count, const xmlChar** attributes) {
    declarations_.clear();
    for (int i = 0; i < namespace_count; ++i) {
        declarations_.push_back({_view(namespaces[2 * i]), _view(namespaces[2 * i + 1])});
    }
    attributes_.clear();
    decoded_.clear();
    decoded_ends_.clear();
    decoded_slots_.clear();
    for (int i = 0; i < attribute_count; ++i) {
        const xmlChar** a = attributes + 5 * i;
        const std::string_view raw(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
        std::string_view value = raw;
        if (raw.find('&') != std::string_view::npos) {
            for (std::size_t at = 0; at < raw.size();) {
                if (raw.compare(at, 5, "&#38;") == 0) {
                    decoded_.push_back('&');
                    at += 5;
                } else {
                    decoded_.push_back(raw[at++]);
                }
            }
            decoded_ends_.push_back(decoded_.size());
            decoded_slots_.push_back(i);
            value = {};
        }
        attributes_.push_back({_view(a[2]), _view(a[0]), value});
    }
    std::size_t begin = 0;
    for (std::size_t k = 0; k < decoded_slots_.size(); ++k) {
        attributes_[static_cast<std::size_t>(decoded_slots_[k])].value =
            std::string_view(decoded_).substr(begin, decoded_ends_[k] - begin);
        begin = decoded_ends_[k];
    }
    // libxml2 interns the names it hands over in its dictionary: a namespace, long and the same
    // for most elements, is measured once for a run of elements in it.
    if (depth_++ == 0) last_uri_ = nullptr;
    if (uri != last_uri_) {
        last_uri_ = uri;
        last_uri_view_ = _view(uri);
    }
    validator_.start_element(last_uri_view_, _view(local_name), declarations_, attributes_, {uri, local_name});
}

}  // namespace veltrona::core
