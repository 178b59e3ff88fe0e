#pragma once
// The process-wide participant factory settings of Fast DDS.
namespace platform {

class ParticipantFactory {
public:
    // Whether participants created from now on start enabled. The setting is the whole process's.
    static void SetAutoenableCreatedEntities(bool autoenable);
    static bool AutoenableCreatedEntities();
};

} // namespace platform
