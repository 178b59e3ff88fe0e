#pragma once
#include <cstdint>

// Which handlers of the listener a dissected sample is for: a sample of a user topic, or a participant or endpoint
// discovery record.
enum DissectedSampleDataType : int32_t { USER_DATA = 0, DISCOVERY_DATA = 1 };
