#pragma once

namespace veltrona::model {

// How serious a finding is; written out as "BŁĄD" or "OSTRZEŻENIE".
enum class Level { error, warning };
inline constexpr Level LEVEL_ERROR = Level::error;
inline constexpr Level LEVEL_WARNING = Level::warning;

}  // namespace veltrona::model
