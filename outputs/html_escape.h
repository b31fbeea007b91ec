#pragma once
// HTML escaping of data texts for the report.

#include "platform/system.h"

#include <string>
#include <string_view>

namespace veltrona::outputs {

// Line end of the platform: the report's template and the line breaks inside data texts use it.
inline constexpr std::string_view LINE_END = platform::SYSTEM_LINE_END;

// Appends `text` with & < > " ' written as &amp; &lt; &gt; &quot; &#x27;, every line feed
// as LINE_END, every carriage return as &#13; and every byte that is not UTF-8 (a file name
// in another encoding) or is a control character other than tab, line feed and carriage
// return (a NUL) as \xNN, so that the report stays UTF-8 and still shows which byte was there.
void append_escaped(std::string& out, std::string_view text);

std::string escape_html(std::string_view text);

}  // namespace veltrona::outputs
