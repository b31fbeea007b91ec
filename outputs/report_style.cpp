/*
 * Keeps the report's CSS as a table of rules and joins them into one text for the head of the
 * page. The selectors refer to class names and ids written by the code that builds the HTML, so a
 * renamed class has to change in both places. Order matters: the print rules stand last because a
 * media query adds no specificity, and they override the screen rules above only by coming later.
 */
#include "outputs/report_style.h"

#include "outputs/html_escape.h"

#include <array>
#include <string_view>

namespace veltrona::outputs {
namespace {

// The size is fixed at 40: a further rule does not compile until it is raised, and a removed one
// leaves an empty entry that comes out as a blank line. Adjacent literals without a comma form a
// single rule. On paper, print-groups replaces the table directly after it, so that adjacency in
// the HTML must be kept, and closed details are shown open because a printed page cannot be
// clicked.
constexpr std::array<std::string_view, 40> RULES = {
    ":root{color-scheme:light}",
    "*{box-sizing:border-box}",
    "body{font-family:\"Segoe UI\",Arial,sans-serif;color:#213049;background:#f3f6fa;margin:0}",
    "main{max-width:1200px;margin:28px auto;padding:0 19px 50px}",
    "h1{font-size:27px;margin-bottom:8px}",
    "h2{font-size:20px;margin-top:0;overflow-wrap:anywhere}",
    "h3{font-size:15px;margin:24px 0 8px}",
    ".muted{color:#53667c}",
    ".small{font-size:12px}",
    ".wrap{overflow-wrap:anywhere}",
    ".card{background:#fff;border:1px solid #dce5ee;border-radius:11px;padding:20px;margin:22px 0}",
    ".overview{background:#fff;border:1px solid #dce5ee;border-radius:11px;padding:17px;margin:22px 0}",
    "table{width:100%;border-collapse:collapse;margin:11px 0 18px}",
    "th,td{border-bottom:1px solid #e6ebf1;padding:8px 9px;text-align:left;vertical-align:top;font-size:13px;"
    "overflow-wrap:anywhere}",
    "th{background:#f0f5fa;font-weight:600;white-space:nowrap}",
    "a{color:#215ea2}",
    ".pill{display:inline-block;border-radius:5px;font-weight:700;font-size:12px;padding:5px 8px;margin-left:6px;"
    "white-space:nowrap}",
    ".pill.ok{background:#e3f5e9;color:#176738}",
    ".pill.bad{background:#ffe9e9;color:#9d272d}",
    ".pill.warn{background:#fff3dc;color:#7a5100}",
    ".file-path{color:#566a7f;font-size:12px;overflow-wrap:anywhere}",
    ".back{display:block;text-align:right;font-size:12px;margin-bottom:10px}",
    ".technical{white-space:pre-wrap;overflow-wrap:anywhere;padding:9px;background:#f3f5f9;border-radius:6px;"
    "font-size:12px}",
    "details summary{cursor:pointer;color:#235fa2}",
    "details{margin:5px 0}",
    ".issue-description{max-width:550px}",
    ".excerpt{white-space:pre-wrap;overflow-wrap:anywhere;font-family:Consolas,\"DejaVu Sans Mono\",monospace;"
    "font-size:12px;background:#f3f5f9;border-radius:6px;padding:6px 0;margin:4px 0}",
    ".excerpt .line{display:block;padding:0 9px}",
    ".excerpt .hit{background:#fff0c2}",
    ".excerpt .ln{display:inline-block;min-width:6ch;margin-right:1ch;color:#6b7b8e;text-align:right;user-select:none}",
    ".excerpt mark{background:#f7c948;color:inherit;border-radius:2px}",
    // The findings grouped by code and the print choice: for paper only, and the choice
    // only on screen.
    ".print-groups{display:none}",
    ".print-choice{font-size:13px}",
    ".print-group h4{font-size:13px;margin:14px 0 4px}",
    ".print-group ol{margin:4px 0 8px;padding-left:26px;font-size:12px}",
    ".print-group li{margin:3px 0}",
    ".places{font-size:11px;overflow-wrap:anywhere}",
    "@page{margin:16mm 12mm 14mm;@bottom-right{content:\"Strona \" counter(page) \" z \" counter(pages);"
    "font-size:9px;color:#53667c}}",
    "@media print{.card{break-before:page}.print-choice{display:none}.print-groups{display:block}"
    ".print-groups+table{display:none}.print-group h4{break-after:avoid}.print-group li{break-inside:avoid}figure{break-inside:avoid}"
    "body:has(#drukuj-szczegoly:not(:checked)) .print-details{display:none}}",
    "@media print{body{background:#fff}main{margin:0;padding:0;max-width:none}"
    ".card,.overview{border:none;box-shadow:none;break-inside:auto}tr{break-inside:avoid}"
    "a{color:inherit;text-decoration:none}details,details .technical{display:block}"
    "details::details-content{content-visibility:visible;display:block}}",
};

}  // namespace

std::string report_stylesheet() {
    std::string css;
    // Goes through the table from first to last, which preserves the cascade the print rules
    // depend on. The views point to literals, so nothing has to outlive the call except the
    // returned string.
    for (std::string_view rule : RULES) {
        css += rule;
        css += LINE_END;
    }
    return css;
}

}  // namespace veltrona::outputs
