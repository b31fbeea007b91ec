// Compiled, never linked, by the CTest finding_outside_catalogue_does_not_compile: a kind of
// finding made outside the catalogue must not compile, while the catalogue's kinds do.
#include "finding_codes.h"

namespace veltrona::model {

inline constexpr const FindingKind& from_catalogue = finding::BRAK_PLIKU;
inline constexpr FindingKind made_up{"KOD_SPOZA_KATALOGU", LevelRule::error, "PLIK"};

}  // namespace veltrona::model
