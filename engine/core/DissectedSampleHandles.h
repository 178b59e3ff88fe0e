#pragma once
#include <memory>

#include "DissectedSampleInterface.h"

class DissectedSample;

// Makes the public handles of dissected samples; the handle itself offers no setter.
class DissectedSampleHandles {
public:
    DissectedSampleHandles() = delete;

    // A handle holding sample (empty when sample is null).
    static std::shared_ptr<Zendrix::DissectedSampleInterface> Make(std::shared_ptr<DissectedSample> sample);
};
