#pragma once
// Conversion of member values given as text (injected messages, min/max/default attributes of type files) into
// typed values. Integers are read with the standard text-to-number conversions and narrowed to their width by
// keeping the low bits; unreadable text fails with a message that names the field.
#include <string>

class DynamicDataInjector {
public:
    // True for the empty text, after a debug line saying the field takes its default value.
    static bool isInputEmpty(const std::string& value, const std::string& fieldName);

    // Instances: short, int, unsigned int, long, unsigned long, float, double, unsigned char, char, unsigned short.
    template <typename T>
    static T InputToValue(const std::string& value, const std::string& fieldName);

    static bool InputToValueBool(const std::string& value, const std::string& fieldName);
};

extern template short DynamicDataInjector::InputToValue<short>(const std::string&, const std::string&);
extern template int DynamicDataInjector::InputToValue<int>(const std::string&, const std::string&);
extern template unsigned int DynamicDataInjector::InputToValue<unsigned int>(const std::string&, const std::string&);
extern template long DynamicDataInjector::InputToValue<long>(const std::string&, const std::string&);
extern template unsigned long DynamicDataInjector::InputToValue<unsigned long>(const std::string&,
                                                                                const std::string&);
extern template float DynamicDataInjector::InputToValue<float>(const std::string&, const std::string&);
extern template double DynamicDataInjector::InputToValue<double>(const std::string&, const std::string&);
extern template unsigned char DynamicDataInjector::InputToValue<unsigned char>(const std::string&,
                                                                                const std::string&);
extern template char DynamicDataInjector::InputToValue<char>(const std::string&, const std::string&);
extern template unsigned short DynamicDataInjector::InputToValue<unsigned short>(const std::string&,
                                                                                  const std::string&);

