#include "platform/sample/SampleInfo.h"

namespace platform {

SampleInfo SampleInfo::Default() {
    SampleInfo info;
    info.sourceTimestamp = Time{-1, 0};
    return info;
}

} // namespace platform
