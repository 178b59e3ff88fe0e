#include "platform/types/Extensibility.h"

namespace platform {

std::string_view ExtensibilityName(Extensibility extensibility) {
    switch (extensibility) {
    case Extensibility::FINAL: return "final";
    case Extensibility::APPENDABLE: return "appendable";
    case Extensibility::MUTABLE: return "mutable";
    }
    return "unknown";
}

} // namespace platform
