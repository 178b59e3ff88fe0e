#include "dissection/JsonText.h"

namespace {

// Printable ASCII other than the quotation mark and the backslash: held by a JSON string as it is.
bool IsPlainText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace

void JsonText::AppendString(std::string& out, std::string_view text, std::exception_ptr& strictError) {
    if (IsPlainText(text)) {
        out += '"';
        out.append(text);
        out += '"';
        return;
    }
    const OrderedJson value = std::string(text);
    try {
        out += value.dump(-1, ' ', false, OrderedJson::error_handler_t::strict);
    } catch (const OrderedJson::type_error&) {
        if (!strictError) {
            strictError = std::current_exception();
        }
        out += value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    }
}

void JsonText::AppendMemberName(std::string& out, std::string_view name, bool& opened) {
    out += opened ? ',' : '{';
    opened = true;
    out += '"';
    out.append(name);
    out += "\":";
}
