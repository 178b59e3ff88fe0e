#pragma once
// Conversion of member values given as text into typed values, shared by message injection (the injector's base)
// and the min/max/default attributes of type files. Integers are read with the standard text-to-number conversions
// and narrowed to their width by keeping the low bits; unreadable text fails with std::runtime_error naming the
// field. Depends on nothing of the engine but the log, so the configuration layer can use it.
#include <string>

class InputValueConversion {
public:
    InputValueConversion() = default;

    // True for the empty text, after a debug line saying the field takes its default value.
    static bool isInputEmpty(const std::string& value, const std::string& fieldName);

    // Instances: short, int, unsigned int, long, unsigned long, float, double, unsigned char, char, unsigned short.
    template <typename T>
    static T InputToValue(const std::string& value, const std::string& fieldName);

    static bool InputToValueBool(const std::string& value, const std::string& fieldName);
};

extern template short InputValueConversion::InputToValue<short>(const std::string&, const std::string&);
extern template int InputValueConversion::InputToValue<int>(const std::string&, const std::string&);
extern template unsigned int InputValueConversion::InputToValue<unsigned int>(const std::string&, const std::string&);
extern template long InputValueConversion::InputToValue<long>(const std::string&, const std::string&);
extern template unsigned long InputValueConversion::InputToValue<unsigned long>(const std::string&,
                                                                                 const std::string&);
extern template float InputValueConversion::InputToValue<float>(const std::string&, const std::string&);
extern template double InputValueConversion::InputToValue<double>(const std::string&, const std::string&);
extern template unsigned char InputValueConversion::InputToValue<unsigned char>(const std::string&,
                                                                                 const std::string&);
extern template char InputValueConversion::InputToValue<char>(const std::string&, const std::string&);
extern template unsigned short InputValueConversion::InputToValue<unsigned short>(const std::string&,
                                                                                   const std::string&);
