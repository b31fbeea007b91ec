#pragma once
// Where a run's schema came from, as the results tell it.

#include <string>

namespace veltrona::model {

struct SchemaOrigin {
    enum class Kind { given, downloaded, bundled };
    Kind kind = Kind::given;
    std::string version;      // the set's version; empty for a file the user named
    std::string obtained_at;  // when the program put the set in place (UTC, ISO 8601); empty when not known
};

// "given", "downloaded" or "bundled".
inline const char* origin_id(SchemaOrigin::Kind kind) {
    switch (kind) {
    case SchemaOrigin::Kind::downloaded:
        return "downloaded";
    case SchemaOrigin::Kind::bundled:
        return "bundled";
    case SchemaOrigin::Kind::given:
        break;
    }
    return "given";
}

}  // namespace veltrona::model
