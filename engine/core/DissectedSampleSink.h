#pragma once
#include <functional>
#include <memory>

class DissectedSample;
class DataProcessor;

// Where processors hand each completed sample, with themselves: the engine's HandleDissectedSample.
using DissectedSampleSink = std::function<void(std::shared_ptr<DissectedSample>, DataProcessor*)>;
