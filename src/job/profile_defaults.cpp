// Defaults from the profile's [pellmark] section: see profile_defaults.h.
#include "job/profile_defaults.h"

#include "job/option_values.h"

namespace {

const char SECTION[] = "pellmark";
const int VALUE_SIZE = 32;  // with its terminator; every value read here is a short word

}  // namespace

void ApplyProfileDefaults(PrintJob *job) {
    char value[VALUE_SIZE];
    if (GetProfileStringA(SECTION, "pitch", "", value, sizeof value) > 0)
        ApplyPitchOption(job, value);
    if (GetProfileStringA(SECTION, "format", "", value, sizeof value) > 0)
        ApplyFormatOption(job, value);
}
