#pragma once
// Writers of JSON text that give, piece by piece, exactly what the JSON library's compact dump (non-ASCII as it is)
// writes for the same values, so that text written while walking a sample matches a dump of the tree it replaces.
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "dissection/OrderedJson.h"

class JsonText {
public:
    JsonText() = delete;

    // Room for the text of one number: an integer's digits and sign, or a double's shortest round-trip form.
    template <typename T>
    static constexpr size_t NUMBER_ROOM = std::is_floating_point_v<T> ? 32 : std::numeric_limits<T>::digits10 + 3;

    // Writes a number at p (NUMBER_ROOM<T> bytes): integers in decimal; floating point (a float widened to double)
    // in the library's own shortest round-trip form, null when not finite. Returns the end of the text.
    template <typename T>
    static char* WriteNumber(char* p, T value) {
        if constexpr (std::is_floating_point_v<T>) {
            const auto number = static_cast<double>(value);
            if (!std::isfinite(number)) {
                constexpr std::string_view null = "null";
                return std::copy(null.begin(), null.end(), p);
            }
            return nlohmann::detail::to_chars(p, p + NUMBER_ROOM<T>, number);
        } else {
            return std::to_chars(p, p + NUMBER_ROOM<T>, value).ptr;
        }
    }

    template <typename T>
    static void AppendNumber(std::string& out, T value) {
        const size_t size = out.size();
        out.resize(size + NUMBER_ROOM<T>);
        char* end = WriteNumber(out.data() + size, value);
        out.resize(static_cast<size_t>(end - out.data()));
    }

    // Appends text as a JSON string. Text other than plain printable ASCII goes through the JSON library; text that
    // is not UTF-8 is written with U+FFFD replacements, and the first such text keeps in strictError what a strict
    // dump throws for it.
    static void AppendString(std::string& out, std::string_view text, std::exception_ptr& strictError);

    // Appends the member name (plain ASCII) and its colon, after '{' for an object's first member or ',' for the
    // others.
    static void AppendMemberName(std::string& out, std::string_view name, bool& opened);
};
