#pragma once
#include "core/DissectedSample.h"

// A sample the active engine took from a data reader (user data) or from publication discovery.
class ActiveDissectedSample : public DissectedSample {
public:
    using DissectedSample::DissectedSample;
    int32_t Type() const override { return 0; }
};
