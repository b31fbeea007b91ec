/*
 * Turns the message of a failed schema download into Polish wording for the user. One table pairs
 * a marker to look for in the message with a short cause and a longer explanation; both public
 * functions search it the same way and differ only in which of the two texts they return. A
 * message without a marker gives no text.
 */
#include "validator/network_failure_text.h"

namespace veltrona::validator {
namespace {

// The views point at string literals, so the entries, and the pointers to them that find_failure
// hands out, stay valid for the whole run.
struct NetworkFailure {
    std::string_view marker;  // how the download's message names the failure
    std::string_view cause;
    std::string_view text;
};

// The download writes the client's failure kind at the start of a line ("\nTimeoutError: ..."),
// except for certificates, which get a message of their own.
constexpr NetworkFailure kFailures[] = {
    {"\nNameResolutionError: ", "nie rozpoznano nazwy serwera MF",
     "Nie można odnaleźć serwera Ministerstwa Finansów: nazwa adresu nie została rozpoznana. Sprawdź, czy komputer "
     "ma dostęp do internetu i czy działa serwer DNS lub proxy, a potem wybierz Pomoc → „Pobierz aktualny schemat MF”."},
    {"\nConnectionError: ", "brak połączenia z serwerem MF",
     "Brak połączenia z serwerem Ministerstwa Finansów. Sprawdź połączenie z internetem oraz ustawienia zapory "
     "sieciowej i serwera proxy, a potem wybierz Pomoc → „Pobierz aktualny schemat MF”."},
    {"\nTimeoutError: ", "serwer MF nie odpowiedział w czasie",
     "Serwer Ministerstwa Finansów nie odpowiedział w wyznaczonym czasie. Połączenie może być wolne albo serwer "
     "przeciążony: spróbuj ponownie za kilka minut, wybierając Pomoc → „Pobierz aktualny schemat MF”."},
    {"Nie mozna zweryfikowac certyfikatu HTTPS", "certyfikat serwera MF nie jest zaufany",
     "Certyfikat serwera Ministerstwa Finansów nie jest zaufany na tym komputerze, więc schematu nie pobrano. Nie "
     "wyłączaj weryfikacji: poproś administratora o sprawdzenie certyfikatów systemu lub serwera proxy, a potem "
     "wybierz Pomoc → „Pobierz aktualny schemat MF”."},
};

// The first entry in table order whose marker occurs anywhere in the message wins. Three markers
// begin with a line feed, so a failure kind at the very start of the message, with no line before
// it, does not match.
const NetworkFailure* find_failure(std::string_view message) {
    for (const auto& failure : kFailures) {
        if (message.find(failure.marker) != std::string_view::npos) return &failure;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> network_failure_text(std::string_view message) {
    const NetworkFailure* failure = find_failure(message);
    if (failure == nullptr) return std::nullopt;
    return std::string(failure->text);
}

std::optional<std::string> network_failure_cause(std::string_view message) {
    const NetworkFailure* failure = find_failure(message);
    if (failure == nullptr) return std::nullopt;
    return std::string(failure->cause);
}

}  // namespace veltrona::validator
