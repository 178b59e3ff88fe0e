#pragma once
// Types as users declare them in DDS-XML, built in code for tests of the platform layer and of its users:
//
//   module rich {
//     enum Color { RED, GREEN, BLUE };
//     struct Point { long x; long y; };
//     union Shape switch (long) { case 1: long p; case 2: case 3: double q; case -4: string<8> label;
//                                 default: Point where; };
//     struct Base { @key long id; };
//     struct AllTypes : Base { ... one member of each kind, each complex member followed by a sentinel ... };
//   };
#include "platform/types/DynamicType.h"

namespace test_types {

platform::TypePtr Long();
platform::TypePtr Color();
platform::TypePtr Point();
platform::TypePtr Shape();
platform::TypePtr Base();
// Members in order: id (from Base), b boolean, o octet, s short, us unsigned short, l long, ul unsigned long,
// ll long long, ull unsigned long long, f float, d double, c char, w wchar, e Color, str string<5>, after_str long,
// wstr wstring, after_wstr long, pt Point, after_pt long, arr long[2][3], after_arr long, seq sequence<Point, 3>,
// after_seq long, octets sequence<octet>, after_octets long, u Shape, after_u long, @optional opt_l long,
// @optional opt_pt Point, after_opt long.
platform::TypePtr AllTypes();

} // namespace test_types
